#pragma once

#include "analytics/analytics.h"

#include <memory>

namespace kivelo {

class MutableAnalyticsContext;

// Adds the context's global parameters to every logged event (an event's own parameter wins on
// an equal key). Screen reports and the user id pass through unchanged.
class ContextualAnalytics : public Analytics
{
public:
    ContextualAnalytics(std::shared_ptr<Analytics> target, std::shared_ptr<MutableAnalyticsContext> context);

    QCoro::Task<void> log(AnalyticsEvent event) override;
    QCoro::Task<void> setCurrentScreen(QString screenName) override;
    QCoro::Task<void> setUserId(QString userId) override;

private:
    std::shared_ptr<Analytics> _target;
    std::shared_ptr<MutableAnalyticsContext> _context;
};

}  // namespace kivelo
