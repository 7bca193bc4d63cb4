#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kivelo {

class NativeUpdater;
class UpdatePrompt;

// Drives the platform's auto updater: hands it the release feed and an hourly schedule once,
// starts one silent check, and runs the interactive check of the settings dialog.
class AutoUpdaterService
{
public:
    static constexpr int kCheckIntervalSeconds = 3600;

    // The process-wide service over this platform's updater, created on first use.
    static AutoUpdaterService& instance();

    // Where the system has no installer to run, how the user learns where a verified update was
    // saved. Set once by the application before the first check.
    using KeptUpdateNotice = std::function<void(const QString& file, const QString& version)>;
    static void setKeptUpdateNotice(KeptUpdateNotice notice);
    // Where this platform's updater asks before a background download, shows its progress and
    // reports failures. Set by the application once its window is up.
    static void setUpdatePrompt(std::shared_ptr<UpdatePrompt> prompt);

    // Whether this build can verify a downloaded update (it carries the release key); one that
    // cannot says so in the update check instead of offering a download it would refuse.
    static bool canVerifyUpdates();

    AutoUpdaterService(std::shared_ptr<NativeUpdater> updater, QString feedUrl);

    // Sets the feed and schedule (once per process) and starts a background check. Never fails:
    // errors are logged. A failure before the schedule is set leaves the service uninitialised,
    // so a later call tries again.
    QCoro::Task<void> init();
    // The updater's own interactive check; initialises first when needed. Fails when the check
    // fails.
    QCoro::Task<void> checkForUpdatesInteractively();

    bool isInitialized() const { return _initialized; }

private:
    QCoro::Task<void> checkForUpdatesInBackground();

    std::shared_ptr<NativeUpdater> _updater;
    QString _feedUrl;
    bool _initialized = false;
};

}  // namespace kivelo
