#pragma once

#include "analytics/analytics.h"

#include <QList>

#include <memory>

namespace kivelo {

// Forwards every call to each target in turn, waiting for one before the next. A failing target
// stops the forwarding and the failure reaches the caller.
class MultiAnalytics : public Analytics
{
public:
    explicit MultiAnalytics(QList<std::shared_ptr<Analytics>> targets);

    QCoro::Task<void> log(AnalyticsEvent event) override;
    QCoro::Task<void> setCurrentScreen(QString screenName) override;
    QCoro::Task<void> setUserId(QString userId) override;

private:
    QList<std::shared_ptr<Analytics>> _targets;
};

}  // namespace kivelo
