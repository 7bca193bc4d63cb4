/*
 * Notes each updater call as text in calls, in call order, and then finishes without waiting, or
 * throws where a test has set the matching flag.
 */
#pragma once

#include "platform/native_updater.h"
#include "platform/platform_exception.h"

#include <QStringList>

namespace kivelo {

// Records what it is asked to do; each operation can be made to fail. For tests.
class FakeNativeUpdater : public NativeUpdater
{
public:
    QCoro::Task<void> setFeedUrl(QString url) override
    {
        // Recorded before the flag is checked, so a call made to fail still appears in calls. The
        // exception is kept in the task and reaches the caller on co_await.
        calls.append(QStringLiteral("setFeedUrl ") + url);
        if (failSetFeedUrl)
            throw PlatformException(QStringLiteral("updater unavailable"));
        co_return;
    }
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override
    {
        calls.append(QStringLiteral("setScheduledCheckInterval ") + QString::number(seconds));
        // Makes the body a coroutine, which is what produces the returned task.
        co_return;
    }
    QCoro::Task<void> checkForUpdates(bool inBackground) override
    {
        calls.append(inBackground ? QStringLiteral("checkForUpdates background")
                                  : QStringLiteral("checkForUpdates interactive"));
        if (failChecks)
            throw PlatformException(QStringLiteral("check failed"));
        co_return;
    }

    QStringList calls;
    bool failSetFeedUrl = false;
    bool failChecks = false;
};

}  // namespace kivelo
