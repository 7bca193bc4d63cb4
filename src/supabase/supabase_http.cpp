#include "supabase/supabase_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcHttp, "kivelo.supabase.http")

// A length announced beyond this is not trusted for reserving memory ahead; the body still grows
// as it arrives.
constexpr qint64 kLargestReservedBody = qint64(256) * 1024 * 1024;

// The most of a body copied in one turn of the event loop. The network thread hands over at once
// everything that arrived while the window was busy: copied in one go, an answer of many megabytes
// holds the window for tens of milliseconds; in slices, the window paints between them. The copy
// is the first touch of the buffer's fresh pages, each a page fault (about 22 µs on our machines,
// several times that under load): a slice of 256 KiB is a few milliseconds, one of a megabyte
// was 6–30 ms.
constexpr qint64 kBodySlice = qint64(256) * 1024;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (reply != nullptr) {
            reply->deleteLater();
        }
    }
};

// The service and resource of a request ("/rest/v1/todos", "/storage/v1/object") for the log:
// object paths and query values stay out of it.
QString logLabel(const QUrl& url) {
    const auto segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return QLatin1Char('/') + segments.mid(0, 3).join(QLatin1Char('/'));
}

QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto value = object.value(QLatin1StringView(key));
        if (value.isString() && !value.toString().isEmpty()) {
            return value.toString();
        }
        if (value.isDouble()) {
            return QString::number(value.toInteger());
        }
    }
    return {};
}

QString detailsText(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isObject() || value.isArray()) {
        return QString::fromUtf8(value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                  : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return {};
}

}  // namespace

SupabaseHttp::SupabaseHttp(QUrl baseUrl, QString anonKey, QObject* parent)
    : QObject(parent),
      _baseUrl(std::move(baseUrl)),
      _anonKey(std::move(anonKey)),
      _network(new QNetworkAccessManager(this)) {
    // A trailing slash would double the one every endpoint path starts with.
    auto path = _baseUrl.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    _baseUrl.setPath(path);
}

SupabaseHttp::~SupabaseHttp() = default;

QUrl SupabaseHttp::endpoint(const QString& encodedPath) const {
    return QUrl::fromEncoded(_baseUrl.toEncoded() + encodedPath.toUtf8(), QUrl::StrictMode);
}

void SupabaseHttp::setAccessTokenSource(std::function<QCoro::Task<QString>()> source) {
    _accessTokenSource = std::move(source);
}

std::optional<std::chrono::milliseconds> SupabaseHttp::retryAfter(const QByteArray& header, const QDateTime& now) {
    const QByteArray text = header.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber) {
        if (seconds < 0) return std::nullopt;
        // Far beyond any bound: kept from overflowing.
        return std::chrono::seconds(std::min<qlonglong>(seconds, 24 * 3600));
    }
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!at.isValid()) return std::nullopt;
    const qint64 ms = now.msecsTo(at);
    return std::chrono::milliseconds(std::clamp<qint64>(ms, 0, qint64(24) * 3600 * 1000));
}

bool SupabaseHttp::mayRepeat(const QByteArray& method, int status) {
    if (!SupabaseException::isBusyStatus(status)) return false;
    if (method == "GET" || method == "HEAD") return true;
    if (method == "PUT" || method == "DELETE") return status != 504;
    return false;
}

QCoro::Task<HttpAnswer> SupabaseHttp::send(HttpCall call) {
    QPointer<SupabaseHttp> self(this);
    HttpAnswer answer = co_await sendOnce(call);
    if (!self || !mayRepeat(answer.method, answer.status)) co_return answer;
    const auto wait = retryAfter(answer.header("retry-after"), QDateTime::currentDateTimeUtc());
    if (!wait.has_value()) co_return answer;
    qCInfo(lcHttp) << call.method << logLabel(call.url) << answer.status << "busy; trying once more in"
                   << std::min(*wait, _longestBusyWait).count() << "ms";
    co_await QCoro::sleepFor(std::min(*wait, _longestBusyWait));
    if (!self) co_return answer;
    co_return co_await sendOnce(call);
}

QCoro::Task<HttpAnswer> SupabaseHttp::sendOnce(const HttpCall& call) {
    QString bearer;
    if (call.bearer.has_value()) {
        bearer = *call.bearer;
    } else if (_accessTokenSource) {
        const QPointer<SupabaseHttp> self(this);
        bearer = co_await _accessTokenSource();
        if (!self) {
            throw SupabaseException(SupabaseException::Kind::network, QStringLiteral("The request was cancelled."));
        }
    }
    if (bearer.isEmpty()) {
        bearer = _anonKey;
    }

    QNetworkRequest request(call.url);
    request.setRawHeader("apikey", _anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    bool hasContentType = false;
    for (const auto& [name, value] : call.headers) {
        request.setRawHeader(name, value);
        hasContentType = hasContentType || name.compare("content-type", Qt::CaseInsensitive) == 0;
    }
    if (!hasContentType && !call.body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        call.method == "HEAD" ? _network->head(request)
                              : _network->sendCustomRequest(request, call.method, call.body));
    // The body is taken in as it arrives, into one buffer sized by the announced length where
    // there is one: a large answer is then never copied whole in one step at its end. A slice at
    // most per turn; what is left is taken in on the next turn.
    QByteArray body;
    struct Taking {
        bool waiting = true; // the request still waits for its body (false: the frame is gone)
        bool queued = false; // a further slice is due on a later turn
    };
    const auto taking = std::make_shared<Taking>();
    // Whatever way the request ends, a slice still queued reads nothing.
    const std::unique_ptr<Taking, void (*)(Taking*)> stopTaking(taking.get(), [](Taking* t) { t->waiting = false; });
    std::function<void()> takeIn;
    takeIn = [&body, &takeIn, taking, source = reply.get()] {
        // One slice a turn: the network hands over several parts within one turn (a readyRead
        // each), and each taken at once would add its slice to the same block of the window.
        if (taking->queued) return;
        const qint64 available = std::min(source->bytesAvailable(), kBodySlice);
        if (available <= 0) {
            return;
        }
        if (body.isEmpty()) {
            bool known = false;
            const qint64 announced = source->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && announced > available && announced <= kLargestReservedBody) {
                body.reserve(announced);
            }
        }
        const qsizetype at = body.size();
        body.resize(at + available);
        const qint64 read = source->read(body.data() + at, available);
        body.resize(at + std::max<qint64>(read, 0));
        if (source->bytesAvailable() > 0) {
            taking->queued = true;
            QTimer::singleShot(0, source, [taking, &takeIn] {
                taking->queued = false;
                if (taking->waiting) takeIn();
            });
        }
    };
    const auto arriving = connect(reply.get(), &QIODevice::readyRead, reply.get(), [&takeIn] { takeIn(); });
    // The reply belongs to the network manager too: when the client that owns it goes while this
    // request waits (a page closed, a test's backend torn down), the reply goes with it, and this
    // frame must neither read nor delete it again.
    const QPointer<QNetworkReply> alive(reply.get());
    const auto gone = [&] {
        (void)reply.release();
        qCWarning(lcHttp) << call.method << logLabel(call.url) << "dropped: its client is gone";
        return SupabaseException(SupabaseException::Kind::network, QStringLiteral("The request was cancelled."));
    };
    const bool finished = co_await qCoro(reply.get()).waitForFinished(_timeout);
    if (!alive) throw gone();
    disconnect(arriving);
    if (!finished) {
        reply->abort();
        qCWarning(lcHttp) << call.method << logLabel(call.url) << "timed out";
        throw SupabaseException(SupabaseException::Kind::timeout,
                                QStringLiteral("The server did not answer in time."));
    }

    const auto statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        qCWarning(lcHttp) << call.method << logLabel(call.url) << "failed:" << reply->error();
        throw SupabaseException(SupabaseException::Kind::network,
                                QStringLiteral("The server could not be reached."));
    }

    HttpAnswer answer;
    answer.method = call.method;
    answer.status = statusAttribute.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        answer.headers.insert(name.toLower(), value);
    }
    // The rest of the body, a slice per turn.
    while (reply->bytesAvailable() > 0) {
        takeIn();
        if (reply->bytesAvailable() > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!alive) throw gone();
        }
    }
    answer.body = std::move(body);
    qCDebug(lcHttp) << call.method << logLabel(call.url) << answer.status;
    co_return answer;
}

SupabaseException SupabaseHttp::errorFrom(const HttpAnswer& answer) {
    const auto document = QJsonDocument::fromJson(answer.body);
    const auto object = document.object();
    QString message = firstText(object, {"message", "msg", "error_description", "error"});
    QString code = firstText(object, {"code", "error_code", "error"});
    if (message.isEmpty()) {
        message = QStringLiteral("The server answered with status %1.").arg(answer.status);
    }
    SupabaseException error(SupabaseException::Kind::backend, message, answer.status, code,
                            detailsText(object.value(QLatin1StringView("details"))),
                            object.value(QLatin1StringView("hint")).toString());
    error.setFromRead(answer.method == "GET" || answer.method == "HEAD");
    return error;
}

QJsonValue SupabaseHttp::parseJson(const QByteArray& body) {
    if (body.trimmed().isEmpty()) {
        return QJsonValue::Null;
    }
    QJsonParseError error{};
    auto document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    // A function may answer with a bare number, text or boolean.
    document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && document.array().size() == 1) {
        return document.array().first();
    }
    throw SupabaseException(SupabaseException::Kind::badResponse,
                            QStringLiteral("The server sent an answer that could not be read."));
}

}  // namespace kivelo
