#pragma once

#include "analytics/analytics.h"
#include "analytics/ga4_config.h"

#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kivelo {

// Sends each event as one Measurement Protocol request. Fire and forget: a failure to send is
// logged and the event is lost; the answer's status is not examined.
class GA4AnalyticsAdapter : public Analytics
{
public:
    using Clock = std::function<qint64()>;  // milliseconds since the epoch

    // `endpoint` is the collection URL (its path ends in /mp/collect; debug mode sends to
    // /debug/mp/collect beside it); by default the build setting.
    explicit GA4AnalyticsAdapter(GA4Config config, QUrl endpoint = {}, Clock clock = {});
    ~GA4AnalyticsAdapter() override;

    QCoro::Task<void> log(AnalyticsEvent event) override;
    QCoro::Task<void> setCurrentScreen(QString screenName) override;
    QCoro::Task<void> setUserId(QString userId) override;

    std::optional<QString> clientId() const { return _clientId; }

    // The client id for a time: the time modulo 1000000, a full stop, and the time.
    static QString clientIdFor(qint64 millisecondsSinceEpoch);
    // Where a request goes, with its query.
    QUrl requestUrl() const;

private:
    QCoro::Task<void> send(QString name, OrderedJsonObject parameters);

    GA4Config _config;
    QUrl _endpoint;
    Clock _clock;
    QNetworkAccessManager* _network = nullptr;
    std::optional<QString> _userId;
    std::optional<QString> _clientId;
    std::optional<QString> _sessionId;
    qint64 _sessionStartMs = 0;
};

}  // namespace kivelo
