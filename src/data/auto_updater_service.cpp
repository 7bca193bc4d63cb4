#include "data/auto_updater_service.h"

#include "data/release_feed_reader.h"
#include "foundation/build_config.h"
#include "foundation/core/exception.h"
#include "platform/feed_reporting_updater.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAutoUpdater, "kivelo.autoupdater")

QString describeFeed(const QByteArray& document)
{
    const auto latest = ReleaseFeedReader::latestWindowsVersion(document);
    return latest ? QStringLiteral("latest Windows version ") + latest->version
                  : QStringLiteral("no Windows release in the feed");
}

}  // namespace

AutoUpdaterService& AutoUpdaterService::instance()
{
    // No native updater library is part of this build on any platform yet: the stand-in reads
    // the feed and reports, and never installs anything.
    static AutoUpdaterService service(std::make_shared<FeedReportingUpdater>(&describeFeed),
                                      QString::fromUtf8(build_config::kReleaseFeedUrl));
    return service;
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
        _initialized = true;
        qCInfo(lcAutoUpdater) << "AutoUpdaterService initialized successfully";
        co_await checkForUpdatesInBackground();
    } catch (const std::exception& error) {
        qCCritical(lcAutoUpdater).noquote() << "Failed to initialize AutoUpdaterService:" << Exception::textOf(error);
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
