/*
 * Uploads, deletes and signs objects of one storage bucket over HTTP. The public methods pass a
 * copy of the bucket and their arguments to static coroutines, which check the object paths before
 * sending, throw on an error answer and only then read the JSON. The calls share nothing but the
 * client pointer and the bucket name, so they need no particular order. The client must not be
 * null and must outlive the running tasks.
 */
#include "supabase/storage_bucket.h"

#include "supabase/supabase_http.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace kivelo {

namespace {

SupabaseException invalidPath() {
    return SupabaseException(SupabaseException::Kind::badResponse, QStringLiteral("Invalid storage path."));
}

// Encodes '/' as well, so the text stays one segment; whole object paths must go through
// encodedObjectPath(), which splits them first.
QString encodedSegment(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

// The token of a signing answer "/object/sign/<bucket>/<path as written>?token=<token>" for the
// object that was asked for; nothing for an answer about anything else or a token with characters
// that have no place in a URL query.
std::optional<QString> signedUrlToken(const QString& signedPath, const QString& bucket, const QString& path) {
    // Bucket and path are compared unencoded. For bucket "docs" and path "a/b c.pdf", the answer
    // "/object/sign/docs/a/b c.pdf?token=abc" yields "abc".
    const QString prefix = QStringLiteral("/object/sign/") + bucket + QLatin1Char('/') + path + QStringLiteral("?token=");
    if (!signedPath.startsWith(prefix)) {
        return std::nullopt;
    }
    const QString token = signedPath.mid(prefix.size());
    // At least one character is required, so an empty token fails. '&', '=' and '%' are not in the
    // set, which keeps the token from adding a second query parameter.
    static const QRegularExpression tokenPattern(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    if (!tokenPattern.match(token).hasMatch()) {
        return std::nullopt;
    }
    return token;
}

}  // namespace

StorageBucket::StorageBucket(SupabaseHttp* http, QString bucket) : _http(http), _bucket(std::move(bucket)) {}

QString StorageBucket::encodedObjectPath(const QString& path) {
    if (path.isEmpty()) {
        throw invalidPath();
    }
    QStringList encoded;
    // Splitting keeps empty parts, so "/a", "a//b" and "a/" are all refused below.
    for (const auto& segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1StringView(".") || segment == QLatin1StringView("..")) {
            throw invalidPath();
        }
        for (const QChar c : segment) {
            if (c.category() == QChar::Other_Control) {
                throw invalidPath();
            }
        }
        // Encoding comes after the checks and covers '%' too: "my file.txt" becomes
        // "my%20file.txt", and a segment written "%2e%2e" becomes "%252e%252e", a literal name
        // rather than a parent folder.
        encoded.append(encodedSegment(segment));
    }
    return encoded.join(QLatin1Char('/'));
}

// Copies the bucket into the coroutine's parameters, so a temporary StorageBucket may be gone
// before the upload ends. remove() and createSignedUrl() do the same.
QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray bytes, QString contentType, QString cacheControl,
                                           bool upsert) const {
    return runUpload(*this, std::move(path), std::move(bytes), std::move(contentType), std::move(cacheControl), upsert);
}

QCoro::Task<QJsonArray> StorageBucket::remove(QStringList paths) const {
    return runRemove(*this, std::move(paths));
}

QCoro::Task<QUrl> StorageBucket::createSignedUrl(QString path, qint64 expiresInSeconds) const {
    return runCreateSignedUrl(*this, std::move(path), expiresInSeconds);
}

QCoro::Task<QString> StorageBucket::runUpload(StorageBucket bucket, QString path, QByteArray bytes,
                                              QString contentType, QString cacheControl, bool upsert) {
    HttpCall call;
    call.method = "POST";
    // A bad path throws here, before anything is sent, and surfaces when the task is awaited.
    call.url = bucket._http->endpoint(QStringLiteral("/storage/v1/object/") + encodedSegment(bucket._bucket) +
                                      QLatin1Char('/') + encodedObjectPath(path));
    call.addHeader("Content-Type", contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                                  : contentType.toUtf8());
    // The text goes into the header as given: "3600" becomes "max-age=3600".
    call.addHeader("cache-control", "max-age=" + cacheControl.toUtf8());
    call.addHeader("x-upsert", upsert ? QByteArray("true") : QByteArray("false"));
    call.body = std::move(bytes);
    const auto answer = co_await bucket._http->send(std::move(call));
    if (!answer.isSuccess()) {
        throw SupabaseHttp::errorFrom(answer);
    }
    const auto key = SupabaseHttp::parseJson(answer.body).toObject().value(QLatin1StringView("Key"));
    // Without a "Key" string in the answer the key is put together from the unencoded names, for
    // example "avatars/a b.png".
    co_return key.isString() ? key.toString() : bucket._bucket + QLatin1Char('/') + path;
}

QCoro::Task<QJsonArray> StorageBucket::runRemove(StorageBucket bucket, QStringList paths) {
    // Called only for its exception; the encoded result is dropped because the JSON body carries
    // the paths as written. All paths are checked first, so one bad path stops the request before
    // any object is removed.
    for (const auto& path : paths) {
        encodedObjectPath(path);  // refuses paths that could leave the bucket
    }
    HttpCall call;
    call.method = "DELETE";
    call.url = bucket._http->endpoint(QStringLiteral("/storage/v1/object/") + encodedSegment(bucket._bucket));
    call.body = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}})
                    .toJson(QJsonDocument::Compact);
    const auto answer = co_await bucket._http->send(std::move(call));
    if (!answer.isSuccess()) {
        throw SupabaseHttp::errorFrom(answer);
    }
    const auto data = SupabaseHttp::parseJson(answer.body);
    // Null passes this check, and toArray() then turns it into an empty array: nothing was
    // removed.
    if (!data.isArray() && !data.isNull()) {
        throw SupabaseException(SupabaseException::Kind::badResponse,
                                QStringLiteral("The server sent an answer of an unexpected shape."));
    }
    co_return data.toArray();
}

QCoro::Task<QUrl> StorageBucket::runCreateSignedUrl(StorageBucket bucket, QString path, qint64 expiresInSeconds) {
    HttpCall call;
    call.method = "POST";
    call.url = bucket._http->endpoint(QStringLiteral("/storage/v1/object/sign/") + encodedSegment(bucket._bucket) +
                                      QLatin1Char('/') + encodedObjectPath(path));
    call.body = QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), expiresInSeconds}}).toJson(QJsonDocument::Compact);
    const auto answer = co_await bucket._http->send(std::move(call));
    if (!answer.isSuccess()) {
        throw SupabaseHttp::errorFrom(answer);
    }
    const auto signedPath = SupabaseHttp::parseJson(answer.body).toObject().value(QLatin1StringView("signedURL"));
    const auto token = signedUrlToken(signedPath.toString(), bucket._bucket, path);
    // A missing "signedURL" reads as an empty string, which lacks the expected prefix and so gives
    // no token.
    if (!signedPath.isString() || !token) {
        throw SupabaseException(SupabaseException::Kind::badResponse,
                                QStringLiteral("The server sent an answer of an unexpected shape."));
    }
    // The answer names the object as written; the URL carries each segment encoded once.
    QUrl url = bucket._http->endpoint(QStringLiteral("/storage/v1/object/sign/") + encodedSegment(bucket._bucket) +
                                      QLatin1Char('/') + encodedObjectPath(path));
    // Only the token is taken from the answer; host and path come from the client's endpoint and
    // the checked path, so the answer cannot point the URL elsewhere.
    url.setQuery(QStringLiteral("token=") + *token, QUrl::StrictMode);
    if (!url.isValid()) {
        throw SupabaseException(SupabaseException::Kind::badResponse,
                                QStringLiteral("The server sent an answer of an unexpected shape."));
    }
    co_return url;
}

}  // namespace kivelo
