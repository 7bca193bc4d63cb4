/*
 * Fans one report out to a list of targets, one after the other.
 */
#include "analytics/multi_analytics.h"

namespace kivelo {

MultiAnalytics::MultiAnalytics(QList<std::shared_ptr<Analytics>> targets) : _targets(std::move(targets)) {}

QCoro::Task<void> MultiAnalytics::log(AnalyticsEvent event)
{
    // The copy keeps the list and its targets alive while a call is suspended, even if this object
    // is destroyed meanwhile.
    const auto targets = _targets;
    for (const auto& target : targets)
        co_await target->log(event);
}

QCoro::Task<void> MultiAnalytics::setCurrentScreen(QString screenName)
{
    const auto targets = _targets;
    for (const auto& target : targets)
        co_await target->setCurrentScreen(screenName);
}

QCoro::Task<void> MultiAnalytics::setUserId(QString userId)
{
    const auto targets = _targets;
    for (const auto& target : targets)
        co_await target->setUserId(userId);
}

}  // namespace kivelo
