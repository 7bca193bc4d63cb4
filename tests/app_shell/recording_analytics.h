#pragma once

#include "analytics/analytics.h"

#include <QStringList>

namespace kivelo {

// Keeps what it is asked to report, as "name {json params}" lines.
class RecordingAnalytics : public Analytics
{
public:
    QCoro::Task<void> log(AnalyticsEvent event) override
    {
        lines.append(event.name + u' ' + QString::fromUtf8(event.parameters.toJson()));
        co_return;
    }
    QCoro::Task<void> setCurrentScreen(QString screenName) override
    {
        lines.append(QStringLiteral("screen ") + screenName);
        co_return;
    }
    QCoro::Task<void> setUserId(QString userId) override
    {
        lines.append(QStringLiteral("userId ") + userId);
        co_return;
    }

    QStringList lines;
};

}  // namespace kivelo
