#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace kivelo {

// The platform's auto updater: reads the release feed on a schedule, compares with the running
// version and offers, downloads and installs an update. Every operation may fail with an
// exception.
class NativeUpdater
{
public:
    virtual ~NativeUpdater() = default;

    virtual QCoro::Task<void> setFeedUrl(QString url) = 0;
    virtual QCoro::Task<void> setScheduledCheckInterval(int seconds) = 0;
    // In the background: silent unless an update is found; interactively: the updater shows its
    // own windows.
    virtual QCoro::Task<void> checkForUpdates(bool inBackground) = 0;
};

}  // namespace kivelo
