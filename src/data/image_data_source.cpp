/*
 * Stores picture files as an object in a storage bucket plus a row in `app_images`, and links
 * pictures to shopping list items through a separate table. Public methods hand a copy of the data
 * source and their arguments to static coroutines that do the work. Uploading writes the object
 * before the row, and deleting removes the object before the row. Linking is a later step that
 * takes picture ids, such as the one an upload returns. Reading an item's links brings back the
 * picture records, whose paths can then be exchanged for signed URLs.
 */
#include "data/image_data_source.h"
#include "data/create_once.h"

#include "data/table_access.h"
#include "data/service/mime_type_lookup.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>

namespace kivelo {

namespace {

// Object paths and signed URLs stay out of the log: a signed URL grants access, and a path names
// the household. Ids and counts are enough to follow an operation.
Q_LOGGING_CATEGORY(lcImages, "kivelo.data.ImageDataSource")

QString nowIsoUtc() { return Timestamp::nowUtc().toIso8601(); }

// The record of a bucket upload: every worker-only and display field absent.
AppImage uploadedImage(const QString& id, const QString& groupId, const QString& path, qint64 size,
                       const QString& mimeType, const Timestamp& at, const QString& memberId) {
    // One instant fills the upload, creation and update times. `type` is derived from the same
    // string stored as `mimeType`, so the two cannot disagree within a record.
    AppImage::Fields f;
    f.id = id;
    f.groupId = groupId;
    f.filePath = path;
    f.size = size;
    f.type = MimeTypeLookup::subtype(mimeType);
    f.uploadedAt = at;
    f.uploadedByUserId = memberId;
    f.createdAt = at;
    f.updatedAt = at;
    f.mimeType = mimeType;
    return AppImage(std::move(f));
}

// A link row as the backend sends it, with the picture embedded under the table's own name.
ShoppingListItemImage linkFromRow(const QJsonObject& row, const QJsonObject& picture) {
    // The picture arrives as its own argument because runGetLinks has already checked that it is
    // an object. An exception thrown while reading either part costs only this link, since the
    // caller catches it per row.
    const JsonReader r(row);
    ShoppingListItemImage::Fields f;
    f.id = r.string(QStringLiteral("id"));
    f.shoppingListTodoItemId = r.string(QStringLiteral("shopping_list_todo_item_id"));
    f.imageId = r.string(QStringLiteral("image_id"));
    f.displayOrder = r.truncated<int>(QStringLiteral("display_order"));
    f.createdAt = r.timestamp(QStringLiteral("created_at"));
    f.updatedAt = r.timestamp(QStringLiteral("updated_at"));
    f.appImage = AppImage::fromJson(picture);
    return ShoppingListItemImage(std::move(f));
}

} // namespace

ImageDataSource::ImageDataSource(PreferencesService preferences, SupabaseClient* client)
    : _preferences(preferences), _client(client) {}

// The provider builds this class with a null client, so the pointer is resolved here on each use
// instead of being fixed at construction.
SupabaseClient *ImageDataSource::client() const { return dataSourceClient(_client); }

// The coroutine takes the data source by value, so its frame keeps its own copy while suspended
// and the caller may drop the original before the task ends. The other public methods follow the
// same pattern; a coroutine member using `this` would lose that independence.
QCoro::Task<AppImage> ImageDataSource::uploadImage(QString filePath) { return runUpload(*this, std::move(filePath)); }

QCoro::Task<AppImage> ImageDataSource::runUpload(ImageDataSource self, QString filePath) {
    qCDebug(lcImages) << "uploadImage: starting";
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto memberId = co_await self._preferences.loadUserId();
    // Both ids are required: the group starts the storage path and the member is recorded as
    // uploader. The dereferences further down rely on this check.
    if (!groupId || !memberId) {
        qCWarning(lcImages) << "uploadImage: ERROR - Group or User not found";
        throw Exception(QStringLiteral("Group or User not found"));
    }
    // isFile() is also false for a directory, so a folder path is refused with the same error as a
    // missing file.
    const QFileInfo info(filePath);
    qCDebug(lcImages) << "uploadImage: fileExists=" << info.isFile() << ", fileSize=" << info.size();
    if (!info.isFile()) {
        qCWarning(lcImages) << "uploadImage: ERROR - File does not exist";
        throw Exception(QStringLiteral("File does not exist: ") + filePath);
    }
    const qint64 size = info.size();
    // The new id is both the row's id and the last part of the path: group `g1` and id `abc` give
    // `g1/abc`. The path carries no file extension, so the MIME type has to travel separately,
    // with the upload and in the row. Uploading the same file again draws another id and therefore
    // another path.
    const QString imageId = Uuid::v4();
    const QString storagePath = *groupId + QLatin1Char('/') + imageId;
    qCDebug(lcImages) << "uploadImage: imageId=" << imageId;
    const auto mimeType = MimeTypeLookup::forPath(filePath);
    qCDebug(lcImages) << "uploadImage: mimeType=" << mimeType.value_or(QStringLiteral("null"));
    if (!mimeType) {
        qCWarning(lcImages) << "uploadImage: ERROR - Unknown file type";
        throw Exception(QStringLiteral("Unknown file type: ") + filePath);
    }
    const QString subtype = MimeTypeLookup::subtype(*mimeType);
    SupabaseClient* client = self.client();

    qCDebug(lcImages) << "uploadImage: checking existing media...";
    const auto existing = co_await client->from(QStringLiteral("app_images"))
                              .select(QStringLiteral("id"))
                              .eq(QStringLiteral("file_path"), storagePath)
                              .maybeSingle();
    // A row that already has this path ends the call before the file is read or sent. The returned
    // record takes its id from that row, while size, type and times come from this call.
    if (existing) {
        const QString existingId = JsonReader(*existing).string(QStringLiteral("id"));
        qCDebug(lcImages) << "uploadImage: media already exists, mediaId=" << existingId;
        co_return uploadedImage(existingId, *groupId, storagePath, size, *mimeType, Timestamp::now(), *memberId);
    }

    QFile file(filePath);
    // The coroutine may have been suspended since the isFile() check, so the file can be gone by
    // now. A file that exists but cannot be opened gets this same message.
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("File does not exist: ") + filePath);
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const StorageBucket bucket = client->storage().from(kBucket);
    qCDebug(lcImages) << "uploadImage: uploading to Supabase Storage...";
    // Rethrowing stops the upload before the insert, so no row is written for an object the bucket
    // did not accept.
    try {
        co_await bucket.upload(storagePath, bytes, *mimeType, QStringLiteral("3600"), false);
    } catch (const std::exception& e) {
        qCWarning(lcImages).noquote() << "uploadImage: ERROR - storage upload failed:" << Exception::textOf(e);
        throw;
    }
    qCDebug(lcImages) << "uploadImage: storage upload successful";

    // Taken once and used for both the returned record and the row, so the caller holds the same
    // times as the table.
    const Timestamp uploadedAt = Timestamp::nowUtc();
    const AppImage image = uploadedImage(imageId, *groupId, storagePath, size, *mimeType, uploadedAt, *memberId);
    OrderedJsonObject row;
    row.insert(QStringLiteral("id"), imageId)
        .insert(QStringLiteral("group_id"), *groupId)
        .insert(QStringLiteral("file_path"), storagePath)
        .insert(QStringLiteral("size"), QJsonValue(size))
        .insert(QStringLiteral("type"), subtype)
        .insert(QStringLiteral("uploaded_at"), uploadedAt)
        .insert(QStringLiteral("uploaded_by_user_id"), *memberId)
        .insert(QStringLiteral("created_at"), uploadedAt)
        .insert(QStringLiteral("updated_at"), uploadedAt)
        .insert(QStringLiteral("mime_type"), *mimeType);
    qCDebug(lcImages) << "uploadImage: inserting to app_images table...";
    // A failed insert leaves the uploaded object in the bucket, without a row.
    try {
        co_await insertOnce(client, QStringLiteral("app_images"), row.toJsonObject());
    } catch (const std::exception& e) {
        qCWarning(lcImages).noquote() << "uploadImage: ERROR - app_images insert failed:" << Exception::textOf(e);
        throw;
    }
    qCDebug(lcImages) << "uploadImage: app_images insert successful, imageId=" << imageId;
    qCDebug(lcImages) << "uploadImage: completed successfully, returning AppImage id=" << imageId;
    co_return image;
}

QCoro::Task<> ImageDataSource::deleteImages(QList<AppImage> images) { return runDeleteImages(*this, std::move(images)); }

QCoro::Task<> ImageDataSource::runDeleteImages(ImageDataSource self, QList<AppImage> images) {
    if (images.isEmpty()) {
        co_return;
    }
    QStringList paths;
    QStringList ids;
    for (const AppImage& image : images) {
        paths.append(image.filePath());
        ids.append(image.id());
    }
    SupabaseClient* client = self.client();
    // The objects go first: if this request throws, the rows are still there with the paths needed
    // for another attempt. Exceptions from either request reach the caller without being logged
    // here.
    co_await client->storage().from(kBucket).remove(paths);
    co_await client->from(QStringLiteral("app_images")).delete_().inList(QStringLiteral("id"), ids).execute();
}

QCoro::Task<> ImageDataSource::deleteImage(QString imageId, QString filePath) {
    return runDeleteImage(*this, std::move(imageId), std::move(filePath));
}

QCoro::Task<> ImageDataSource::runDeleteImage(ImageDataSource self, QString imageId, QString filePath) {
    // Nothing is looked up, so the caller must pass an id and a path that belong to the same
    // picture; the path selects the object and the id selects the row.
    SupabaseClient* client = self.client();
    QStringList paths;
    paths.append(filePath);
    co_await client->storage().from(kBucket).remove(paths);
    co_await client->from(QStringLiteral("app_images")).delete_().eq(QStringLiteral("id"), imageId).execute();
}

QCoro::Task<QString> ImageDataSource::getSignedUrl(QString filePath) { return runGetSignedUrl(*this, std::move(filePath)); }

QCoro::Task<QString> ImageDataSource::runGetSignedUrl(ImageDataSource self, QString filePath) {
    qCDebug(lcImages) << "getSignedUrl: called";
    try {
        const QUrl url = co_await self.client()->storage().from(kBucket).createSignedUrl(filePath, kSignedUrlSeconds);
        // Full encoding keeps reserved and non-ASCII characters percent-encoded, so the text can
        // be used as a URL without further escaping.
        const QString text = url.toString(QUrl::FullyEncoded);
        qCDebug(lcImages) << "getSignedUrl: success, url length=" << text.size();
        co_return text;
    } catch (const std::exception& e) {
        qCWarning(lcImages).noquote() << "getSignedUrl: error:" << Exception::textOf(e);
        throw;
    }
}

QCoro::Task<> ImageDataSource::insertShoppingListItemImages(QString itemId, QStringList imageIds) {
    return runInsertLinks(*this, std::move(itemId), std::move(imageIds));
}

QCoro::Task<> ImageDataSource::runInsertLinks(ImageDataSource self, QString itemId, QStringList imageIds) {
    qCDebug(lcImages) << "insertShoppingListItemImages: itemId=" << itemId << ", imageIds=" << imageIds;
    if (imageIds.isEmpty()) {
        co_return;
    }
    try {
        // All rows of one call share this time, so their order can be told only from
        // `display_order`.
        const QString now = nowIsoUtc();
        QJsonArray rows;
        for (qsizetype i = 0; i < imageIds.size(); ++i) {
            OrderedJsonObject row;
            // The id is made from the item and picture ids instead of being drawn at random, so
            // linking the same pair again names the same row. The list position becomes the
            // display order: ids [a, b, c] are stored as 0, 1, 2, and runGetLinks, which sorts
            // descending, returns them as c, b, a.
            row.insert(QStringLiteral("id"), linkRowId({itemId, imageIds.at(i)}))
                .insert(QStringLiteral("shopping_list_todo_item_id"), itemId)
                .insert(QStringLiteral("image_id"), imageIds.at(i))
                .insert(QStringLiteral("display_order"), static_cast<int>(i))
                .insert(QStringLiteral("created_at"), now)
                .insert(QStringLiteral("updated_at"), now);
            rows.append(row.toJsonObject());
        }
        co_await insertOnce(self.client(), QStringLiteral("shopping_list_todo_item_images"), rows);
        qCDebug(lcImages) << "insertShoppingListItemImages: insert complete";
    } catch (const std::exception& e) {
        qCWarning(lcImages).noquote() << "insertShoppingListItemImages: error:" << Exception::textOf(e);
        throw;
    }
}

QCoro::Task<QStringList> ImageDataSource::storedImageIds(QStringList imageIds) {
    return runStoredIds(*this, std::move(imageIds));
}

QCoro::Task<QStringList> ImageDataSource::runStoredIds(ImageDataSource self, QStringList imageIds) {
    QStringList stored;
    if (imageIds.isEmpty()) co_return stored;
    const QJsonArray rows = co_await self.client()
                                ->from(QStringLiteral("app_images"))
                                .select(QStringLiteral("id"))
                                .inList(QStringLiteral("id"), imageIds)
                                .rows();
    // No order is requested, so the result need not follow the order of `imageIds`. An id without
    // a row is simply absent; callers should test for membership, not compare positions.
    for (const QJsonValue& row : rows) stored.append(row.toObject().value(QStringLiteral("id")).toString());
    co_return stored;
}

QCoro::Task<> ImageDataSource::deleteShoppingListItemImages(QStringList imageIds) {
    return runDeleteLinks(*this, std::move(imageIds));
}

QCoro::Task<> ImageDataSource::runDeleteLinks(ImageDataSource self, QStringList imageIds) {
    qCDebug(lcImages) << "deleteShoppingListItemImages: imageIds=" << imageIds;
    if (imageIds.isEmpty()) {
        co_return;
    }
    try {
        // Matches on the picture alone, so the links of these pictures are removed from every item
        // that has them. The picture rows and bucket objects stay.
        co_await self.client()
            ->from(QStringLiteral("shopping_list_todo_item_images"))
            .delete_()
            .inList(QStringLiteral("image_id"), imageIds)
            .execute();
        qCDebug(lcImages) << "deleteShoppingListItemImages: delete complete";
    } catch (const std::exception& e) {
        qCWarning(lcImages).noquote() << "deleteShoppingListItemImages: error:" << Exception::textOf(e);
        throw;
    }
}

QCoro::Task<QList<ShoppingListItemImage>> ImageDataSource::getShoppingListItemImages(QString itemId) {
    return runGetLinks(*this, std::move(itemId));
}

QCoro::Task<QList<ShoppingListItemImage>> ImageDataSource::runGetLinks(ImageDataSource self, QString itemId) {
    qCDebug(lcImages) << "getShoppingListItemImages: itemId=" << itemId;
    // Declared outside the try block to keep two kinds of failure apart: a failed request is
    // rethrown, whereas a row that cannot be read is skipped in the loop below.
    QJsonArray rows;
    try {
        rows = co_await self.client()
                   ->from(QStringLiteral("shopping_list_todo_item_images"))
                   .select(QStringLiteral("*, app_images(*)"))
                   .eq(QStringLiteral("shopping_list_todo_item_id"), itemId)
                   .order(QStringLiteral("display_order"), SortOrder::descending, NullsOrder::last)
                   .rows();
    } catch (const std::exception& e) {
        qCWarning(lcImages).noquote() << "getShoppingListItemImages: error:" << Exception::textOf(e);
        throw;
    }
    qCDebug(lcImages) << "getShoppingListItemImages: response count=" << rows.size();
    QList<ShoppingListItemImage> result;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue picture = row.value(QStringLiteral("app_images"));
        // The embedded picture is not an object when the link has no matching row in `app_images`.
        // With three links, one of them lacking its picture, the log shows a response count of 3
        // and the caller receives at most 2.
        if (!picture.isObject()) {
            qCDebug(lcImages) << "getShoppingListItemImages: skipping image without app_images, imageId="
                              << row.value(QStringLiteral("image_id")).toString();
            continue;
        }
        // Caught inside the loop so that one unreadable row does not hide the item's other
        // pictures.
        try {
            const JsonReader r(row);
            result.append(linkFromRow(row, picture.toObject()));
        } catch (const std::exception& e) {
            qCWarning(lcImages).noquote() << "getShoppingListItemImages: error parsing image:" << Exception::textOf(e);
        }
    }
    qCDebug(lcImages) << "getShoppingListItemImages: returning" << result.size() << "images";
    co_return result;
}

} // namespace kivelo
