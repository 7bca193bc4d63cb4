#include "supabase/supabase_http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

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

namespace {

// Qt's JSON reader takes a text that holds escapes one character at a time: the 4 MB of a long
// note's delta, every quote in it escaped, took 110 ms of the 200 ms the note took to open. Texts
// this long that hold an escape are read here instead; the rest of the answer is read by Qt.
constexpr qsizetype kLongText = 16 * 1024;

// Where a text's characters lie in the body: between its quotes.
struct TextSpan {
    qsizetype begin;
    qsizetype end;
};

// The values (not the keys) of at least kLongText bytes that hold an escape, in order. None when
// the body's strings do not end (an unreadable body is left to Qt's reader and its error).
std::optional<QList<TextSpan>> longEscapedTexts(const QByteArray& body) {
    QList<TextSpan> found;
    const char* data = body.constData();
    const qsizetype size = body.size();
    qsizetype at = 0;
    while (at < size) {
        const void* quote = std::memchr(data + at, '"', std::size_t(size - at));
        if (quote == nullptr) break;
        const qsizetype begin = static_cast<const char*>(quote) - data + 1;
        qsizetype end = begin;
        bool escaped = false;
        while (end < size && data[end] != '"') {
            if (data[end] == '\\') {
                escaped = true;
                ++end; // the escaped character, a quote among them
            }
            ++end;
        }
        if (end >= size) return std::nullopt;
        at = end + 1;
        if (!escaped || end - begin < kLongText) continue;
        qsizetype next = at;
        while (next < size && (data[next] == ' ' || data[next] == '\n' || data[next] == '\r' || data[next] == '\t')) ++next;
        if (next < size && data[next] == ':') continue; // a key
        found.append({begin, end});
    }
    return found;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at `from`, or -1.
int codeUnitAt(const char* from, const char* end) {
    if (end - from < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(from[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The text between a string's quotes, its escapes read; none for anything Qt's reader would not
// read as it is (a bare control character, a bad escape or UTF-8, half of a surrogate pair): the
// answer is then read by Qt, which decides.
std::optional<QString> unescaped(const char* from, const char* end) {
    // Written straight into the text it becomes: a copy of megabytes is a page fault every 4 KB.
    QString text(end - from, Qt::Uninitialized);
    QChar* out = text.data();
    // A run ends at a backslash, never inside a character: one cut short there is bad UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    while (from < end) {
        const char* slash = static_cast<const char*>(std::memchr(from, '\\', std::size_t(end - from)));
        const char* runEnd = slash != nullptr ? slash : end;
        // Plain ASCII is widened here (a decoder's call for each of a note's 240,000 short runs
        // cost more than the whole text); other characters go through the decoder.
        bool ascii = true;
        for (const char* c = from; c < runEnd; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte < 0x20) return std::nullopt;
            ascii = ascii && byte < 0x80;
        }
        if (ascii) {
            for (const char* c = from; c < runEnd; ++c) *out++ = QChar(char16_t(static_cast<unsigned char>(*c)));
        } else {
            out = decoder.appendToBuffer(out, QByteArrayView(from, runEnd - from));
        }
        if (slash == nullptr) break;
        if (end - slash < 2) return std::nullopt;
        from = slash + 2;
        switch (slash[1]) {
        case '"': *out++ = u'"'; break;
        case '\\': *out++ = u'\\'; break;
        case '/': *out++ = u'/'; break;
        case 'b': *out++ = u'\b'; break;
        case 'f': *out++ = u'\f'; break;
        case 'n': *out++ = u'\n'; break;
        case 'r': *out++ = u'\r'; break;
        case 't': *out++ = u'\t'; break;
        case 'u': {
            const int unit = codeUnitAt(from, end);
            if (unit < 0) return std::nullopt;
            from += 4;
            if (QChar::isLowSurrogate(char16_t(unit))) return std::nullopt;
            *out++ = QChar(char16_t(unit));
            if (!QChar::isHighSurrogate(char16_t(unit))) break;
            if (end - from < 6 || from[0] != '\\' || from[1] != 'u') return std::nullopt;
            const int low = codeUnitAt(from + 2, end);
            if (low < 0 || !QChar::isLowSurrogate(char16_t(low))) return std::nullopt;
            from += 6;
            *out++ = QChar(char16_t(low));
            break;
        }
        default:
            return std::nullopt;
        }
    }
    if (decoder.hasError()) return std::nullopt;
    text.truncate(out - text.constData());
    return text;
}

// `value` with every text named in `texts` put back in its place, `left` counting those not yet
// put back (nothing more is looked through once it is zero).
QJsonValue putBack(const QJsonValue& value, const QHash<QString, QString>& texts, qsizetype& left) {
    if (left == 0) return value;
    if (value.isString()) {
        const auto it = texts.constFind(value.toString());
        if (it == texts.constEnd()) return value;
        --left;
        return *it;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size() && left > 0; ++i) {
            const QJsonValue item = array.at(i);
            if (!item.isString() && !item.isArray() && !item.isObject()) continue;
            const qsizetype before = left;
            const QJsonValue replaced = putBack(item, texts, left);
            if (left != before) array.replace(i, replaced);
        }
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // Put back with insert(): assigning through the object's iterator encodes a text of
        // megabytes anew (30 ms for 4 MB).
        QList<std::pair<QString, QJsonValue>> replaced;
        for (auto it = object.constBegin(); it != object.constEnd() && left > 0; ++it) {
            const QJsonValue item = it.value();
            if (!item.isString() && !item.isArray() && !item.isObject()) continue;
            const qsizetype before = left;
            QJsonValue put = putBack(item, texts, left);
            if (left != before) replaced.append({it.key(), std::move(put)});
        }
        for (auto& [key, put] : replaced) object.insert(key, put);
        return object;
    }
    return value;
}

// The body read with its long escaped texts read here; none when it has none, or when anything
// about it is left to Qt's reader.
std::optional<QJsonValue> parseWithLongTexts(const QByteArray& body) {
    if (body.size() < kLongText) return std::nullopt;
    const auto spans = longEscapedTexts(body);
    if (!spans || spans->isEmpty()) return std::nullopt;
    // Each long text stands in the body as a mark no answer holds (a random number each time).
    const QString prefix = QStringLiteral("kivelo-long-text-%1-").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                     QLatin1Char('0'));
    QHash<QString, QString> texts;
    QByteArray shortened;
    qsizetype taken = 0;
    for (const TextSpan& span : *spans) taken += span.end - span.begin;
    shortened.reserve(body.size() - taken + spans->size() * (prefix.size() + 20));
    qsizetype copied = 0;
    for (qsizetype i = 0; i < spans->size(); ++i) {
        const TextSpan span = spans->at(i);
        auto text = unescaped(body.constData() + span.begin, body.constData() + span.end);
        if (!text) return std::nullopt;
        const QString mark = prefix + QString::number(i);
        texts.insert(mark, std::move(*text));
        shortened.append(body.constData() + copied, span.begin - copied);
        shortened.append(mark.toLatin1());
        copied = span.end;
    }
    shortened.append(body.constData() + copied, body.size() - copied);
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(shortened, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    qsizetype left = texts.size();
    const QJsonValue read = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    QJsonValue whole = putBack(read, texts, left);
    if (left != 0) return std::nullopt;
    return whole;
}

}  // namespace

QJsonValue SupabaseHttp::parseJson(const QByteArray& body) {
    if (body.trimmed().isEmpty()) {
        return QJsonValue::Null;
    }
    if (auto read = parseWithLongTexts(body)) {
        return std::move(*read);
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
