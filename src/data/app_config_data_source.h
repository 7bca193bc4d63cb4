#pragma once

#include "data/latest_version_info.h"
#include "data/maintenance_mode_info.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace kivelo {

class SupabaseClient;

// Reads the operators' settings from the backend table `app_config` (one row per key, a JSON
// object as value) and the public release feed. Every read swallows its failures: a row that
// cannot be read, or one of the wrong shape, counts as missing.
class AppConfigDataSource
{
public:
    // Time allowed for the release feed to answer.
    static constexpr std::chrono::seconds kFeedTimeout{15};
    // A feed larger than this is not a release feed.
    static constexpr qint64 kMaxFeedBytes = 2 * 1024 * 1024;

    // `client` defaults to the process-wide backend client, `feedUrl` to the build's release feed.
    explicit AppConfigDataSource(SupabaseClient* client = nullptr, QUrl feedUrl = {});
    virtual ~AppConfigDataSource();

    AppConfigDataSource(const AppConfigDataSource&) = delete;
    AppConfigDataSource& operator=(const AppConfigDataSource&) = delete;

    // The `value` object of the row with this key, or nothing (no row, several rows, a value that
    // is not an object, or any failure).
    virtual QCoro::Task<std::optional<QJsonObject>> getConfig(QString key);

    // Maintenance is on when `enabled` is true and `platforms` (default ["all"]) names "all",
    // "desktop" or "windows". A row whose fields have the wrong types counts as no maintenance.
    QCoro::Task<MaintenanceModeInfo> fetchMaintenanceMode();
    // `value.windows` of the required and recommended version rows. A `windows` entry that is not
    // a text makes these fail (RecordFormatException).
    QCoro::Task<std::optional<QString>> fetchRequiredVersion();
    QCoro::Task<std::optional<QString>> fetchRecommendedVersion();
    // `windows` and `download_url_windows` of the latest-version row; a missing entry is the
    // empty text (never a made-up version).
    QCoro::Task<std::optional<LatestVersionInfo>> fetchLatestVersionInfo();
    // The newest Windows build named by the release feed; nothing on any failure.
    virtual QCoro::Task<std::optional<LatestVersionInfo>> fetchLatestVersionFromAppcast();

    // Reads a maintenance row as fetchMaintenanceMode() does; throws RecordFormatException when a
    // field has the wrong type.
    static MaintenanceModeInfo maintenanceFromRow(const QJsonObject& value);

private:
    QCoro::Task<std::optional<QString>> fetchWindowsVersion(QString key);
    SupabaseClient* supabase() const;

    SupabaseClient* _client;
    QUrl _feedUrl;
    QNetworkAccessManager* _network = nullptr;
};

}  // namespace kivelo
