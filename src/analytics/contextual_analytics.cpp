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
    OrderedJsonObject parameters = co_await _context->globalParams();
    for (const QString& key : event.parameters.keys())
        parameters.insert(key, event.parameters.value(key));
    co_await target->log(AnalyticsEvent{event.name, parameters});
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
