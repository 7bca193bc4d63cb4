/*
 * Compares the running version with the required and the recommended one and answers with a forced
 * update, a recommended update or none. checkVersion wraps decide, which asks in that order and
 * fetches the latest version's details only once an update is due. A standard exception on the way
 * is logged and answered as up to date, so a failed check does not hold up the user. A
 * recommendation the user has already answered is remembered in the preferences and not repeated.
 */
#include "data/version_check_manager.h"

#include "data/app_config_data_source.h"
#include "data/preferences_service.h"
#include "foundation/build_config.h"
#include "foundation/core/exception.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcVersionCheck, "kivelo.versioncheck")

// A piece as a decimal integer with an optional leading sign; anything else is 0.
qint64 pieceValue(const QStringList& pieces, int index)
{
    // A missing piece counts as 0, so "1.2" equals "1.2.0".
    if (index >= pieces.size())
        return 0;
    bool ok = false;
    QString piece = pieces.at(index);
    if (piece.startsWith(u'+'))
        piece.remove(0, 1);
    const qint64 value = piece.toLongLong(&ok, 10);
    // Text that is not a plain number, or too large for 64 bits, also gives 0: "1.2.3-rc" compares
    // like "1.2.0".
    return ok ? value : 0;
}

// The version to show: the latest one the operators name, else the given fallback. An empty
// latest version is no version at all, so the dialog never shows (and the store never keeps)
// a made-up one.
QString versionToShow(const std::optional<LatestVersionInfo>& latest, const QString& fallback)
{
    return latest && !latest->version.isEmpty() ? latest->version : fallback;
}

}  // namespace

VersionCheckManager::VersionCheckManager(std::shared_ptr<AppConfigDataSource> dataSource,
                                         std::shared_ptr<PreferencesService> preferences,
                                         std::optional<QString> currentVersion)
    : _dataSource(std::move(dataSource))
    , _preferences(std::move(preferences))
    , _currentVersion(std::move(currentVersion))
{
}

// Compares numbers, not text: "1.9.0" is lower than "1.10.0" because 9 < 10. The first differing
// piece decides, pieces after the third are ignored, and equal versions are not lower.
bool VersionCheckManager::isVersionLower(const QString& a, const QString& b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    for (int i = 0; i < 3; ++i) {
        const qint64 l = pieceValue(left, i);
        const qint64 r = pieceValue(right, i);
        if (l != r)
            return l < r;
    }
    return false;
}

QCoro::Task<MaintenanceModeInfo> VersionCheckManager::checkMaintenanceMode()
{
    // Failures reach the caller here; only checkVersion turns them into an answer.
    return _dataSource->fetchMaintenanceMode();
}

QCoro::Task<QString> VersionCheckManager::getCurrentVersion()
{
    // A version given to the constructor wins over the application's own, and the build's constant
    // is the last resort.
    if (_currentVersion)
        co_return *_currentVersion;
    const QString version = QCoreApplication::applicationVersion();
    co_return version.isEmpty() ? QString::fromUtf8(build_config::kAppVersion) : version;
}

QCoro::Task<void> VersionCheckManager::markRecommendedUpdateShown(QString version)
{
    co_await _preferences->saveRecommendedUpdateShownVersion(version);
}

QCoro::Task<VersionCheckInfo> VersionCheckManager::checkVersion()
{
    try {
        // Awaited inside the try, since a task merely passed on would throw outside this catch.
        co_return co_await decide();
    } catch (const std::exception& error) {
        qCWarning(lcVersionCheck).noquote() << "Version check failed:" << Exception::textOf(error);
        co_return VersionCheckInfo::upToDate();
    }
}

QCoro::Task<VersionCheckInfo> VersionCheckManager::decide()
{
    const QString current = co_await getCurrentVersion();

    const std::optional<QString> required = co_await _dataSource->fetchRequiredVersion();
    // Checked first and without a look at the preferences, so an answered recommendation cannot
    // hide a forced update.
    if (required && isVersionLower(current, *required)) {
        const auto latest = co_await _dataSource->fetchLatestVersionInfo();
        co_return VersionCheckInfo{VersionCheckResult::forceUpdate, versionToShow(latest, *required),
                                   latest ? std::optional<QString>(latest->downloadUrl) : std::nullopt};
    }

    const std::optional<QString> recommended = co_await _dataSource->fetchRecommendedVersion();
    if (recommended && isVersionLower(current, *recommended)) {
        const auto answered = co_await _preferences->loadRecommendedUpdateShownVersion();
        // After an answer for 2.1.0 a recommended 2.1.0 stays quiet, while 2.2.0 asks again.
        if (answered && !isVersionLower(*answered, *recommended))
            co_return VersionCheckInfo::upToDate();
        const auto latest = co_await _dataSource->fetchLatestVersionInfo();
        co_return VersionCheckInfo{VersionCheckResult::recommendedUpdate, versionToShow(latest, *recommended),
                                   latest ? std::optional<QString>(latest->downloadUrl) : std::nullopt};
    }
    co_return VersionCheckInfo::upToDate();
}

}  // namespace kivelo
