#pragma once

#include "analytics/analytics_event.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kivelo {

// A target of usage events.
class Analytics
{
public:
    virtual ~Analytics() = default;

    virtual QCoro::Task<void> log(AnalyticsEvent event) = 0;
    // Reports that a screen is shown.
    virtual QCoro::Task<void> setCurrentScreen(QString screenName) = 0;
    // Identifies the user in later reports.
    virtual QCoro::Task<void> setUserId(QString userId) = 0;
};

}  // namespace kivelo
