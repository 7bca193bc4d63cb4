#pragma once

#include "data/service/multipart_upload_session.h"
#include "data/service/upload_part.h"
#include "reactive/provider.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kivelo {

class Clock;
class SupabaseClient;

// The client of the media worker: multipart uploads of large media (start, parts, complete,
// abort) and signed download URLs. Every request carries the signed-in account's access token;
// without a session each operation fails with "Not authenticated" before anything is sent.
//
// Object keys and bucket names travel percent-encoded; a key with an empty, "." or ".." segment or
// a control character is refused before a request is made. Keys and URLs are never logged.
class R2StorageService {
public:
    static constexpr int kMaxPartAttempts = 3;
    static constexpr std::chrono::seconds kPartTimeout{120};
    // Waits before the second and the third attempt of a part.
    static constexpr std::chrono::seconds kRetryWaits[2] = {std::chrono::seconds(2), std::chrono::seconds(5)};
    // The file is read in chunks of at most this size; a part never crosses the part size.
    static constexpr qint64 kDefaultChunkSize = 1 << 20;

    explicit R2StorageService(SupabaseClient* client = nullptr);

    // Where the worker is: Constants::r2WorkerUrl() of the current flavour unless replaced, read
    // afresh for every request.
    void setBaseUrlSource(std::function<QString()> source) { _baseUrl = std::move(source); }
    // The clock the waits between attempts run on (tests pass a FakeClock).
    void setClock(Clock* clock) { _clock = clock; }
    void setPartTimeout(std::chrono::milliseconds timeout) { _partTimeout = timeout; }
    void setChunkSize(qint64 bytes) { _chunkSize = bytes; }

    // Uploads the file in parts, one after another, and answers the object key once the worker
    // has confirmed the completion. `onProgress` gets the fraction sent after each part. On a
    // failure after the start the worker is asked to drop the upload and the first error is
    // passed on; a failing abort is only logged.
    QCoro::Task<QString> uploadToR2Multipart(QString albumId, QString filePath, QString fileName, QString groupId,
                                             std::optional<QString> bucket = std::nullopt,
                                             std::function<void(double)> onProgress = {});

    QCoro::Task<MultipartUploadSession> startMultipartUpload(std::optional<QString> bucket, QString contentType,
                                                             qint64 expectedSize, QString fileName, QString groupId,
                                                             QString albumId, bool isVideo);
    // Up to three attempts: a 502, 503 or 504 answer, no answer within the part time-out, or a
    // failure whose text contains "502", "503" or "504" is tried again after 2 s, then 5 s; any
    // other failure ends at once.
    QCoro::Task<UploadPart> uploadPart(std::optional<QString> bucket, QByteArray bytes, QString key, int partNumber,
                                       QString uploadId);
    QCoro::Task<QJsonObject> completeMultipartUpload(std::optional<QString> bucket, QString key,
                                                     QList<UploadPart> parts, QString uploadId);
    // Never fails once there is a session: problems are logged.
    QCoro::Task<> abortMultipartUpload(std::optional<QString> bucket, QString key, QString uploadId);

    // A signed download URL of the object; `queryParams` are merged into its query (a given name
    // replaces the same name).
    QCoro::Task<QString> getSignedUrl(QString key, QMap<QString, QString> queryParams = {},
                                      std::optional<QString> bucket = std::nullopt);

    // The signed-URL request URL for a key: the key's segments percent-encoded, the bucket as an
    // encoded query value. Throws Exception("Invalid object key") for a key that could leave its
    // folder or carries control characters, and Exception("Invalid bucket") likewise.
    static QUrl signedUrlRequestUrl(const QString& baseUrl, const QString& key, const std::optional<QString>& bucket);

    // The network manager all media worker requests share; lives as long as the application.
    static QNetworkAccessManager* network();

private:
    struct Answer;
    static QCoro::Task<QString> runUpload(R2StorageService self, QString albumId, QString filePath, QString fileName,
                                          QString groupId, std::optional<QString> bucket,
                                          std::function<void(double)> onProgress);
    static QCoro::Task<MultipartUploadSession> runStart(R2StorageService self, std::optional<QString> bucket,
                                                        QString contentType, qint64 expectedSize, QString fileName,
                                                        QString groupId, QString albumId, bool isVideo);
    static QCoro::Task<UploadPart> runPart(R2StorageService self, std::optional<QString> bucket, QByteArray bytes,
                                           QString key, int partNumber, QString uploadId);
    static QCoro::Task<QJsonObject> runComplete(R2StorageService self, std::optional<QString> bucket, QString key,
                                                QList<UploadPart> parts, QString uploadId);
    static QCoro::Task<> runAbort(R2StorageService self, std::optional<QString> bucket, QString key,
                                  QString uploadId);
    static QCoro::Task<QString> runSignedUrl(R2StorageService self, QString key, QMap<QString, QString> queryParams,
                                             std::optional<QString> bucket);
    // The bearer token; throws "Not authenticated" without a session.
    static QCoro::Task<QString> bearer(R2StorageService self);
    static QCoro::Task<Answer> postJson(R2StorageService self, QString path, QJsonObject body, QString token);
    QUrl endpoint(const QString& path) const;
    SupabaseClient* client() const;

    SupabaseClient* _client;
    std::function<QString()> _baseUrl;
    Clock* _clock = nullptr;
    std::chrono::milliseconds _partTimeout = kPartTimeout;
    qint64 _chunkSize = kDefaultChunkSize;
};

// One media worker client over the process-wide backend client.
inline const Provider<std::shared_ptr<R2StorageService>> r2StorageServiceProvider{
    [](Ref&) { return std::make_shared<R2StorageService>(); }, {.keepAlive = true, .appWide = true}};

}  // namespace kivelo
