/*
 * Wires the signed feed updater, the installer and the user interface callbacks into one
 * process-wide service, then drives its checks. instance() builds the updater once and shares it
 * between the service and ownUpdater(), through which a later setUpdatePrompt() reaches it. init()
 * must hand over feed and schedule before a check can run; both check methods test the flag it
 * sets. Background errors end in the log, those of an interactive check go on to the caller.
 */
#include "data/auto_updater_service.h"

#include "data/signed_feed_updater.h"
#include "foundation/build_config.h"
#include "foundation/constants.h"
#include "foundation/core/exception.h"
#include "foundation/core/stack_trace.h"
#include "platform/update_installer.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QStringList>


namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAutoUpdater, "kivelo.autoupdater")

AutoUpdaterService::KeptUpdateNotice& keptUpdateNotice()
{
    static AutoUpdaterService::KeptUpdateNotice notice;
    return notice;
}

std::shared_ptr<UpdatePrompt>& updatePrompt()
{
    static std::shared_ptr<UpdatePrompt> prompt;
    return prompt;
}

std::shared_ptr<SignedFeedUpdater>& ownUpdater()
{
    static std::shared_ptr<SignedFeedUpdater> updater;
    return updater;
}

}  // namespace

void AutoUpdaterService::setUpdatePrompt(std::shared_ptr<UpdatePrompt> prompt)
{
    // Kept for an updater still to be built, which gets it in instance(), and passed on at once to
    // one that exists, so the prompt may be set before or after the first instance().
    updatePrompt() = prompt;
    if (ownUpdater())
        ownUpdater()->setPrompt(std::move(prompt));
}

void AutoUpdaterService::setKeptUpdateNotice(KeptUpdateNotice notice)
{
    keptUpdateNotice() = std::move(notice);
}

AutoUpdaterService& AutoUpdaterService::instance()
{
    // The client's own updater: every download must carry a signature by the release key.
#ifdef Q_OS_WIN
    const QString os = QStringLiteral("windows");
#else
    const QString os = QStringLiteral("linux");
#endif
    SignedFeedUpdater::Settings settings{
        QString::fromUtf8(build_config::kAppVersion), os, QByteArray(build_config::kUpdatePublicKey),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/updates")};
    // The initialiser runs once, on the first call, so only that call's settings are moved from;
    // the reference capture is not used afterwards.
    static AutoUpdaterService service = [&settings] {
        ownUpdater() = std::make_shared<SignedFeedUpdater>(
            std::move(settings), std::make_shared<SystemUpdateInstaller>([](const QString& file, const QString& version) {
                // Looked up when the notice is due, not when the installer is built, so one set
                // later still counts; without one nothing is called.
                if (keptUpdateNotice())
                    keptUpdateNotice()(file, version);
            }));
        ownUpdater()->setPrompt(updatePrompt());
        return AutoUpdaterService(ownUpdater(), Constants::instance().releaseFeedUrl());
    }();
    return service;
}

bool AutoUpdaterService::canVerifyUpdates()
{
    return !QByteArray(build_config::kUpdatePublicKey).trimmed().isEmpty();
}

AutoUpdaterService::AutoUpdaterService(std::shared_ptr<NativeUpdater> updater, QString feedUrl)
    : _updater(std::move(updater))
    , _feedUrl(std::move(feedUrl))
{
}

QCoro::Task<void> AutoUpdaterService::init()
{
    if (_initialized) {
        qCInfo(lcAutoUpdater) << "AutoUpdaterService already initialized";
        co_return;
    }
    try {
        qCInfo(lcAutoUpdater).noquote() << "Initializing AutoUpdaterService with feed URL:" << _feedUrl;
        co_await _updater->setFeedUrl(_feedUrl);
        co_await _updater->setScheduledCheckInterval(kCheckIntervalSeconds);
        // Set before the first check, which returns at once while the flag is false. That check
        // catches its own errors, so a failed one does not undo the initialisation.
        _initialized = true;
        qCInfo(lcAutoUpdater) << "AutoUpdaterService initialized successfully";
        co_await checkForUpdatesInBackground();
    } catch (const std::exception& error) {
        qCCritical(lcAutoUpdater).noquote() << "Failed to initialize AutoUpdaterService:" << Exception::textOf(error);
        qCCritical(lcAutoUpdater).noquote() << "Stack trace:" << currentStackTrace();
    }
}

QCoro::Task<void> AutoUpdaterService::checkForUpdatesInBackground()
{
    if (!_initialized) {
        qCWarning(lcAutoUpdater) << "Cannot check for updates: AutoUpdaterService not initialized";
        co_return;
    }
    qCInfo(lcAutoUpdater) << "Checking for updates in background...";
    try {
        co_await _updater->checkForUpdates(true);
    } catch (const std::exception& error) {
        qCWarning(lcAutoUpdater).noquote() << "Background update check failed:" << Exception::textOf(error);
    }
}

QCoro::Task<void> AutoUpdaterService::checkForUpdatesInteractively()
{
    if (!_initialized) {
        qCWarning(lcAutoUpdater) << "Cannot check for updates: AutoUpdaterService not initialized";
        // init() also starts a silent check, and it logs its errors instead of throwing them. The
        // flag is therefore tested again, and a failed initialisation ends here without an
        // interactive check.
        co_await init();
        if (!_initialized)
            co_return;
    }
    qCInfo(lcAutoUpdater) << "Checking for updates interactively...";
    try {
        co_await _updater->checkForUpdates(false);
    } catch (const std::exception& error) {
        qCCritical(lcAutoUpdater).noquote() << "Interactive update check failed:" << Exception::textOf(error);
        throw;
    }
}

}  // namespace kivelo
