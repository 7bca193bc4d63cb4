/*
 * Turns each event into a JSON POST to the GA4 collection endpoint. Events and screen reports both
 * end in send, which fixes the client and session ids on first use, adds the session parameters,
 * builds the body and awaits the reply. Setting the user id sends nothing and just stores it for
 * the requests that follow. The ids, the session start and the network manager last as long as the
 * adapter and are shared by its requests.
 */
#include "analytics/ga4_analytics_adapter.h"

#include "foundation/build_config.h"
#include "foundation/constants.h"
#include "foundation/core/exception.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcGa4, "kivelo.ga4")

constexpr int kRequestTimeoutMs = 10000;

}  // namespace

GA4AnalyticsAdapter::GA4AnalyticsAdapter(GA4Config config, QUrl endpoint, Clock clock)
    : _config(std::move(config))
    , _endpoint(endpoint.isEmpty() ? QUrl(Constants::instance().ga4Endpoint()) : std::move(endpoint))
    , _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
}

// The network manager is created without a parent, so it is deleted here; the pointer is still
// null if nothing was ever sent.
GA4AnalyticsAdapter::~GA4AnalyticsAdapter()
{
    delete _network;
}

QString GA4AnalyticsAdapter::clientIdFor(qint64 millisecondsSinceEpoch)
{
    // 1700000000789 gives 789.1700000000789: the remainder is written without leading zeros.
    return QString::number(millisecondsSinceEpoch % 1000000) + u'.' + QString::number(millisecondsSinceEpoch);
}

QUrl GA4AnalyticsAdapter::requestUrl() const
{
    QUrl url = _endpoint;
    url.setQuery(QString());
    url.setFragment(QString());
    if (_config.debugMode) {
        QString path = url.path();
        // A path of /mp/collect becomes /debug/mp/collect. A path without that part gets /debug at
        // its end, so /c becomes /c/debug.
        const qsizetype at = path.lastIndexOf(QStringLiteral("/mp/collect"));
        path.insert(at < 0 ? path.size() : at, QStringLiteral("/debug"));
        url.setPath(path);
    }
    // The two identifiers are build settings, inserted as they are.
    url.setQuery(QStringLiteral("measurement_id=") + _config.measurementId + QStringLiteral("&api_secret=")
                 + _config.apiSecret);
    return url;
}

QCoro::Task<void> GA4AnalyticsAdapter::log(AnalyticsEvent event)
{
    return send(std::move(event.name), std::move(event.parameters));
}

QCoro::Task<void> GA4AnalyticsAdapter::setCurrentScreen(QString screenName)
{
    OrderedJsonObject parameters;
    parameters.insert(QStringLiteral("screen_name"), screenName);
    return send(QStringLiteral("screen_view"), std::move(parameters));
}

QCoro::Task<void> GA4AnalyticsAdapter::setUserId(QString userId)
{
    _userId = std::move(userId);
    co_return;
}

// Reads the adapter's members again after the await, so the adapter must outlive the request;
// MultiAnalytics holds on to its targets for that long.
QCoro::Task<void> GA4AnalyticsAdapter::send(QString name, OrderedJsonObject parameters)
{
    try {
        if (!_clientId)
            _clientId = clientIdFor(_clock());
        if (!_sessionId) {
            _sessionId = QString::number(_clock());
            _sessionStartMs = _clock();
        }
        // Milliseconds since the session began, such as 2500 for an event 2.5 seconds in. The
        // first event, or a clock set back, can give less than 1, and then 100 is sent.
        qint64 engagement = _clock() - _sessionStartMs;
        if (engagement < 1)
            engagement = 100;

        OrderedJsonObject params;
        for (const QString& key : parameters.keys()) {
            const QJsonValue value = parameters.value(key);
            if (!value.isNull() && !value.isUndefined())
                params.insert(key, value);
        }
        // Inserted after the event's own parameters, so these values win over a parameter of the
        // same name.
        params.insert(QStringLiteral("engagement_time_msec"), engagement);
        params.insert(QStringLiteral("session_id"), *_sessionId);
        if (_config.debugMode)
            params.insert(QStringLiteral("debug_mode"), 1);

        OrderedJsonObject eventObject;
        eventObject.insert(QStringLiteral("name"), name);
        eventObject.insert(QStringLiteral("params"), params);
        OrderedJsonObject body;
        body.insert(QStringLiteral("client_id"), *_clientId);
        if (_userId)
            body.insert(QStringLiteral("user_id"), *_userId);
        body.insert(QStringLiteral("events"), QList<OrderedJsonObject>{eventObject});
        const QByteArray json = body.toJson();

        const QUrl url = requestUrl();
        if (_config.debugMode) {
            // The query carries the identifiers: never written out.
            qCDebug(lcGa4).noquote() << "GA4 Analytics: sending event" << ('"' + name + '"') << "to"
                                     << url.adjusted(QUrl::RemoveQuery).toString();
            qCDebug(lcGa4).noquote() << "GA4 Analytics: body=" + QString::fromUtf8(json);
        }

        // Created at the first send, so building the adapter does no network set-up; later
        // requests reuse it.
        if (_network == nullptr)
            _network = new QNetworkAccessManager();
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setTransferTimeout(kRequestTimeoutMs);
        QNetworkReply* reply = _network->post(request, json);
        co_await reply;
        // Deletion waits for the event loop, so the status and body can still be read below as
        // long as no further await comes in between.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means that no HTTP answer arrived. A 404 also sets an error on the reply but
        // has a status, so it goes on to the line for sent events.
        if (status == 0 && reply->error() != QNetworkReply::NoError) {
            qCWarning(lcGa4).noquote() << "GA4 Analytics error:" << reply->errorString();
            co_return;
        }
        qCDebug(lcGa4).noquote() << "GA4 Analytics: sent event" << ('"' + name + '"') << "(status:" << status << ")";
        if (_config.debugMode) {
            const QByteArray answer = reply->readAll();
            if (!answer.isEmpty())
                qCDebug(lcGa4).noquote() << "GA4 Analytics: debug response=" + QString::fromUtf8(answer);
        }
    } catch (const std::exception& error) {
        qCWarning(lcGa4).noquote() << "GA4 Analytics error:" << Exception::textOf(error);
    }
}

}  // namespace kivelo
