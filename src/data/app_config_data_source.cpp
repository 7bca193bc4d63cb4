/*
 * Reads remote switches and version numbers for the desktop client from two places: rows of the
 * backend's app_config table and a release feed fetched over HTTP. The table reads go through
 * getConfig, which turns a failed read into an empty result, and the callers then check the types
 * of the fields inside the JSON object. A wrongly typed version field leaves as a
 * RecordFormatException, while a malformed maintenance row counts as maintenance off. The feed
 * path uses its own network manager, created on first use and kept for later requests.
 */
#include "data/app_config_data_source.h"

#include "data/release_feed_reader.h"
#include "foundation/build_config.h"
#include "foundation/constants.h"
#include "foundation/core/exception.h"
#include "foundation/core/record_format_exception.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>


namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAppConfig, "kivelo.appconfig")

bool isAbsent(const QJsonValue& value)
{
    // A missing key reads as Undefined and a stored JSON null as Null; both count as "not set", so
    // callers fall back to defaults instead of reporting a wrong type.
    return value.isUndefined() || value.isNull();
}

QString textForm(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // A bare number cannot be a JSON document, so it is wrapped in an array and the brackets
        // are cut off again: 3 becomes "[3]", then "3".
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

}  // namespace

AppConfigDataSource::AppConfigDataSource(SupabaseClient* client, QUrl feedUrl)
    : _client(client)
    , _feedUrl(feedUrl.isEmpty() ? QUrl(Constants::instance().releaseFeedUrl()) : std::move(feedUrl))
{
}

AppConfigDataSource::~AppConfigDataSource()
{
    // Still null when the feed was not requested, which delete accepts.
    delete _network;
}

SupabaseClient* AppConfigDataSource::supabase() const
{
    // Looked up on each call, so without an injected client the instance current at that moment is
    // used, which may be null.
    return _client != nullptr ? _client : SupabaseClient::instance();
}

// Answers none alike for no client, no row, a value that is not an object and a failed read;
// callers cannot tell these apart, only the log shows a failure.
QCoro::Task<std::optional<QJsonObject>> AppConfigDataSource::getConfig(QString key)
{
    try {
        SupabaseClient* client = supabase();
        if (client == nullptr)
            co_return std::nullopt;
        const auto row = co_await client->from(QStringLiteral("app_config"))
                             .select(QStringLiteral("value"))
                             .eq(QStringLiteral("key"), key)
                             .maybeSingle();
        if (!row)
            co_return std::nullopt;
        const QJsonValue value = row->value(QStringLiteral("value"));
        if (!value.isObject())
            co_return std::nullopt;
        co_return value.toObject();
    } catch (const std::exception& error) {
        qCWarning(lcAppConfig).noquote() << "Reading app_config" << key << "failed:" << Exception::textOf(error);
        co_return std::nullopt;
    }
}

// All three fields are type-checked before any is used, because toBool and toString would quietly
// turn a wrong type into a default. A malformed message therefore throws even when enabled is
// false.
MaintenanceModeInfo AppConfigDataSource::maintenanceFromRow(const QJsonObject& value)
{
    const QJsonValue enabledValue = value.value(QStringLiteral("enabled"));
    if (!isAbsent(enabledValue) && !enabledValue.isBool())
        throw RecordFormatException(QStringLiteral("enabled"), QStringLiteral("not a truth value"));
    const QJsonValue messageValue = value.value(QStringLiteral("message"));
    if (!isAbsent(messageValue) && !messageValue.isString())
        throw RecordFormatException(QStringLiteral("message"), QStringLiteral("not a text"));
    const QJsonValue platformsValue = value.value(QStringLiteral("platforms"));
    if (!isAbsent(platformsValue) && !platformsValue.isArray())
        throw RecordFormatException(QStringLiteral("platforms"), QStringLiteral("not a list"));

    const bool enabled = enabledValue.toBool(false);
    // Without a platforms list the switch applies everywhere; an empty list replaces this default
    // and so matches no client.
    QStringList platforms{QStringLiteral("all")};
    if (platformsValue.isArray()) {
        platforms.clear();
        for (const QJsonValue& entry : platformsValue.toArray())
            platforms.append(textForm(entry));
    }
    // The comparison is exact and case-sensitive: ["android", "windows"] applies here, ["Windows"]
    // does not. Entries that are not texts were converted by textForm, so a 7 becomes "7" and
    // matches nothing instead of failing.
    const bool forThisClient = platforms.contains(QStringLiteral("all"))
                               || platforms.contains(QStringLiteral("desktop"))
                               || platforms.contains(QStringLiteral("windows"));
    return MaintenanceModeInfo{enabled && forThisClient, messageValue.toString()};
}

QCoro::Task<MaintenanceModeInfo> AppConfigDataSource::fetchMaintenanceMode()
{
    const auto value = co_await getConfig(QStringLiteral("maintenance_mode"));
    if (!value)
        co_return MaintenanceModeInfo::off();
    try {
        co_return maintenanceFromRow(*value);
    } catch (const RecordFormatException& error) {
        // A malformed row must not stop the version check that follows, so it simply means
        // "no maintenance".
        qCWarning(lcAppConfig).noquote() << "Ignoring a malformed maintenance_mode row:" << error.toString();
        co_return MaintenanceModeInfo::off();
    }
}

// None means no usable row or no windows entry. The type error is thrown outside getConfig's
// catch, so it reaches whoever awaits the task.
QCoro::Task<std::optional<QString>> AppConfigDataSource::fetchWindowsVersion(QString key)
{
    const auto value = co_await getConfig(key);
    if (!value)
        co_return std::nullopt;
    const QJsonValue windows = value->value(QStringLiteral("windows"));
    if (isAbsent(windows))
        co_return std::nullopt;
    if (!windows.isString())
        throw RecordFormatException(QStringLiteral("windows"), QStringLiteral("not a text"));
    co_return windows.toString();
}

QCoro::Task<std::optional<QString>> AppConfigDataSource::fetchRequiredVersion()
{
    return fetchWindowsVersion(QStringLiteral("desktop_required_version"));
}

QCoro::Task<std::optional<QString>> AppConfigDataSource::fetchRecommendedVersion()
{
    return fetchWindowsVersion(QStringLiteral("desktop_recommended_version"));
}

QCoro::Task<std::optional<LatestVersionInfo>> AppConfigDataSource::fetchLatestVersionInfo()
{
    const auto value = co_await getConfig(QStringLiteral("desktop_latest_version"));
    if (!value)
        co_return std::nullopt;
    LatestVersionInfo info;
    // Each key is paired with the address of the field it fills. An absent key leaves that field
    // at its default, so an object with neither key still yields a result rather than none.
    for (auto [key, target] : {std::pair{QStringLiteral("windows"), &info.version},
                               std::pair{QStringLiteral("download_url_windows"), &info.downloadUrl}}) {
        const QJsonValue entry = value->value(key);
        if (isAbsent(entry))
            continue;
        if (!entry.isString())
            throw RecordFormatException(key, QStringLiteral("not a text"));
        *target = entry.toString();
    }
    co_return info;
}

QCoro::Task<std::optional<LatestVersionInfo>> AppConfigDataSource::fetchLatestVersionFromAppcast()
{
    try {
        if (_network == nullptr)
            _network = new QNetworkAccessManager();
        QNetworkRequest request(_feedUrl);
        // Qt aborts the transfer when no bytes arrive within this time, so the await cannot hang
        // on a silent server.
        request.setTransferTimeout(std::chrono::milliseconds(kFeedTimeout).count());
        QNetworkReply* reply = _network->get(request);
        co_await reply;
        // Deletion waits for the event loop, and nothing below suspends, so the reply can still be
        // read here.
        reply->deleteLater();
        // Without an HTTP answer the attribute is invalid and converts to 0, so connection
        // failures and timeouts also leave through the status check.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            qCInfo(lcAppConfig) << "Release feed answered with status" << status;
            co_return std::nullopt;
        }
        // Asking for one byte beyond the limit tells a body of exactly the limit, which is
        // accepted, from a longer one, which is dropped rather than parsed truncated.
        const QByteArray body = reply->read(kMaxFeedBytes + 1);
        if (body.size() > kMaxFeedBytes)
            co_return std::nullopt;
        co_return ReleaseFeedReader::latestWindowsVersion(body);
    } catch (const std::exception& error) {
        qCWarning(lcAppConfig).noquote() << "Reading the release feed failed:" << Exception::textOf(error);
        co_return std::nullopt;
    }
}

}  // namespace kivelo
