#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace kivelo {

class SupabaseHttp;

// The files of one storage bucket. Object paths are "folder/…/name"; each segment is
// percent-encoded on the way out, and empty, "." and ".." segments are refused so that a stored
// path can never address anything outside the bucket.
class StorageBucket {
public:
    StorageBucket(SupabaseHttp* http, QString bucket);

    // Stores `bytes` at `path`; answers the object's key ("bucket/path").
    // `cacheControl` is the max-age in seconds that the storage serves the object with.
    QCoro::Task<QString> upload(QString path, QByteArray bytes, QString contentType,
                                QString cacheControl = QStringLiteral("3600"), bool upsert = false) const;
    // Removes the objects at `paths` in one request; answers the removed objects.
    QCoro::Task<QJsonArray> remove(QStringList paths) const;
    // A URL that serves the object without further authorisation for `expiresInSeconds`.
    QCoro::Task<QUrl> createSignedUrl(QString path, qint64 expiresInSeconds) const;

    QString bucket() const { return _bucket; }
    // `path` encoded segment by segment; throws SupabaseException for a path that is empty or has
    // an empty, "." or ".." segment or a control character.
    static QString encodedObjectPath(const QString& path);

private:
    static QCoro::Task<QString> runUpload(StorageBucket bucket, QString path, QByteArray bytes, QString contentType,
                                          QString cacheControl, bool upsert);
    static QCoro::Task<QJsonArray> runRemove(StorageBucket bucket, QStringList paths);
    static QCoro::Task<QUrl> runCreateSignedUrl(StorageBucket bucket, QString path, qint64 expiresInSeconds);

    SupabaseHttp* _http;
    QString _bucket;
};

}  // namespace kivelo
