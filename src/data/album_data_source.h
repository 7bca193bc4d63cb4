#pragma once

#include "data/image_data_source.h"
#include "data/preferences_service.h"
#include "data/service/r2_storage_service.h"
#include "foundation/core/timestamp.h"
#include "model/core/album/album.h"
#include "model/core/album/album_media_rows.h"
#include "model/core/album/create_album.h"
#include "reactive/provider.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivelo {

class PostgrestQuery;
class SupabaseClient;

// The top-level albums of a group with the URL of each album's newest picture and the number of
// its own rows (a missing count means none).
struct AlbumListResult {
    QList<Album> albums;
    QHash<QString, QString> thumbnails;
    QHash<QString, int> imageCounts;
};

// Where the next page of an album's rows starts: after the last row the previous page returned
// (hidden rows included), in the list's order of created_at and id, newest first. Rows added or
// removed in between therefore neither shift the next page nor repeat in it.
struct AlbumMediaCursor {
    QString createdAt; // as the backend wrote it
    QString id;

    // The cursor after `row`; none when the row lacks either key.
    static std::optional<AlbumMediaCursor> after(const QJsonObject &row);
};

// One page of an album's rows in the compact form an open album keeps them in.
struct AlbumMediaPage {
    AlbumMediaRows rows;                  // the rows returned, less the hidden ones
    qsizetype returned = 0;               // how many rows the backend returned, hidden ones included
    std::optional<AlbumMediaCursor> next; // after the last row returned (none when it lacks the keys)
};

// One of the group's newest album pictures, for the dashboard.
struct RecentPhoto {
    QString id;                     // the album_images row
    QString imageId;                // the stored image: the key under which its picture is cached
    std::optional<QString> albumId; // none when the row has no album any more
    QString albumName;              // the album's title, or a fixed text without one
    QString imageUrl;               // the thumbnail's URL (or the full-size file's without a thumbnail)
    Timestamp createdAt;

    bool operator==(const RecentPhoto &other) const = default;
};

// The album's only access to the backend and to stored media: albums, the rows that put stored
// pictures and videos into them, their URLs (the media worker's for media kept there, the backend
// bucket's for older media), and uploads. Nothing is cached: every call asks again.
class AlbumDataSource {
public:
    // A file's number (from 1), the number of files and the fraction of that file sent so far.
    using BatchProgress = std::function<void(int current, int total, double fraction)>;

    struct UploadOutcome {
        QStringList imageIds; // one per file that arrived, in upload order
        // The files that did not arrive with the reason (e.g. "Exception: File not found: …").
        QList<QPair<QString, QString>> failures;
    };

    explicit AlbumDataSource(PreferencesService preferences = {},
                             std::shared_ptr<ImageDataSource> images = nullptr,
                             std::shared_ptr<R2StorageService> worker = nullptr, SupabaseClient *client = nullptr);

    // The group's top-level albums (no parent) or the direct children of `parentId`, by sort
    // order, newest first among equals. Fails with "Group not found" without a group.
    QCoro::Task<QList<Album>> fetchAlbums(std::optional<QString> parentId);
    // Never fails: on trouble the albums without thumbnails and counts, or nothing.
    QCoro::Task<AlbumListResult> fetchAlbumsWithThumbnails();
    // Stored image id → thumbnail URL; ids whose URL fails are left out. Never fails.
    QCoro::Task<QHash<QString, QString>> batchGetAlbumThumbnailUrls(QStringList imageIds);
    // The thumbnail's URL, or the full-size file's where there is no thumbnail.
    QCoro::Task<QString> getAlbumThumbnailUrl(QString imageId);
    // The same from the stored image as a page of rows embeds it (`app_images`), without reading
    // its row again; an image that lacks the columns the URL needs is read by its id.
    QCoro::Task<QString> getThumbnailUrlOf(QJsonObject image);
    // The thumbnail URL of the album's newest own row, or none.
    QCoro::Task<std::optional<QString>> getLatestImageUrl(QString albumId);
    // The full-size file's URL (downloads and video playback).
    QCoro::Task<QString> getAlbumImageUrl(QString imageId);
    // The rows of the album and of its direct child albums, newest first, each with
    // `is_from_child_album` and `album_title` added. With `after`, the rows following that cursor
    // (the offset is then not used).
    QCoro::Task<QJsonArray> fetchAlbumImagesWithChildAlbums(QString albumId, std::optional<int> limit = std::nullopt,
                                                            std::optional<int> offset = std::nullopt,
                                                            std::optional<AlbumMediaCursor> after = std::nullopt);
    // The same read as one page (the first `limit` rows, or those after `after`) for the album
    // page: the rows are annotated and made compact on the thread that reads the answer, so a page
    // arriving during a scroll costs the window only its hand-over. Rows whose id is in `hidden`
    // are left out (they still count in `returned` and the cursor).
    QCoro::Task<AlbumMediaPage> fetchAlbumMediaPage(QString albumId, int limit,
                                                    std::optional<AlbumMediaCursor> after = std::nullopt,
                                                    QSet<QString> hidden = {});
    // Stored under `id`, the one the form keeps for every attempt (none: a new one).
    QCoro::Task<Album> createAlbum(CreateAlbum input, QString id = {});
    QCoro::Task<Album> updateAlbum(QString albumId, UpdateAlbum input);
    // Deletes the album's row; the backend deletes its child albums with it and keeps its rows
    // of stored media without an album.
    QCoro::Task<void> deleteAlbum(QString albumId);
    QCoro::Task<void> removeImageFromAlbum(QString rowId);
    QCoro::Task<void> removeImagesFromAlbum(QStringList rowIds);

    // Uploads the files one after another; a file that fails is recorded with its reason and the
    // next one goes on. Fails as a whole only for what lies outside the single files.
    QCoro::Task<UploadOutcome> uploadImagesToAlbum(QString albumId, QStringList filePaths, BatchProgress onProgress);
    // Uploads one file to the media worker, then records it (the stored image's row and its row in
    // the album, in one transaction). When recording fails the stored object is removed again.
    // Answers the new image id. Fails with "Group or User not found", "File not found: <path>",
    // "Cannot read file: <path>" or "Not a picture or video: <path>" before anything is sent.
    QCoro::Task<QString> uploadImageToAlbum(QString albumId, QString filePath, std::function<void(double)> onProgress);

    // The group's six newest album rows that show as a picture, newest first, each with its
    // picture's URL. Rows without a stored picture, videos without a made thumbnail and rows whose
    // URL fails are left out (not replaced by older ones). A failed read of the rows is passed on;
    // without a group nothing is asked.
    QCoro::Task<QList<RecentPhoto>> fetchRecentPhotos();

    // The MIME type by the path's extension (case-insensitive); "application/octet-stream" else.
    static QString mimeTypeOf(const QString &path);
    // The eleven extensions a user may pick for an upload.
    static QStringList uploadExtensions();

private:
    static QCoro::Task<QList<Album>> runFetchAlbums(AlbumDataSource self, std::optional<QString> parentId);
    static QCoro::Task<AlbumListResult> runFetchWithThumbnails(AlbumDataSource self);
    static QCoro::Task<QHash<QString, QString>> runBatchThumbnails(AlbumDataSource self, QStringList imageIds);
    static QCoro::Task<QString> runThumbnailUrl(AlbumDataSource self, QString imageId);
    static QCoro::Task<std::optional<QString>> runLatestImageUrl(AlbumDataSource self, QString albumId);
    static QCoro::Task<QString> runImageUrl(AlbumDataSource self, QString imageId);
    static QCoro::Task<QJsonArray> runFetchImages(AlbumDataSource self, QString albumId, std::optional<int> limit,
                                                  std::optional<int> offset, std::optional<AlbumMediaCursor> after);
    static QCoro::Task<AlbumMediaPage> runFetchMediaPage(AlbumDataSource self, QString albumId, int limit,
                                                         std::optional<AlbumMediaCursor> after, QSet<QString> hidden);
    // The read of the album's rows and its direct child albums' (whose ids it needs first).
    static QCoro::Task<PostgrestQuery> imagesQuery(AlbumDataSource self, QString albumId, std::optional<int> limit,
                                                   std::optional<int> offset, std::optional<AlbumMediaCursor> after);
    static QCoro::Task<Album> runCreate(AlbumDataSource self, CreateAlbum input, QString id);
    static QCoro::Task<Album> runUpdate(AlbumDataSource self, QString albumId, UpdateAlbum input);
    static QCoro::Task<void> runDelete(AlbumDataSource self, QString albumId);
    static QCoro::Task<void> runRemoveImages(AlbumDataSource self, QStringList rowIds);
    static QCoro::Task<UploadOutcome> runUploadMany(AlbumDataSource self, QString albumId, QStringList filePaths,
                                                    BatchProgress onProgress);
    static QCoro::Task<QList<RecentPhoto>> runFetchRecentPhotos(AlbumDataSource self);
    static QCoro::Task<QString> runUploadOne(AlbumDataSource self, QString albumId, QString filePath,
                                             std::function<void(double)> onProgress);
    // The thumbnail choice for one `app_images` row; none when it has neither key nor path.
    static QCoro::Task<std::optional<QString>> thumbnailUrlOf(AlbumDataSource self, QJsonObject image);
    static QCoro::Task<QString> runThumbnailUrlOf(AlbumDataSource self, QJsonObject image);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    std::shared_ptr<ImageDataSource> _images;
    std::shared_ptr<R2StorageService> _worker;
    SupabaseClient *_client;
};

// The data source of the running client over the shared image and media worker clients, kept.
inline const Provider<std::shared_ptr<AlbumDataSource>> albumDataSourceProvider{
    [](Ref &ref) {
        return std::make_shared<AlbumDataSource>(ref.watch(preferencesServiceProvider), ref.watch(imageDataSourceProvider),
                                                 ref.watch(r2StorageServiceProvider), nullptr);
    },
    {.keepAlive = true, .name = QStringLiteral("albumDataSourceProvider")}};

} // namespace kivelo
