#pragma once

#include "data/preferences_service.h"
#include "model/core/media/app_image.h"
#include "model/core/media/shopping_list_item_image.h"
#include "reactive/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kivelo {

class SupabaseClient;

// Small pictures in the backend bucket `app_images` and their rows in the table `app_images`:
// uploads, deletions, short-lived signed URLs, and the shopping items' picture links. Holds only
// the preference handle (for the current group and member) and the backend client.
class ImageDataSource {
public:
    static inline const QString kBucket = QStringLiteral("app_images");
    // How long the URLs of getSignedUrl stay valid, in seconds.
    static constexpr qint64 kSignedUrlSeconds = 3600;

    explicit ImageDataSource(PreferencesService preferences = {}, SupabaseClient* client = nullptr);

    // Stores the file under "<group id>/<new id>" and writes its row; the record has no URL.
    // Fails with "Group or User not found", "File does not exist: <path>" or
    // "Unknown file type: <path>" before anything is sent. When the row cannot be written the
    // uploaded object is removed again, so no object is left without a row.
    QCoro::Task<AppImage> uploadImage(QString filePath);
    // Removes the objects in one request, then the rows in one request; nothing for an empty list.
    QCoro::Task<> deleteImages(QList<AppImage> images);
    QCoro::Task<> deleteImage(QString imageId, QString filePath);
    // A URL that reads the object for kSignedUrlSeconds.
    QCoro::Task<QString> getSignedUrl(QString filePath);
    // Those of these pictures whose rows are still stored (none asked: none read).
    QCoro::Task<QStringList> storedImageIds(QStringList imageIds);

    QCoro::Task<> insertShoppingListItemImages(QString itemId, QStringList imageIds);
    QCoro::Task<> deleteShoppingListItemImages(QStringList imageIds);
    // The item's pictures, highest display order first; links whose picture is gone or does not
    // read are left out.
    QCoro::Task<QList<ShoppingListItemImage>> getShoppingListItemImages(QString itemId);

private:
    static QCoro::Task<AppImage> runUpload(ImageDataSource self, QString filePath);
    static QCoro::Task<> runDeleteImages(ImageDataSource self, QList<AppImage> images);
    static QCoro::Task<> runDeleteImage(ImageDataSource self, QString imageId, QString filePath);
    static QCoro::Task<QString> runGetSignedUrl(ImageDataSource self, QString filePath);
    static QCoro::Task<QStringList> runStoredIds(ImageDataSource self, QStringList imageIds);
    static QCoro::Task<> runInsertLinks(ImageDataSource self, QString itemId, QStringList imageIds);
    static QCoro::Task<> runDeleteLinks(ImageDataSource self, QStringList imageIds);
    static QCoro::Task<QList<ShoppingListItemImage>> runGetLinks(ImageDataSource self, QString itemId);
    SupabaseClient* client() const;

    PreferencesService _preferences;
    SupabaseClient* _client;
};

// One data source over the preference service and the process-wide backend client.
inline const Provider<std::shared_ptr<ImageDataSource>> imageDataSourceProvider{
    [](Ref&) { return std::make_shared<ImageDataSource>(); }, {.keepAlive = true, .appWide = true}};

}  // namespace kivelo
