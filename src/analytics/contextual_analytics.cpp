/*
 * Decorates another analytics target: each event is rebuilt on top of the shared context's current
 * values before it is passed on.
 */
#include "analytics/contextual_analytics.h"

#include "analytics/mutable_analytics_context.h"

namespace kivelo {

ContextualAnalytics::ContextualAnalytics(std::shared_ptr<Analytics> target,
                                         std::shared_ptr<MutableAnalyticsContext> context)
    : _target(std::move(target))
    , _context(std::move(context))
{
}

QCoro::Task<void> ContextualAnalytics::log(AnalyticsEvent event)
{
    const auto target = _target;
    AnalyticsEvent merged;
    merged.name = event.name;
    // The globals go in first so that the event's own values, inserted afterwards, replace them:
    // with group_id a in the context and b in the event, b is sent.
    merged.parameters = _context->globalParams();
    const QList<QString> keys = event.parameters.keys();
    for (const QString& key : keys)
        merged.parameters.insert(key, event.parameters.value(key));
    co_await target->log(merged);
}

QCoro::Task<void> ContextualAnalytics::setCurrentScreen(QString screenName)
{
    return _target->setCurrentScreen(std::move(screenName));
}

QCoro::Task<void> ContextualAnalytics::setUserId(QString userId)
{
    return _target->setUserId(std::move(userId));
}

}  // namespace kivelo
