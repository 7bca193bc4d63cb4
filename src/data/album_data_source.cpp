/*
 * Reads and writes albums, their links to pictures and the signed URLs that show them, and uploads
 * files into an album. The public methods only forward to run... coroutines, which take the data
 * source and their arguments by value: a coroutine keeps its own copy while it waits, so the
 * caller may drop the object meanwhile. Group and member ids come from the saved preferences at
 * each call. Picture rows live apart from the album_images rows that link them to albums, so most
 * reads embed one in the other and then ask thumbnailUrlOf for a URL.
 */
#include "data/album_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/json_values.h"
#include "data/optional_rpc.h"
#include "data/table_access.h"
#include "data/service/media_file_check.h"
#include "foundation/core/exception.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/app_image.h"
#include "supabase/postgrest_filter.h"
#include "supabase/supabase_client.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QUuid>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcAlbums, "kivelo.data.albums")

const TableAccess kAlbumRows(u"albums"_s);
// The link table between albums and pictures. Its own id is the row id used for paging, hiding and
// removal; it is not the picture's id, which stands in image_id.
const QString kAlbumImages = u"album_images"_s;
const QString kAddMedia = u"add_album_media"_s;

// An absent key, a JSON null and a value of another type all come back as an empty string, so the
// callers need a single isEmpty() check.
QString textOf(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

bool isWorkerImage(const QJsonObject &image) { return textOf(image, u"storage_provider"_s) == AppImage::kR2Provider; }

// A stored image that can stand for its album as a picture: a picture, or a video with a made
// thumbnail (a video's own file is no picture and may be large).
bool showsAsPicture(const QJsonObject &image) {
    // A row without mime_type counts as a picture, because the absent text does not start with
    // "video/". A query whose rows are tested here therefore has to select both mime_type and
    // thumbnail_r2_object_key, or videos are misjudged.
    return !textOf(image, u"mime_type"_s).startsWith(u"video/"_s) ||
           !textOf(image, u"thumbnail_r2_object_key"_s).isEmpty();
}

QList<Album> albumsFrom(const QJsonArray &rows) { return listedRows(rows, &Album::fromJson, "Album"); }

// The group and the creator are inserted after the input's fields and replace equal keys, so the
// saved ids win over whatever the input carries.
QJsonObject createRow(const CreateAlbum &input, const QString &groupId, const QString &userId) {
    QJsonObject row = input.toJson().toJsonObject();
    row.insert(u"group_id"_s, groupId);
    row.insert(u"created_by_user_id"_s, userId);
    return row;
}

QJsonObject updateRow(const UpdateAlbum &input, const QString &userId) {
    QJsonObject row = input.toJson().toJsonObject();
    row.insert(u"updated_by_user_id"_s, userId);
    // An instant in UTC, like every other write: a wall-clock time without offset would be stored
    // shifted by the writer's offset.
    row.insert(u"updated_at"_s, Timestamp::nowUtc().toIso8601());
    return row;
}

// The keys are the parameter names of the server function, which is called with named arguments; a
// key can only be renamed together with the function's parameter.
QJsonObject mediaArguments(const QString &imageId, const QString &groupId, const QString &albumId,
                           const QString &userId, const QString &key, qint64 size, const QString &mimeType,
                           const QString &at) {
    return QJsonObject{{u"_image_id"_s, imageId},   {u"_group_id"_s, groupId}, {u"_album_id"_s, albumId},
                       {u"_member_id"_s, userId},   {u"_object_key"_s, key},   {u"_size"_s, size},
                       {u"_mime_type"_s, mimeType}, {u"_at"_s, at}};
}

// The picture's row for the path without the server function. It must describe the same upload as
// mediaArguments, so both are filled from the same values and a change to one usually needs the
// other.
QJsonObject albumImageRow(const QString &imageId, const QString &groupId, const QString &userId, const QString &key,
                          qint64 size, const QString &mimeType, const QString &at) {
    QJsonObject o;
    o.insert(u"id"_s, imageId);
    o.insert(u"group_id"_s, groupId);
    // The object key is stored twice, here and in r2_object_key. Readers try r2_object_key for
    // worker images and use file_path only when no worker key applies.
    o.insert(u"file_path"_s, key);
    o.insert(u"size"_s, size);
    // Only the part after the last slash is kept: "video/quicktime" gives "quicktime". The full
    // type goes into mime_type below, which is what showsAsPicture reads.
    o.insert(u"type"_s, mimeType.section(u'/', -1));
    o.insert(u"uploaded_at"_s, at);
    o.insert(u"uploaded_by_user_id"_s, userId);
    o.insert(u"created_at"_s, at);
    o.insert(u"updated_at"_s, at);
    o.insert(u"storage_provider"_s, u"cloudflare_r2"_s);
    o.insert(u"r2_object_key"_s, key);
    o.insert(u"mime_type"_s, mimeType);
    return o;
}

QJsonObject albumLinkRow(const QString &imageId, const QString &groupId, const QString &albumId,
                         const QString &userId, const QString &at) {
    QJsonObject o;
    // The link's id is made from the album and picture ids, so it belongs to this pair and needs
    // no separate id to be remembered between attempts.
    o.insert(u"id"_s, linkRowId({albumId, imageId}));
    o.insert(u"album_id"_s, albumId);
    o.insert(u"image_id"_s, imageId);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"display_order"_s, 0);
    o.insert(u"is_favorite"_s, false);
    o.insert(u"added_by_user_id"_s, userId);
    o.insert(u"created_at"_s, at);
    o.insert(u"updated_at"_s, at);
    return o;
}

// The upload's two rows without the server function: the picture's row, then the album's link to
// it. When the link fails the picture's row is deleted again, so the failure leaves no row behind
// and the caller removes the stored object as it does after the function failed. The link's error
// is the one reported, also when that delete fails too (then logged: a row without a file stays).
QCoro::Task<void> addAlbumMediaByRows(SupabaseClient *client, QJsonObject imageRow, QJsonObject linkRow) {
    // Taken out before the inserts, since the clean-up further down needs the id to find the
    // picture's row again.
    const QString imageId = imageRow.value(u"id"_s).toString();
    // The picture's row goes first because the link names it. When this insert fails the error
    // leaves directly, as no link has been tried yet.
    co_await insertOnce(client, u"app_images"_s, imageRow);
    std::exception_ptr failure;
    try {
        co_await insertOnce(client, kAlbumImages, linkRow);
    } catch (const std::exception &) {
        // The error is only kept here: C++ does not allow co_await inside a catch handler, so the
        // awaited delete has to wait until the handler has ended.
        failure = std::current_exception();
    }
    if (failure) {
        try {
            co_await client->from(u"app_images"_s).delete_().eq(u"id"_s, imageId).execute();
        } catch (const std::exception &e) {
            qCWarning(lcAlbums).noquote() << "a picture row without its album link stays:" << imageId
                                          << Exception::textOf(e);
        }
        std::rethrow_exception(failure);
    }
}

// Rows after the cursor in the order (created_at desc, id desc): older, or of the same instant
// with a smaller id. The second half is written as not.or(...) (not the one or not the other),
// which is the same condition for columns that are never null.
PostgrestFilter afterCursor(const AlbumMediaCursor &cursor) {
    // Worked through with the cursor (10:00, "m"): a row of 09:59 passes by the first half
    // whatever its id. A row (10:00, "k") is neither of another instant nor has an id from "m"
    // upwards, so the negation lets it pass. The row (10:00, "m") fails because of gte, which
    // keeps the last row of one page from opening the next.
    return PostgrestFilter::or_(
        {PostgrestFilter::lt(u"created_at"_s, cursor.createdAt),
         PostgrestFilter::not_(PostgrestFilter::or_({PostgrestFilter::neq(u"created_at"_s, cursor.createdAt),
                                                     PostgrestFilter::gte(u"id"_s, cursor.id)}))});
}

} // namespace

// Makes the cursor that continues after this row. Both values are kept as the text the server
// sent, so created_at is compared later without any change from parsing and formatting. A row that
// lacks one of them gives no cursor, since the order needs both.
std::optional<AlbumMediaCursor> AlbumMediaCursor::after(const QJsonObject &row) {
    const QString createdAt = textOf(row, u"created_at"_s);
    const QString id = textOf(row, u"id"_s);
    if (createdAt.isEmpty() || id.isEmpty()) return std::nullopt;
    return AlbumMediaCursor{createdAt, id};
}

// Services passed as null are replaced by ones made over the same client. Copies of the data
// source share these two objects through their shared pointers, while the client pointer is merely
// copied and stays owned elsewhere.
AlbumDataSource::AlbumDataSource(PreferencesService preferences, std::shared_ptr<ImageDataSource> images,
                                 std::shared_ptr<R2StorageService> worker, SupabaseClient *client)
    : _preferences(std::move(preferences)),
      _images(images ? std::move(images) : std::make_shared<ImageDataSource>(PreferencesService{}, client)),
      _worker(worker ? std::move(worker) : std::make_shared<R2StorageService>(client)), _client(client) {}

SupabaseClient *AlbumDataSource::client() const { return dataSourceClient(_client); }

// Judges by the file name alone; the content is checked separately during an upload. Upper case
// does not matter: "IMG.JPG" gives "jpg" and so image/jpeg.
QString AlbumDataSource::mimeTypeOf(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The dot counts only behind the last separator of either kind. In "trip.2/scan" the dot is at
    // 4 and the slash at 6, so there is no extension and the type becomes
    // application/octet-stream, which runUploadOne refuses.
    const QString extension = dot > slash ? path.mid(dot + 1).toLower() : QString();
    static const QHash<QString, QString> types{
        {u"jpg"_s, u"image/jpeg"_s},      {u"jpeg"_s, u"image/jpeg"_s},     {u"png"_s, u"image/png"_s},
        {u"gif"_s, u"image/gif"_s},       {u"webp"_s, u"image/webp"_s},     {u"heic"_s, u"image/heic"_s},
        {u"mp4"_s, u"video/mp4"_s},       {u"mov"_s, u"video/quicktime"_s}, {u"avi"_s, u"video/x-msvideo"_s},
        {u"mkv"_s, u"video/x-matroska"_s}, {u"webm"_s, u"video/webm"_s}};
    return types.value(extension, u"application/octet-stream"_s);
}

// These are the same extensions as the keys in mimeTypeOf. An extension added only here could be
// offered, but its file would then be refused by runUploadOne as neither picture nor video.
QStringList AlbumDataSource::uploadExtensions() {
    return {u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s, u"heic"_s,
            u"mp4"_s, u"mov"_s,  u"avi"_s, u"mkv"_s, u"webm"_s};
}

// --- URLs -----------------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> AlbumDataSource::thumbnailUrlOf(AlbumDataSource self, QJsonObject image) {
    // The three possible locations are tried in order: the made thumbnail, the full object, then
    // file_path. The first one that applies decides; if signing it fails, the error is thrown and
    // no later location is tried.
    const QString thumbnailKey = textOf(image, u"thumbnail_r2_object_key"_s);
    const QString key = textOf(image, u"r2_object_key"_s);
    const QString path = textOf(image, u"file_path"_s);
    if (isWorkerImage(image) && !thumbnailKey.isEmpty()) {
        co_return co_await self._worker->getSignedUrl(thumbnailKey);
    }
    if (isWorkerImage(image) && !key.isEmpty()) {
        co_return co_await self._worker->getSignedUrl(key);
    }
    // Reached by images of other providers, and also by a worker image that has neither of the two
    // keys.
    if (!path.isEmpty()) {
        co_return co_await self._images->getSignedUrl(path);
    }
    // No location at all is not an error here. The single-picture methods turn it into an
    // exception, the list methods leave the picture out.
    co_return std::nullopt;
}

QCoro::Task<QHash<QString, QString>> AlbumDataSource::batchGetAlbumThumbnailUrls(QStringList imageIds) {
    return runBatchThumbnails(*this, std::move(imageIds));
}

// Resolves many pictures with one row query and then one signing after another. Failures do not
// reach the caller: a failed query gives an empty map, a failed signing leaves out that one id.
// Callers must treat a missing key as "no URL".
QCoro::Task<QHash<QString, QString>> AlbumDataSource::runBatchThumbnails(AlbumDataSource self,
                                                                        QStringList imageIds) {
    QHash<QString, QString> urls;
    if (imageIds.isEmpty()) co_return urls;
    QJsonArray rows;
    try {
        rows = co_await self.client()
                   ->from(kAppImagesTable)
                   .select(u"id, file_path, thumbnail_r2_object_key, storage_provider, r2_object_key"_s)
                   .inList(u"id"_s, imageIds)
                   .rows();
    } catch (const std::exception &e) {
        qCWarning(lcAlbums).noquote() << "Thumbnail rows failed:" << Exception::textOf(e);
        co_return urls;
    }
    for (const QJsonValue &value : rows) {
        const QJsonObject image = value.toObject();
        std::optional<QString> url;
        try {
            url = co_await thumbnailUrlOf(self, image);
        } catch (const std::exception &e) {
            qCWarning(lcAlbums).noquote() << "Thumbnail URL failed:" << Exception::textOf(e);
        }
        // The map is keyed by the picture's id and not by position, because the answer's rows need
        // not follow the order of imageIds and ids without a row are simply absent.
        if (url) urls.insert(textOf(image, u"id"_s), *url);
    }
    co_return urls;
}

QCoro::Task<QString> AlbumDataSource::getAlbumThumbnailUrl(QString imageId) {
    return runThumbnailUrl(*this, std::move(imageId));
}

// The strict counterpart of the batch: a missing row, a row without a location and a failed
// request are all thrown, so a returned string comes from a signing that succeeded.
QCoro::Task<QString> AlbumDataSource::runThumbnailUrl(AlbumDataSource self, QString imageId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kAppImagesTable)
                                .select(u"file_path, thumbnail_r2_object_key, storage_provider, r2_object_key"_s)
                                .eq(u"id"_s, imageId)
                                .limit(1)
                                .rows();
    if (rows.isEmpty()) throw Exception(u"Image not found"_s);
    const std::optional<QString> url = co_await thumbnailUrlOf(self, rows.first().toObject());
    if (!url) throw Exception(u"No valid file path found"_s);
    co_return *url;
}

QCoro::Task<QString> AlbumDataSource::getThumbnailUrlOf(QJsonObject image) {
    return runThumbnailUrlOf(*this, std::move(image));
}

QCoro::Task<QString> AlbumDataSource::runThumbnailUrlOf(AlbumDataSource self, QJsonObject image) {
    // Tests that the keys are present, not that they have values. A column that was selected but
    // is null still counts, as thumbnailUrlOf handles it; a column that was not selected would
    // look the same as an empty one and could pick the wrong location, so such a row is read again
    // by its id.
    const bool whole = image.contains(u"storage_provider"_s) && image.contains(u"file_path"_s) &&
                       image.contains(u"r2_object_key"_s) && image.contains(u"thumbnail_r2_object_key"_s);
    if (!whole) co_return co_await runThumbnailUrl(self, textOf(image, u"id"_s));
    const std::optional<QString> url = co_await thumbnailUrlOf(self, image);
    if (!url) throw Exception(u"No valid file path found"_s);
    co_return *url;
}

QCoro::Task<std::optional<QString>> AlbumDataSource::getLatestImageUrl(QString albumId) {
    return runLatestImageUrl(*this, std::move(albumId));
}

QCoro::Task<std::optional<QString>> AlbumDataSource::runLatestImageUrl(AlbumDataSource self, QString albumId) {
    // The newest row that shows as a picture, among the newest few.
    const QJsonArray rows = co_await self.client()
                                ->from(kAlbumImages)
                                .select(u"app_images(id, file_path, storage_provider, mime_type, "
                                        "thumbnail_r2_object_key)"_s)
                                .eq(u"album_id"_s, albumId)
                                .order(u"created_at"_s, SortOrder::descending)
                                .order(u"id"_s, SortOrder::descending)
                                .limit(10)
                                .rows();
    QString imageId;
    // Rows come newest first, so the first match is the newest. If the newest is a video without a
    // thumbnail and the next is a picture, the picture's id is taken. When none of the ten rows
    // qualifies the album has no URL, even if an older picture exists.
    for (const QJsonValue &row : rows) {
        const QJsonObject image = row.toObject().value(kAppImagesTable).toObject();
        if (!textOf(image, u"id"_s).isEmpty() && showsAsPicture(image)) {
            imageId = textOf(image, u"id"_s);
            break;
        }
    }
    if (imageId.isEmpty()) co_return std::nullopt;
    // Only the id is carried on. The query above does not select r2_object_key, so the location
    // has to be read from the picture's full row.
    co_return co_await runThumbnailUrl(self, imageId);
}

QCoro::Task<QString> AlbumDataSource::getAlbumImageUrl(QString imageId) {
    return runImageUrl(*this, std::move(imageId));
}

// Gives the URL of the picture or video itself and does not look at the thumbnail key, so for a
// video the result points at the video file.
QCoro::Task<QString> AlbumDataSource::runImageUrl(AlbumDataSource self, QString imageId) {
    const QJsonArray rows = co_await self.client()
                                ->from(kAppImagesTable)
                                .select(u"file_path, storage_provider, r2_object_key"_s)
                                .eq(u"id"_s, imageId)
                                .limit(1)
                                .rows();
    if (rows.isEmpty()) throw Exception(u"Image not found"_s);
    const QJsonObject image = rows.first().toObject();
    const QString key = textOf(image, u"r2_object_key"_s);
    const QString path = textOf(image, u"file_path"_s);
    if (isWorkerImage(image) && !key.isEmpty()) co_return co_await self._worker->getSignedUrl(key);
    if (!path.isEmpty()) co_return co_await self._images->getSignedUrl(path);
    throw Exception(u"No valid file path found"_s);
}

// --- albums ---------------------------------------------------------------------------------------

QCoro::Task<QList<Album>> AlbumDataSource::fetchAlbums(std::optional<QString> parentId) {
    return runFetchAlbums(*this, std::move(parentId));
}

// Without a parent id this lists the top level, with one the direct children of that album. The
// absence of a saved group is thrown and not answered with an empty list.
QCoro::Task<QList<Album>> AlbumDataSource::runFetchAlbums(AlbumDataSource self, std::optional<QString> parentId) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) throw Exception(u"Group not found"_s);
    PostgrestQuery query = kAlbumRows.groupRead(self.client(), *groupId);
    if (parentId) {
        // The query object is changed in place, so the returned reference can be ignored here and
        // for the order below.
        query.eq(u"parent_album_id"_s, *parentId);
    } else {
        query.isNull(u"parent_album_id"_s);
    }
    // Albums with the same sort_order are listed newest first.
    query.order(u"sort_order"_s, SortOrder::ascending).order(u"created_at"_s, SortOrder::descending);
    const QJsonArray rows = co_await query.rows();
    co_return albumsFrom(rows);
}

QCoro::Task<QList<RecentPhoto>> AlbumDataSource::fetchRecentPhotos() { return runFetchRecentPhotos(*this); }

// Returns at most six photos, and fewer when some of the six newest links cannot be shown: skipped
// rows are not made up for by older ones. Without a saved group the list is empty and nothing is
// requested.
QCoro::Task<QList<RecentPhoto>> AlbumDataSource::runFetchRecentPhotos(AlbumDataSource self) {
    QList<RecentPhoto> photos;
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) co_return photos;
    // A failed read is passed on: an empty list would show an unreachable backend as a household
    // without pictures, and the dashboard keeps what it got.
    QJsonArray rows;
    try {
        rows = co_await self.client()
                   ->from(kAlbumImages)
                   .select(u"id,album_id,created_at,group_id,albums!left(id,title),"
                           "app_images!inner(id,file_path,storage_provider,mime_type,r2_object_key,"
                           "thumbnail_r2_object_key)"_s)
                   .eq(u"group_id"_s, *groupId)
                   .order(u"created_at"_s, SortOrder::descending)
                   .order(u"id"_s, SortOrder::descending)
                   .limit(6)
                   .rows();
    } catch (const std::exception &e) {
        qCWarning(lcAlbums).noquote() << "Recent photos failed:" << Exception::textOf(e);
        throw;
    }
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonObject image = row.value(u"app_images"_s).toObject();
        // A video's own file is no thumbnail (and may be large): only a made thumbnail shows it.
        if (image.isEmpty() || !showsAsPicture(image)) continue;
        std::optional<QString> url;
        try {
            url = co_await thumbnailUrlOf(self, image);
        } catch (const std::exception &e) {
            qCWarning(lcAlbums).noquote() << "Recent photo URL failed:" << Exception::textOf(e);
            // One picture whose URL cannot be signed is left out; the others are still shown. Only
            // the failure of the row query above ends the whole call.
            continue;
        }
        if (!url) continue;
        RecentPhoto photo;
        photo.id = textOf(row, u"id"_s);
        photo.imageId = textOf(image, u"id"_s);
        const QJsonObject album = row.value(u"albums"_s).toObject();
        // The album is joined with "left", so a photo is kept even when its album does not come
        // along. It then has no albumId and takes the fixed fallback name below.
        if (!album.isEmpty() && album.value(u"id"_s).isString()) photo.albumId = album.value(u"id"_s).toString();
        const QJsonValue title = album.value(u"title"_s);
        photo.albumName = title.isString() ? title.toString()
                                           : QString::fromUtf8("\xE3\x82\xA2\xE3\x83\xAB\xE3\x83\x90\xE3\x83\xA0"
                                                               "\xE6\x9C\xAA\xE8\xA8\xAD\xE5\xAE\x9A");
        photo.imageUrl = *url;
        const std::optional<Timestamp> createdAt = Timestamp::tryParse(textOf(row, u"created_at"_s));
        // The row is dropped rather than given a substitute time, because createdAt would
        // otherwise claim an instant that was not read.
        if (!createdAt) {
            qCWarning(lcAlbums).noquote() << "Recent photo skipped: created_at does not read";
            continue;
        }
        photo.createdAt = *createdAt;
        photos.append(photo);
    }
    co_return photos;
}

QCoro::Task<AlbumListResult> AlbumDataSource::fetchAlbumsWithThumbnails() { return runFetchWithThumbnails(*this); }

// Two attempts: the full list with counts and pictures, and after any failure in it the albums
// alone. The first attempt's partial result is discarded, so the fallback has neither counts nor
// thumbnails, and a caller cannot tell its missing counts from empty albums.
QCoro::Task<AlbumListResult> AlbumDataSource::runFetchWithThumbnails(AlbumDataSource self) {
    AlbumListResult result;
    // Carries the failure out of the handler, as co_await is not allowed inside a catch block and
    // the fallback has to await a read.
    bool failed = false;
    try {
        result.albums = co_await runFetchAlbums(self, std::nullopt);
        // Without albums there is nothing to count, so the second query with an empty id list is
        // avoided.
        if (result.albums.isEmpty()) co_return result;
        QStringList ids;
        for (const Album &album : std::as_const(result.albums)) ids.append(album.id());
        const QJsonArray rows =
            co_await self.client()
                ->from(kAlbumImages)
                .select(u"album_id, app_images(id, file_path, storage_provider, r2_object_key, "
                        "thumbnail_r2_object_key, mime_type), created_at"_s)
                .inList(u"album_id"_s, ids)
                .order(u"created_at"_s, SortOrder::descending)
                .rows();
        QHash<QString, QString> thumbnailImageOf; // album id → image id
        QStringList imageIds;
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const QString albumId = textOf(row, u"album_id"_s);
            if (albumId.isEmpty()) continue;
            // Counted before the picture test, so the count covers rows that cannot serve as a
            // thumbnail. For the rows video without thumbnail, p1, p2 the count is 3 and the
            // thumbnail is p1.
            result.imageCounts[albumId] += 1;
            const QJsonObject image = row.value(kAppImagesTable).toObject();
            const QString imageId = textOf(image, u"id"_s);
            // The newest-first order makes the first suitable picture the album's thumbnail;
            // contains() keeps later, older rows from replacing it.
            if (!thumbnailImageOf.contains(albumId) && !imageId.isEmpty() && showsAsPicture(image)) {
                thumbnailImageOf.insert(albumId, imageId);
                // The same picture may stand for several albums; its id is asked for once and the
                // loop below hands the URL to each of them.
                if (!imageIds.contains(imageId)) imageIds.append(imageId);
            }
        }
        const QHash<QString, QString> urls = co_await runBatchThumbnails(self, imageIds);
        for (auto it = thumbnailImageOf.cbegin(); it != thumbnailImageOf.cend(); ++it) {
            // An album whose picture got no URL has no entry in thumbnails but keeps its count.
            if (urls.contains(it.value())) result.thumbnails.insert(it.key(), urls.value(it.value()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcAlbums).noquote() << "Album list failed:" << Exception::textOf(e);
        failed = true;
    }
    if (!failed) co_return result;
    // The albums alone, without pictures and counts. When even they cannot be read the failure
    // goes to the caller: an empty list would read as a household without albums.
    AlbumListResult fallback;
    fallback.albums = co_await runFetchAlbums(self, std::nullopt);
    co_return fallback;
}

QCoro::Task<QJsonArray> AlbumDataSource::fetchAlbumImagesWithChildAlbums(QString albumId, std::optional<int> limit,
                                                                         std::optional<int> offset,
                                                                         std::optional<AlbumMediaCursor> after) {
    return runFetchImages(*this, std::move(albumId), limit, offset, std::move(after));
}

QCoro::Task<AlbumMediaPage> AlbumDataSource::fetchAlbumMediaPage(QString albumId, int limit,
                                                                 std::optional<AlbumMediaCursor> after,
                                                                 QSet<QString> hidden) {
    return runFetchMediaPage(*this, std::move(albumId), limit, std::move(after), std::move(hidden));
}

QCoro::Task<PostgrestQuery> AlbumDataSource::imagesQuery(AlbumDataSource self, QString albumId,
                                                         std::optional<int> limit, std::optional<int> offset,
                                                         std::optional<AlbumMediaCursor> after) {
    // Builds the query shared by the plain list and the paged read, without sending it. The child
    // albums have to be read first, since their ids go into the filter. Only direct children are
    // included, not their own children.
    const QList<Album> children = co_await runFetchAlbums(self, albumId);
    QStringList ids{albumId};
    for (const Album &child : children) ids.append(child.id());
    // The order by created_at and then id must stay the one afterCursor assumes. The id settles
    // the order of rows with the same instant; without it a page boundary among them could repeat
    // or lose rows.
    PostgrestQuery query = self.client()
                               ->from(kAlbumImages)
                               .select(u"*, app_images(*), albums!inner(title, parent_album_id)"_s)
                               .inList(u"album_id"_s, ids)
                               .order(u"created_at"_s, SortOrder::descending)
                               .order(u"id"_s, SortOrder::descending);
    if (after) {
        // The bound alone is implied by the cursor's condition; stated on its own the database
        // starts reading the album at the cursor, so a further page costs the same however far
        // down it is (the condition with its "or" is checked row by row from the newest).
        query.lte(u"created_at"_s, after->createdAt).filter(afterCursor(*after));
        // With a cursor the offset is ignored, because the cursor already says where the page
        // starts.
        if (limit) query.limit(*limit);
    } else if (offset && *offset > 0 && limit) {
        // Both ends of the range are included, hence the minus one: offset 20 with limit 10 asks
        // for rows 20 to 29. An offset without a limit has no effect, and offset 0 falls to the
        // plain limit below.
        query.range(*offset, *offset + *limit - 1);
    } else if (limit) {
        query.limit(*limit);
    }
    co_return query;
}

namespace {

// The row with what the album page reads of it besides its columns: whether it comes from a child
// album, and its album's title. Touches nothing but the row: it may run on a reader thread.
QJsonObject annotatedRow(QJsonObject row, const QString &albumId) {
    // True when the row's album_id differs from the album being shown. The comparison is with the
    // album asked for, so the same row can be marked differently on the parent's page and on the
    // child's own.
    row.insert(u"is_from_child_album"_s, textOf(row, u"album_id"_s) != albumId);
    const QJsonValue album = row.value(kAlbumRows.name());
    if (album.isObject()) row.insert(u"album_title"_s, album.toObject().value(u"title"_s));
    return row;
}

} // namespace

QCoro::Task<QJsonArray> AlbumDataSource::runFetchImages(AlbumDataSource self, QString albumId,
                                                        std::optional<int> limit, std::optional<int> offset,
                                                        std::optional<AlbumMediaCursor> after) {
    const PostgrestQuery query = co_await imagesQuery(self, albumId, limit, offset, std::move(after));
    const QJsonArray rows = co_await query.rows();
    QJsonArray result;
    // Annotates on the calling side and keeps all rows in the query's order; hiding rows and
    // making a cursor belong to the paged variant only.
    for (const QJsonValue &value : rows) result.append(annotatedRow(value.toObject(), albumId));
    co_return result;
}

QCoro::Task<AlbumMediaPage> AlbumDataSource::runFetchMediaPage(AlbumDataSource self, QString albumId, int limit,
                                                               std::optional<AlbumMediaCursor> after,
                                                               QSet<QString> hidden) {
    // Awaits the read of the child albums, so each page costs that request besides its own. No
    // offset is passed, as pages continue by cursor.
    const PostgrestQuery query = co_await imagesQuery(self, albumId, limit, std::nullopt, std::move(after));
    // Read on a reader thread whatever the answer's size: the page arrives while the member
    // scrolls, and making its rows compact is most of what handling it costs.
    co_return co_await query.rowsAs(
        [albumId, hidden = std::move(hidden)](const QJsonArray &rows) {
            AlbumMediaPage page;
            // Counts what the server sent before hidden rows are removed. With limit 50 and 3
            // hidden rows, returned is 50 while rows holds 47, so a caller can still see that the
            // page was full.
            page.returned = rows.size();
            for (const QJsonValue &value : rows) {
                const QJsonObject row = value.toObject();
                const QJsonValue id = row.value(u"id"_s);
                // The hidden set holds ids of link rows, not of pictures. The set and albumId are
                // captured by value because this function runs on another thread. A row without a
                // text id is dropped as well.
                if (id.isString() && !hidden.contains(id.toString())) page.rows.append(annotatedRow(row, albumId));
            }
            // Taken from the last row of the answer even if that row is hidden. A page whose rows
            // are all hidden thus still leads on to the next one; an empty answer leaves no
            // cursor.
            if (!rows.isEmpty()) page.next = AlbumMediaCursor::after(rows.last().toObject());
            return page;
        },
        AnswerReader::Place::worker);
}

QCoro::Task<Album> AlbumDataSource::createAlbum(CreateAlbum input, QString id) {
    return runCreate(*this, std::move(input), std::move(id));
}

// Needs both saved ids, since the row names its group and its creator; when either is missing
// nothing is sent.
QCoro::Task<Album> AlbumDataSource::runCreate(AlbumDataSource self, CreateAlbum input, QString id) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto userId = co_await self._preferences.loadUserId();
    if (!groupId || !userId) throw Exception(u"Group or User not found"_s);
    QJsonObject row = createRow(input, *groupId, *userId);
    // The id is put into the row before the insert and not left to the database, so the caller's
    // id can take part in the choice.
    row.insert(u"id"_s, keptOrNewId(id));
    const QJsonObject created = co_await insertOnceReturning(self.client(), kAlbumRows.name(), row);
    // The album is built from the row that came back, not from the input, so values filled in by
    // the database are included.
    co_return Album::fromJson(created);
}

QCoro::Task<Album> AlbumDataSource::updateAlbum(QString albumId, UpdateAlbum input) {
    return runUpdate(*this, std::move(albumId), std::move(input));
}

// Needs only the member id, for updated_by_user_id. The result is again built from the returned
// row.
QCoro::Task<Album> AlbumDataSource::runUpdate(AlbumDataSource self, QString albumId, UpdateAlbum input) {
    const auto userId = co_await self._preferences.loadUserId();
    if (!userId) throw Exception(u"User not authenticated"_s);
    const QJsonObject row = updateRow(input, *userId);
    const QJsonObject updated = co_await kAlbumRows.updateReturning(self.client(), albumId, row);
    co_return Album::fromJson(updated);
}

QCoro::Task<void> AlbumDataSource::deleteAlbum(QString albumId) { return runDelete(*this, std::move(albumId)); }

QCoro::Task<void> AlbumDataSource::runDelete(AlbumDataSource self, QString albumId) {
    co_await kAlbumRows.deleteById(self.client(), albumId);
}

// The single removal is the list removal with one entry, so both follow the same path.
QCoro::Task<void> AlbumDataSource::removeImageFromAlbum(QString rowId) {
    return runRemoveImages(*this, QStringList{std::move(rowId)});
}

QCoro::Task<void> AlbumDataSource::removeImagesFromAlbum(QStringList rowIds) {
    return runRemoveImages(*this, std::move(rowIds));
}

// Takes ids of album_images rows and deletes only these links. The request names neither the
// picture's row nor its stored file.
QCoro::Task<void> AlbumDataSource::runRemoveImages(AlbumDataSource self, QStringList rowIds) {
    // An empty selection ends here without a request, so no delete is built on an empty id list.
    if (rowIds.isEmpty()) co_return;
    co_await self.client()->from(kAlbumImages).delete_().inList(u"id"_s, rowIds).execute();
}

// --- uploads --------------------------------------------------------------------------------------

QCoro::Task<AlbumDataSource::UploadOutcome> AlbumDataSource::uploadImagesToAlbum(QString albumId,
                                                                                 QStringList filePaths,
                                                                                 BatchProgress onProgress) {
    return runUploadMany(*this, std::move(albumId), std::move(filePaths), std::move(onProgress));
}

QCoro::Task<AlbumDataSource::UploadOutcome> AlbumDataSource::runUploadMany(AlbumDataSource self, QString albumId,
                                                                           QStringList filePaths,
                                                                           BatchProgress onProgress) {
    // Uploads the files one after another and goes on after a failure, so one bad file does not
    // cost the rest. Successes are listed as picture ids and failures with path and reason; both
    // follow the order of filePaths.
    UploadOutcome outcome;
    const int total = int(filePaths.size());
    for (int i = 0; i < total; ++i) {
        const QString path = filePaths.at(i);
        // Adds the file's place to its own progress, counted from 1: halfway through the second of
        // three files reports (2, 3, 0.5). The callback may be empty and is tested at each call.
        std::function<void(double)> fileProgress = [onProgress, i, total](double fraction) {
            if (onProgress) onProgress(i + 1, total, fraction);
        };
        QString failure;
        try {
            outcome.imageIds.append(co_await runUploadOne(self, albumId, path, fileProgress));
        } catch (const std::exception &e) {
            failure = Exception::textOf(e);
        }
        if (!failure.isEmpty()) {
            qCWarning(lcAlbums).noquote() << "Upload of file" << (i + 1) << "failed:" << failure;
            outcome.failures.append({path, failure});
        }
    }
    co_return outcome;
}

QCoro::Task<QString> AlbumDataSource::uploadImageToAlbum(QString albumId, QString filePath,
                                                         std::function<void(double)> onProgress) {
    return runUploadOne(*this, std::move(albumId), std::move(filePath), std::move(onProgress));
}

// The order matters: all checks on the ids and the file come before the upload, so a refused file
// stores nothing. Then the object is stored, and last the rows that make it visible, because they
// need the object key.
QCoro::Task<QString> AlbumDataSource::runUploadOne(AlbumDataSource self, QString albumId, QString filePath,
                                                   std::function<void(double)> onProgress) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto userId = co_await self._preferences.loadUserId();
    if (!groupId || !userId) throw Exception(u"Group or User not found"_s);
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile()) throw Exception(u"File not found: "_s + filePath);
    const QString mimeType = mimeTypeOf(filePath);
    if (!mimeType.startsWith(u"image/"_s) && !mimeType.startsWith(u"video/"_s)) {
        throw Exception(u"Not a picture or video: "_s + filePath);
    }
    {
        // Opens the file once to find out whether it can be read, with its own message if not. The
        // braces close it again before the content check and the upload.
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) throw Exception(u"Cannot read file: "_s + filePath);
    }
    if (const auto problem = MediaFileCheck::problem(filePath, MediaFileCheck::Accept::picturesAndVideos)) {
        throw Exception(*problem);
    }
    // The picture's id is made once per album and file and kept until its rows are known stored:
    // the same file uploaded again after a lost answer names the picture stored before.
    static QHash<QString, QString> pending;
    // The key joins album and absolute path, so the same file going into two albums gets two
    // picture ids. The newline keeps the two parts apart.
    const QString attempt = albumId + u'\n' + info.absoluteFilePath();
    // An entry left by an earlier failed attempt is reused: if the first try made id "a" and its
    // answer was lost, the second try sends "a" again and not a second picture. The map is static
    // and therefore shared by all data sources, but it lasts only as long as the process.
    if (!pending.contains(attempt)) pending.insert(attempt, QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString imageId = pending.value(attempt);
    const qint64 size = info.size();
    const QString key = co_await self._worker->uploadToR2Multipart(albumId, filePath, imageId, *groupId,
                                                                   std::nullopt, onProgress);
    // One instant for every date column of both rows, taken after the upload, so picture and link
    // carry the same created_at.
    const QString at = Timestamp::nowUtc().toIso8601();
    // When the rows cannot be written the stored object stays in the worker's bucket, without a
    // row; the failure reaches the caller.
    SupabaseClient *client = self.client();
    // Arguments and rows are prepared up front from the same values, so either way of writing
    // records the same picture. The lambdas below capture them by reference, which holds because
    // this coroutine awaits the call before its locals end.
    const QJsonObject arguments = mediaArguments(imageId, *groupId, albumId, *userId, key, size, mimeType, at);
    const QJsonObject imageRow = albumImageRow(imageId, *groupId, *userId, key, size, mimeType, at);
    const QJsonObject linkRow = albumLinkRow(imageId, *groupId, albumId, *userId, at);
    co_await OptionalRpc::call<void>(
        client, kAddMedia, [&] { return client->rpc(kAddMedia, arguments).execute(); },
        [&] { return addAlbumMediaByRows(client, imageRow, linkRow); });
    // Reached only when the rows were written, as any exception above skips it and leaves the id
    // for the next attempt. After this, uploading the same file again makes a new picture.
    pending.remove(attempt);
    co_return imageId;
}

} // namespace kivelo
