/*
 * Talks to the media worker over HTTP, uploading files in parts and fetching signed URLs. An
 * upload runs start, then the parts one after another, then complete; a failure after a successful
 * start leads to an abort. The public operations forward to static coroutines that own a copy of
 * the service, so they do not depend on the caller's object staying alive. Their requests all pass
 * through exchange, over one shared network manager. Each step fetches the bearer token again, so
 * a long upload is not tied to the token it began with.
 */
#include "data/service/r2_storage_service.h"

#include "data/service/mime_type_lookup.h"
#include "foundation/constants.h"
#include "foundation/core/exception.h"
#include "foundation/core/record_format_exception.h"
#include "reactive/clock.h"
#include "reactive/delay.h"
#include "supabase/supabase_client.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>

namespace kivelo {

namespace {

// Keys, URLs and tokens never reach this log: a key names the household and its files, a signed
// URL grants access. Errors are logged by status and the worker's error code.
Q_LOGGING_CATEGORY(lcR2, "kivelo.data.R2StorageService")

const QString kDefaultBucketName = QStringLiteral("albums");

// The category covers the codes 0 to 31 and 127 to 159, so line breaks and tabs are found. Empty
// text gives false, which is why callers that need a value test for emptiness separately.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Escapes the key one segment at a time so that its slashes stay path separators: "a b/c.jpg"
// becomes "a%20b/c.jpg". Escaping the whole key at once would turn the slash into "%2F".
QString encodedKey(const QString& key) {
    if (key.isEmpty() || hasControlCharacter(key)) {
        throw Exception(QStringLiteral("Invalid object key"));
    }
    QStringList segments;
    // split keeps empty segments, so a leading, trailing or doubled slash is refused: "a//b" gives
    // "a", "" and "b". The dot segments are refused because URL normalisation may resolve them,
    // and the request would then name a different key.
    for (const QString& segment : key.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            throw Exception(QStringLiteral("Invalid object key"));
        }
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    }
    return segments.join(QLatin1Char('/'));
}

// An absent bucket passes, and the requests then leave the field out. A bucket that is present
// must have text.
void checkBucket(const std::optional<QString>& bucket) {
    if (bucket && (bucket->isEmpty() || hasControlCharacter(*bucket))) {
        throw Exception(QStringLiteral("Invalid bucket"));
    }
}

bool mentionsGatewayStatus(const QString& text) {
    return text.contains(QLatin1String("502")) || text.contains(QLatin1String("503")) ||
           text.contains(QLatin1String("504"));
}

// Divides by 1024 twice and keeps one decimal, so 1572864 bytes reads "1.5".
QString mebibytes(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1); }

// What an error answer says about itself, without echoing keys or URLs.
QString describe(int status, const QByteArray& body) {
    // A body that is not a JSON object parses to an empty one, so a gateway's HTML page is
    // described by its size, as in "status 502, 150 bytes". When both fields are texts, "code"
    // wins over "error".
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    const QString code = json.value(QStringLiteral("code")).toString(json.value(QStringLiteral("error")).toString());
    return code.isEmpty() ? QStringLiteral("status %1, %2 bytes").arg(status).arg(body.size())
                          : QStringLiteral("status %1, %2").arg(status).arg(code);
}

} // namespace

// The named form of the tuple that exchange returns. Status 0 means that no HTTP answer arrived,
// and networkError is filled only for a finished request with that status; a 404 is an ordinary
// answer with a body.
struct R2StorageService::Answer {
    int status = 0;
    QByteArray body;
    bool timedOut = false;
    QString networkError;
};

namespace {

// Sends one request and waits for its answer, at most `timeout` (negative: as long as it takes).
// A request that runs out of time is left running; its late answer is dropped.
QCoro::Task<std::tuple<int, QByteArray, bool, QString>> exchange(QNetworkRequest request, QByteArray method,
                                                                 QByteArray body, std::chrono::milliseconds timeout) {
    // Redirects are not followed, so a 3xx comes back as a plain status, which the callers handle
    // as a failure, and the Authorization header is not sent on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = R2StorageService::network()->sendCustomRequest(request, method, body);
    // A reply that has already finished will not emit its signal again, so it is not waited for.
    const bool finished = reply->isFinished() || co_await qCoro(reply).waitForFinished(timeout);
    if (!finished) {
        // The reply outlives this coroutine, so it is set to delete itself once it ends; without
        // this, each timeout would leave a reply object behind. As the request keeps running, the
        // worker may still receive a part that is being sent again.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        co_return std::make_tuple(0, QByteArray(), true, QString());
    }
    // The attribute is missing when no HTTP answer came, and toInt turns that into 0. The error
    // text is taken only in that case, since for an HTTP error status Qt writes the request's URL
    // into it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const QString error = status == 0 ? reply->errorString() : QString();
    // Deleted later, not at once, because the coroutine may have been resumed from inside the
    // reply's own finished signal.
    reply->deleteLater();
    co_return std::make_tuple(status, answer, false, error);
}

QNetworkRequest jsonRequest(const QUrl& url, const QString& token) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    return request;
}

} // namespace

R2StorageService::R2StorageService(SupabaseClient* client) : _client(client) {}

// The application object owns the manager, and the QPointer turns null when it is destroyed, so a
// later application object gets a new manager and not a dangling pointer. The first call decides
// which thread the manager lives in, and Qt requires a parent and child to share a thread.
QNetworkAccessManager* R2StorageService::network() {
    static QPointer<QNetworkAccessManager> shared;
    if (shared.isNull()) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return shared.data();
}

// Gives the injected client, or else the shared instance. Having neither is reported with the same
// text as having no session.
SupabaseClient* R2StorageService::client() const {
    SupabaseClient* client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) {
        throw Exception(QStringLiteral("Not authenticated"));
    }
    return client;
}

// The base is asked for on each call, so a changed base applies from the next request on. The two
// texts are joined as they stand, so path must bring its own leading slash. Strict mode gives an
// invalid URL for malformed text where tolerant mode would try to repair it.
QUrl R2StorageService::endpoint(const QString& path) const {
    const QString base = _baseUrl ? _baseUrl() : Constants::instance().r2WorkerUrl();
    return QUrl::fromEncoded((base + path).toUtf8(), QUrl::StrictMode);
}

// Works on its arguments alone and throws on a bad bucket or key before any request exists. Key "a
// b.jpg" with bucket "x&y" ends in "/a%20b.jpg?bucket=x%26y"; without the escape, the "&" would
// begin a second parameter.
QUrl R2StorageService::signedUrlRequestUrl(const QString& baseUrl, const QString& key,
                                           const std::optional<QString>& bucket) {
    checkBucket(bucket);
    QUrl url = QUrl::fromEncoded((baseUrl + QStringLiteral("/api/signed-url/") + encodedKey(key)).toUtf8(),
                                 QUrl::StrictMode);
    if (bucket) {
        url.setQuery(QStringLiteral("bucket=") + QString::fromLatin1(QUrl::toPercentEncoding(*bucket)),
                     QUrl::StrictMode);
    }
    return url;
}

// The session is checked first, so a signed-out user fails without a token being asked for. An
// empty token is refused as well, so no request leaves with a blank bearer value.
QCoro::Task<QString> R2StorageService::bearer(R2StorageService self) {
    SupabaseClient* client = self.client();
    if (!client->auth().currentSession()) {
        throw Exception(QStringLiteral("Not authenticated"));
    }
    const QString token = co_await client->auth().accessToken();
    if (token.isEmpty()) {
        throw Exception(QStringLiteral("Not authenticated"));
    }
    co_return token;
}

// The negative timeout means that it waits as long as the request takes. HTTP and network failures
// do not throw here, so each caller has to check status, including 0.
QCoro::Task<R2StorageService::Answer> R2StorageService::postJson(R2StorageService self, QString path, QJsonObject body,
                                                                 QString token) {
    const auto [status, answer, timedOut, error] =
        co_await exchange(jsonRequest(self.endpoint(path), token), "POST",
                          QJsonDocument(body).toJson(QJsonDocument::Compact), std::chrono::milliseconds(-1));
    co_return Answer{status, answer, timedOut, error};
}

// --- upload ---------------------------------------------------------------------------------

QCoro::Task<QString> R2StorageService::uploadToR2Multipart(QString albumId, QString filePath, QString fileName,
                                                           QString groupId, std::optional<QString> bucket,
                                                           std::function<void(double)> onProgress) {
    return runUpload(*this, std::move(albumId), std::move(filePath), std::move(fileName), std::move(groupId),
                     std::move(bucket), std::move(onProgress));
}

// Gathers one part at a time in memory and sends it before reading on. onProgress runs after each
// accepted part, not at the start, and an exception it throws aborts the upload like any other
// failure. An empty file sends no part, makes no progress call and goes straight to complete with
// an empty list.
QCoro::Task<QString> R2StorageService::runUpload(R2StorageService self, QString albumId, QString filePath,
                                                 QString fileName, QString groupId, std::optional<QString> bucket,
                                                 std::function<void(double)> onProgress) {
    // Measured once; the announced size, the part count and the progress all rest on this value. A
    // missing file gives 0 here and is noticed only when it is opened, after the start, so that
    // case passes through the abort.
    const qint64 size = QFileInfo(filePath).size();
    const QString contentType = MimeTypeLookup::forPath(filePath).value_or(QStringLiteral("application/octet-stream"));
    const bool isVideo = contentType.startsWith(QStringLiteral("video/"));
    qCInfo(lcR2).noquote() << "Starting multipart upload (" + mebibytes(size) + "MB) to bucket:"
                           << bucket.value_or(kDefaultBucketName);

    // A failed start leaves nothing to abort: its error goes straight to the caller.
    const MultipartUploadSession session =
        co_await runStart(self, bucket, contentType, size, fileName, groupId, albumId, isVideo);

    // C++ does not allow co_await inside a catch handler. The exception is therefore stored, and
    // the abort is awaited after the block before the error is thrown again.
    std::exception_ptr failure;
    try {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Exception(QStringLiteral("Cannot read the file to upload"));
        }
        // Rounds up, and serves only the log: 25 bytes in parts of 10 give (25 + 9) / 10 = 3.
        const qint64 expectedParts = (size + session.partSize - 1) / session.partSize;
        QList<UploadPart> parts;
        QByteArray buffer;
        qint64 sent = 0;
        bool atEnd = false;
        // With a size of 25, a partSize of 10 and a chunk size of 4, reads of 4, 4 and 2 bytes
        // fill part 1, and the same again fills part 2. Reads of 4 and 1 then make part 3, because
        // 20 + 5 reaches the size. One more read comes back empty and ends the loop.
        while (!atEnd) {
            // Never read past the current part, so every part but the last is exactly partSize.
            const qint64 want = std::min(self._chunkSize, session.partSize - qint64(buffer.size()));
            const QByteArray chunk = file.read(want);
            // An empty chunk means either the end of the file or a failed read, and only
            // file.error() tells them apart. Without that check, a read error would lead to
            // completing a truncated object.
            if (chunk.isEmpty()) {
                if (file.error() != QFileDevice::NoError) {
                    throw Exception(QStringLiteral("Cannot read the file to upload"));
                }
                atEnd = true;
            }
            buffer += chunk;
            // The comparison with size sends the last part as soon as its final byte is read.
            // atEnd covers a file that became shorter after it was measured: whatever the buffer
            // still holds goes out as the last part.
            const bool full = buffer.size() >= session.partSize || sent + buffer.size() >= size;
            if (!buffer.isEmpty() && (full || atEnd)) {
                const int number = int(parts.size()) + 1;
                qCInfo(lcR2).noquote() << QStringLiteral("Uploading part %1/%2 (%3MB)")
                                              .arg(number)
                                              .arg(expectedParts)
                                              .arg(mebibytes(buffer.size()));
                // Awaited before the next read, so the parts are uploaded one at a time and the
                // list grows in the order they were sent. Complete later passes this list back to
                // the worker.
                parts.append(co_await runPart(self, bucket, buffer, session.key, number, session.uploadId));
                sent += buffer.size();
                buffer.clear();
                if (onProgress && size > 0) {
                    // The cap matters when the file has grown since it was measured and sent
                    // exceeds size.
                    onProgress(std::min(1.0, double(sent) / double(size)));
                }
            }
        }
        qCInfo(lcR2) << "Completing multipart upload with" << parts.size() << "parts";
        co_await runComplete(self, bucket, session.key, parts, session.uploadId);
        qCInfo(lcR2) << "Multipart upload completed successfully";
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return session.key;
    }
    qCCritical(lcR2).noquote() << "Multipart upload failed, aborting:" << Exception::textOf(failure);
    // The abort logs its own failures; only a missing session ("Not authenticated") reaches the
    // caller, in place of the upload's error.
    co_await runAbort(self, bucket, session.key, session.uploadId);
    std::rethrow_exception(failure);
}

QCoro::Task<MultipartUploadSession> R2StorageService::startMultipartUpload(std::optional<QString> bucket,
                                                                           QString contentType, qint64 expectedSize,
                                                                           QString fileName, QString groupId,
                                                                           QString albumId, bool isVideo) {
    return runStart(*this, std::move(bucket), std::move(contentType), expectedSize, std::move(fileName),
                    std::move(groupId), std::move(albumId), isVideo);
}

// The bucket is checked before the token is fetched, so a bad one fails without touching the
// session. The start request is not retried.
QCoro::Task<MultipartUploadSession> R2StorageService::runStart(R2StorageService self, std::optional<QString> bucket,
                                                               QString contentType, qint64 expectedSize,
                                                               QString fileName, QString groupId, QString albumId,
                                                               bool isVideo) {
    checkBucket(bucket);
    const QString token = co_await bearer(self);
    QJsonObject body{{QStringLiteral("filename"), fileName},
                     {QStringLiteral("contentType"), contentType},
                     {QStringLiteral("expectedSize"), expectedSize},
                     {QStringLiteral("groupId"), groupId},
                     {QStringLiteral("albumId"), albumId},
                     {QStringLiteral("isVideo"), isVideo},
                     {QStringLiteral("isThumbnail"), false}};
    if (bucket) {
        body.insert(QStringLiteral("bucket"), *bucket);
    }
    const Answer answer = co_await postJson(self, QStringLiteral("/api/upload/multipart/start"), body, token);
    // A network failure has status 0 and ends here too. The details go to the log, while the
    // caller gets a fixed text.
    if (answer.status != 200) {
        qCCritical(lcR2).noquote() << "Failed to start multipart upload:" << describe(answer.status, answer.body)
                                   << answer.networkError;
        throw Exception(QStringLiteral("Failed to start multipart upload"));
    }
    const QJsonDocument json = QJsonDocument::fromJson(answer.body);
    // A 200 whose body is no object is reported as a format error, like a missing field in the
    // session, and not as a failed start.
    if (!json.isObject()) {
        throw RecordFormatException(QString(), QStringLiteral("expected a JSON object (reading MultipartUploadSession)"));
    }
    co_return MultipartUploadSession::fromJson(json.object());
}

QCoro::Task<UploadPart> R2StorageService::uploadPart(std::optional<QString> bucket, QByteArray bytes, QString key,
                                                     int partNumber, QString uploadId) {
    return runPart(*this, std::move(bucket), std::move(bytes), std::move(key), partNumber, std::move(uploadId));
}

// Sends one part in up to kMaxPartAttempts tries, all with the token fetched before the loop. A
// try ends in one of three ways: the part is returned, an exception is thrown, or the loop waits
// and goes round again. A 200 with an unreadable body throws straight out of the loop and is not
// tried again.
QCoro::Task<UploadPart> R2StorageService::runPart(R2StorageService self, std::optional<QString> bucket,
                                                  QByteArray bytes, QString key, int partNumber, QString uploadId) {
    checkBucket(bucket);
    // Key and upload id travel as raw headers here, without percent-escaping, so a line break in
    // either would end the header early. That is why control characters are refused before a
    // request is built.
    if (key.isEmpty() || hasControlCharacter(key) || hasControlCharacter(uploadId)) {
        throw Exception(QStringLiteral("Invalid object key"));
    }
    const QString token = co_await bearer(self);
    for (int attempt = 1;; ++attempt) {
        QNetworkRequest request(self.endpoint(QStringLiteral("/api/upload/multipart/part")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("x-upload-id", uploadId.toUtf8());
        request.setRawHeader("x-part-number", QByteArray::number(partNumber));
        request.setRawHeader("x-object-key", key.toUtf8());
        request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
        if (bucket) {
            request.setRawHeader("x-bucket-type", bucket->toUtf8());
        }
        const auto [status, body, timedOut, networkError] = co_await exchange(request, "PUT", bytes, self._partTimeout);

        // A gateway failure or silence is worth another try, and so is any failure whose text names
        // a gateway status ("... 503 ..." from a proxy that answered with another status).
        std::optional<Exception> failure;
        // The branches below either leave the function or fill failure, which is what makes the
        // later dereferences valid.
        bool retryable = false;
        if (timedOut) {
            qCCritical(lcR2).noquote()
                << QStringLiteral("Part upload timed out (attempt %1/%2)").arg(attempt).arg(kMaxPartAttempts);
            failure.emplace(QStringLiteral("Part upload timed out"));
            retryable = true;
        } else if (status == 200) {
            const QJsonDocument json = QJsonDocument::fromJson(body);
            if (!json.isObject()) {
                throw RecordFormatException(QString(), QStringLiteral("expected a JSON object (reading UploadPart)"));
            }
            const UploadPart part = UploadPart::fromJson(json.object());
            qCInfo(lcR2) << "Part" << part.partNumber << "uploaded successfully";
            co_return part;
        } else if (status == 502 || status == 503 || status == 504) {
            qCWarning(lcR2).noquote() << QStringLiteral("Retryable error %1 on attempt %2/%3")
                                             .arg(status)
                                             .arg(attempt)
                                             .arg(kMaxPartAttempts);
            // The text can name the full number of attempts because this failure is retryable: it
            // is thrown only once the last attempt is used up.
            failure.emplace(QStringLiteral("Part upload failed after %1 attempts").arg(kMaxPartAttempts));
            retryable = true;
        } else if (status == 0) {
            failure.emplace(QStringLiteral("Part upload failed: ") + networkError);
        } else {
            // The body becomes part of the message because the search for a gateway status reads
            // the message. The log uses describe instead, which leaves out the body's full text.
            failure.emplace(QStringLiteral("Part upload failed with status %1: %2")
                                .arg(status)
                                .arg(QString::fromUtf8(body)));
        }
        // A 500 whose body says "upstream returned 503" becomes retryable here, while a 403 with a
        // plain "denied" stays final.
        if (!retryable && mentionsGatewayStatus(failure->message())) {
            retryable = true;
            // On the last attempt the warning is skipped, since the error logged just below
            // already reports it.
            if (attempt < kMaxPartAttempts) {
                qCWarning(lcR2).noquote() << QStringLiteral("Error on attempt %1/%2: %3")
                                                 .arg(attempt)
                                                 .arg(kMaxPartAttempts)
                                                 .arg(status == 0 ? failure->message() : describe(status, body));
            }
        }
        // A failure that is not retryable ends the upload of the part even on the first attempt.
        if (!retryable || attempt >= kMaxPartAttempts) {
            qCCritical(lcR2).noquote() << QStringLiteral("Part upload failed on attempt %1/%2: %3")
                                              .arg(attempt)
                                              .arg(kMaxPartAttempts)
                                              .arg(timedOut || status == 0 ? failure->message()
                                                                           : describe(status, body));
            throw *failure;
        }
        // Attempt 1 takes entry 0. The last attempt has thrown before this line, so kRetryWaits
        // needs at least kMaxPartAttempts - 1 entries.
        const auto wait = kRetryWaits[attempt - 1];
        qCInfo(lcR2).noquote() << QStringLiteral("Retrying part upload after %1 seconds...").arg(wait.count());
        // The wait runs on the injected clock when there is one. The token is created here and not
        // kept, so nothing outside can cut the wait short.
        co_await delay(wait, CancelToken(), self._clock != nullptr ? *self._clock : Clock::system());
    }
}

QCoro::Task<QJsonObject> R2StorageService::completeMultipartUpload(std::optional<QString> bucket, QString key,
                                                                   QList<UploadPart> parts, QString uploadId) {
    return runComplete(*this, std::move(bucket), std::move(key), std::move(parts), std::move(uploadId));
}

// Sends the parts in the order of the given list without sorting them; runUpload builds its list
// in sending order.
QCoro::Task<QJsonObject> R2StorageService::runComplete(R2StorageService self, std::optional<QString> bucket,
                                                       QString key, QList<UploadPart> parts, QString uploadId) {
    checkBucket(bucket);
    const QString token = co_await bearer(self);
    QJsonArray list;
    for (const UploadPart& part : parts) {
        list.append(part.toJson().toJsonObject());
    }
    QJsonObject body{{QStringLiteral("uploadId"), uploadId}, {QStringLiteral("key"), key},
                     {QStringLiteral("parts"), list}};
    if (bucket) {
        body.insert(QStringLiteral("bucket"), *bucket);
    }
    const Answer answer = co_await postJson(self, QStringLiteral("/api/upload/multipart/complete"), body, token);
    const QJsonDocument json = QJsonDocument::fromJson(answer.body);
    // A 200 without a JSON object counts as a failure too, and both cases give the caller the same
    // text.
    if (answer.status != 200 || !json.isObject()) {
        qCCritical(lcR2).noquote() << "Failed to complete multipart upload:" << describe(answer.status, answer.body)
                                   << answer.networkError;
        throw Exception(QStringLiteral("Failed to complete multipart upload"));
    }
    co_return json.object();
}

QCoro::Task<> R2StorageService::abortMultipartUpload(std::optional<QString> bucket, QString key, QString uploadId) {
    return runAbort(*this, std::move(bucket), std::move(key), std::move(uploadId));
}

QCoro::Task<> R2StorageService::runAbort(R2StorageService self, std::optional<QString> bucket, QString key,
                                         QString uploadId) {
    // Stands before the try, so an error from the session leaves this coroutine. Standard
    // exceptions from the steps after it are only logged, and so is a bad answer from the worker.
    const QString token = co_await bearer(self);
    try {
        checkBucket(bucket);
        QJsonObject body{{QStringLiteral("uploadId"), uploadId}, {QStringLiteral("key"), key}};
        if (bucket) {
            body.insert(QStringLiteral("bucket"), *bucket);
        }
        const Answer answer = co_await postJson(self, QStringLiteral("/api/upload/multipart/abort"), body, token);
        if (answer.status == 0) {
            qCWarning(lcR2).noquote() << "Error aborting multipart upload:" << answer.networkError;
        } else if (answer.status != 200) {
            qCWarning(lcR2).noquote() << "Failed to abort multipart upload:" << describe(answer.status, answer.body);
        }
    } catch (const std::exception& e) {
        qCWarning(lcR2).noquote() << "Error aborting multipart upload:" << Exception::textOf(e);
    }
}

// --- signed URLs -----------------------------------------------------------------------------

QCoro::Task<QString> R2StorageService::getSignedUrl(QString key, QMap<QString, QString> queryParams,
                                                    std::optional<QString> bucket) {
    return runSignedUrl(*this, std::move(key), std::move(queryParams), std::move(bucket));
}

QCoro::Task<QString> R2StorageService::runSignedUrl(R2StorageService self, QString key,
                                                    QMap<QString, QString> queryParams,
                                                    std::optional<QString> bucket) {
    const QString base = self._baseUrl ? self._baseUrl() : Constants::instance().r2WorkerUrl();
    // Built before the token is fetched, so an invalid key or bucket fails without asking the
    // session for anything.
    const QUrl requestUrl = signedUrlRequestUrl(base, key, bucket);
    const QString token = co_await bearer(self);
    qCInfo(lcR2) << "Getting signed URL";
    const auto [status, body, timedOut, networkError] =
        co_await exchange(jsonRequest(requestUrl, token), "GET", QByteArray(), std::chrono::milliseconds(-1));
    Q_UNUSED(timedOut);
    qCInfo(lcR2) << "Signed URL response status:" << status;
    // A body that is not JSON, or lacks "url", gives a value that is not a string, so the one test
    // below covers a broken answer as well as a wrong status.
    const QJsonValue url = QJsonDocument::fromJson(body).object().value(QStringLiteral("url"));
    if (status != 200 || !url.isString()) {
        qCCritical(lcR2).noquote() << "Failed to get signed URL:" << describe(status, body) << networkError;
        throw Exception(QStringLiteral("Failed to get signed URL"));
    }
    // Without extra parameters the text is returned exactly as received. Parsing and writing it
    // again could change its escapes, on which a signature may depend.
    if (queryParams.isEmpty()) {
        co_return url.toString();
    }
    QUrl signedUrl(url.toString());
    QUrlQuery query(signedUrl);
    for (auto it = queryParams.cbegin(); it != queryParams.cend(); ++it) {
        // Replaces a parameter instead of adding a second one: "w=100&s=1" with w set to 200
        // becomes "s=1&w=200". The map is walked in key order, so the same parameters give the
        // same URL text.
        query.removeAllQueryItems(it.key());
        query.addQueryItem(it.key(), it.value());
    }
    signedUrl.setQuery(query);
    co_return signedUrl.toString(QUrl::FullyEncoded);
}

} // namespace kivelo
