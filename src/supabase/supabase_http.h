#pragma once

#include "supabase/http_answer.h"
#include "supabase/http_call.h"
#include "supabase/supabase_exception.h"

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kivelo {

// The one HTTP channel of the backend client: a long-lived QNetworkAccessManager, the project key
// and the current access token on every request, and a time-out. Network failures and time-outs
// throw SupabaseException; error answers are returned for the caller to interpret.
class SupabaseHttp : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kDefaultTimeout{30};
    // The longest a busy answer's Retry-After is waited before the one repeat.
    static constexpr std::chrono::seconds kDefaultLongestBusyWait{10};

    SupabaseHttp(QUrl baseUrl, QString anonKey, QObject* parent = nullptr);
    ~SupabaseHttp() override;

    QUrl baseUrl() const { return _baseUrl; }
    // `path` is appended to the project URL as it stands (it must already be encoded).
    QUrl endpoint(const QString& encodedPath) const;
    QString anonKey() const { return _anonKey; }

    // Where the bearer token of ordinary requests comes from; without it the anonymous key is sent.
    void setAccessTokenSource(std::function<QCoro::Task<QString>()> source);
    void setTimeout(std::chrono::milliseconds timeout) { _timeout = timeout; }
    std::chrono::milliseconds timeout() const { return _timeout; }
    void setLongestBusyWait(std::chrono::milliseconds wait) { _longestBusyWait = wait; }

    // Sends the call. A busy answer (503, 504, 429) that says when to come back (Retry-After) is
    // tried once more after that wait, at most the longest busy wait, when repeating the request
    // is safe: a read (GET, HEAD) always; an idempotent write (PUT, DELETE) only when the backend
    // says it did not take it on (503, 429), never after a gateway time-out (504), which may come
    // after the write was done. Other writes are never repeated.
    QCoro::Task<HttpAnswer> send(HttpCall call);

    // The wait a Retry-After header asks for (delta seconds or an HTTP date, relative to `now`),
    // or nothing when it is absent or unreadable. A date in the past is no wait.
    static std::optional<std::chrono::milliseconds> retryAfter(const QByteArray& header, const QDateTime& now);
    static bool mayRepeat(const QByteArray& method, int status);

    // The backend's error answer as an exception: PostgREST ({code, message, details, hint}),
    // auth ({error, error_description} or {code, msg}) and storage ({statusCode, error, message}).
    static SupabaseException errorFrom(const HttpAnswer& answer);
    // The body as JSON; an empty body is null. Anything else throws a bad-response exception.
    static QJsonValue parseJson(const QByteArray& body);

private:
    QUrl _baseUrl;
    QString _anonKey;
    QNetworkAccessManager* _network;
    std::function<QCoro::Task<QString>()> _accessTokenSource;
    std::chrono::milliseconds _timeout = kDefaultTimeout;
    std::chrono::milliseconds _longestBusyWait = kDefaultLongestBusyWait;

    QCoro::Task<HttpAnswer> sendOnce(const HttpCall& call);
};

}  // namespace kivelo
