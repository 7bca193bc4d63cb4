/*
 * Turns the client's usage reports into calls on the analytics chain and keeps failures of the
 * awaited calls away from the caller. The named reports build their parameters and go through
 * logEvent, which awaits the chain and logs the outcome. The user id goes both to the chain and
 * into the shared context, the group id into the context alone; later events pick them up from
 * there.
 */
#include "analytics/analytics_manager.h"

#include "analytics/contextual_analytics.h"
#include "analytics/mutable_analytics_context.h"
#include "foundation/core/exception.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcAnalytics, "kivelo.analytics")
}

AnalyticsManager::AnalyticsManager(std::shared_ptr<ContextualAnalytics> analytics,
                                   std::shared_ptr<MutableAnalyticsContext> context)
    : _analytics(std::move(analytics))
    , _context(std::move(context))
{
}

QCoro::Task<void> AnalyticsManager::logEvent(QString name, OrderedJsonObject parameters)
{
    // The coroutine's own reference keeps the chain alive if the manager is destroyed while a
    // request is pending; nothing below touches the manager's members.
    const auto analytics = _analytics;
    try {
        AnalyticsEvent event;
        event.name = name;
        event.parameters = parameters;
        co_await analytics->log(event);
        // Reached when the chain returns without throwing. The GA4 adapter logs a failed send
        // itself and returns normally, so this line can follow one.
        qCInfo(lcAnalytics).noquote() << "Logged event:" << name;
    } catch (const std::exception& error) {
        qCWarning(lcAnalytics).noquote() << "Error logging event " + name + ":" << Exception::textOf(error);
    } catch (...) {
        qCWarning(lcAnalytics).noquote() << "Error logging event " + name + ": unknown failure";
    }
}

QCoro::Task<void> AnalyticsManager::logAppOpen()
{
    return logEvent(QStringLiteral("app_open"));
}

QCoro::Task<void> AnalyticsManager::logLogin()
{
    OrderedJsonObject parameters;
    parameters.insert(QStringLiteral("method"), QStringLiteral("google"));
    return logEvent(QStringLiteral("login"), std::move(parameters));
}

QCoro::Task<void> AnalyticsManager::logGroupSelected(QString groupId)
{
    OrderedJsonObject parameters;
    parameters.insert(QStringLiteral("group_id"), groupId);
    return logEvent(QStringLiteral("group_selected"), std::move(parameters));
}

QCoro::Task<void> AnalyticsManager::setScreenName(QString screenName)
{
    const auto analytics = _analytics;
    try {
        // ContextualAnalytics passes screen reports on without the context's parameters, so they
        // carry no group_id.
        co_await analytics->setCurrentScreen(screenName);
        qCInfo(lcAnalytics).noquote() << "Set screen name:" << screenName;
    } catch (const std::exception& error) {
        qCWarning(lcAnalytics).noquote() << "Error setting screen name " + screenName + ":" << Exception::textOf(error);
    } catch (...) {
        qCWarning(lcAnalytics).noquote() << "Error setting screen name " + screenName + ": unknown failure";
    }
}

QCoro::Task<void> AnalyticsManager::setUserId(QString userId)
{
    const auto analytics = _analytics;
    const auto context = _context;
    try {
        co_await analytics->setUserId(userId);
        // Stored after the target has taken the id: if that call throws, events keep the user_id
        // they had before.
        context->setUserId(userId);
        // The member id is an identifier of a person: not written to the log.
        qCInfo(lcAnalytics) << "Set user ID";
    } catch (const std::exception& error) {
        qCWarning(lcAnalytics).noquote() << "Error setting user ID:" << Exception::textOf(error);
    } catch (...) {
        qCWarning(lcAnalytics) << "Error setting user ID: unknown failure";
    }
}

void AnalyticsManager::setGroupId(const QString& groupId)
{
    // Takes effect at once, without a task, so an event logged right after this call already
    // carries the group.
    _context->setGroupId(groupId);
}

}  // namespace kivelo
