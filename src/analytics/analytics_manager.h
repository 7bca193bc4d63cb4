#pragma once

#include "foundation/core/ordered_json_object.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kivelo {

class ContextualAnalytics;
class MutableAnalyticsContext;

// The client's usage events by name. Nothing here ever fails towards the caller: failures are
// logged and dropped. Callers start these and do not wait for them.
class AnalyticsManager
{
public:
    AnalyticsManager(std::shared_ptr<ContextualAnalytics> analytics, std::shared_ptr<MutableAnalyticsContext> context);

    QCoro::Task<void> logEvent(QString name, OrderedJsonObject parameters = {});
    QCoro::Task<void> logAppOpen();
    QCoro::Task<void> logLogin();
    QCoro::Task<void> logGroupSelected(QString groupId);
    QCoro::Task<void> setScreenName(QString screenName);
    QCoro::Task<void> setUserId(QString userId);
    void setGroupId(const QString& groupId);

private:
    std::shared_ptr<ContextualAnalytics> _analytics;
    std::shared_ptr<MutableAnalyticsContext> _context;
};

}  // namespace kivelo
