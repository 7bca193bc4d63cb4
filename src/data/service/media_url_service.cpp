/*
 * Resolves image ids to loadable URLs in up to three steps: a look in the URL cache, a read of the
 * row in app_images, and a signing request to whichever of two storages the row points at. The
 * public lookups only forward to static coroutines that take the service by value. Such a copy
 * shares the cache and the R2 service through shared pointers, so a URL stored by a running
 * coroutine is found by later calls on the original. The single lookup reports failure by
 * throwing, while the batch lookup logs it and returns what it has.
 */
#include "data/service/media_url_service.h"

#include "data/image_data_source.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "model/core/media/app_image.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <vector>

namespace kivelo {

namespace {

// Ids and counts only: object keys, paths and signed URLs stay out of the log.
Q_LOGGING_CATEGORY(lcMediaUrls, "kivelo.data.MediaUrlService")

const QString kRowColumns = QStringLiteral("file_path, storage_provider, storage_bucket, r2_object_key");

// The storage columns of one app_images row. Both lookups decode their rows through this type, so
// they choose between the two storages by the same rule.
struct RowLocation {
    std::optional<QString> filePath;
    std::optional<QString> storageProvider;
    std::optional<QString> storageBucket;
    std::optional<QString> r2ObjectKey;

    static RowLocation of(const QJsonObject& row) {
        const JsonReader r(row);
        return RowLocation{r.stringOrNull(QStringLiteral("file_path")), r.stringOrNull(QStringLiteral("storage_provider")),
                           r.stringOrNull(QStringLiteral("storage_bucket")), r.stringOrNull(QStringLiteral("r2_object_key"))};
    }
    // Both conditions are needed: a row that names the R2 provider but carries no object key goes
    // down the Supabase branch and is resolved by its file_path. An absent provider compares
    // unequal, so it goes there too.
    bool isWorkerItem() const { return storageProvider == AppImage::kR2Provider && r2ObjectKey; }
};

} // namespace

MediaUrlService::MediaUrlService(std::shared_ptr<R2StorageService> r2, SupabaseClient* client)
    : _r2(std::move(r2)), _client(client) {}

// An injected client wins. Otherwise the shared instance is looked up on each call, so one created
// after this service is still found. It throws instead of returning null, which lets callers
// dereference the result directly.
SupabaseClient* MediaUrlService::client() const {
    SupabaseClient* client = _client != nullptr ? _client : SupabaseClient::instance();
    if (client == nullptr) {
        throw Exception(QStringLiteral("Not authenticated"));
    }
    return client;
}

// The suffix is fixed text, so the single and the batch lookup share their entries: id "42" is
// stored under "42-wnull-hnull-qnull" by both.
QString MediaUrlService::cacheKey(const QString& imageId) { return imageId + QStringLiteral("-wnull-hnull-qnull"); }

QCoro::Task<QString> MediaUrlService::getAlbumImageUrl(QString imageId) { return runGetOne(*this, std::move(imageId)); }

// Static with self by value because a coroutine keeps its parameters in its own frame: the lookup
// can finish even if the service object that started it is gone. A member coroutine would hold
// only a this pointer.
QCoro::Task<QString> MediaUrlService::runGetOne(MediaUrlService self, QString imageId) {
    // Tested before the cache, so a URL passed in costs no query and never becomes a cache key.
    if (imageId.startsWith(QStringLiteral("http"))) {
        qCDebug(lcMediaUrls) << "imageId is already a URL, returning as-is";
        co_return imageId;
    }
    qCDebug(lcMediaUrls) << "getAlbumImageUrl called with imageId:" << imageId;
    const QString key = cacheKey(imageId);
    if (const auto cached = self._cache->getCachedUrl(key)) {
        qCDebug(lcMediaUrls) << "Found cached URL for" << imageId;
        co_return *cached;
    }
    try {
        // The sweep runs only after a miss, so a cache hit does not pay for it.
        self._cache->removeExpiredCache();
        qCDebug(lcMediaUrls) << "Querying app_images for id:" << imageId;
        const auto row = co_await self.client()
                             ->from(QStringLiteral("app_images"))
                             .select(kRowColumns)
                             .eq(QStringLiteral("id"), imageId)
                             .maybeSingle();
        if (!row) {
            qCCritical(lcMediaUrls) << "Image not found in app_images:" << imageId;
            throw Exception(QStringLiteral("Image not found"));
        }
        const RowLocation location = RowLocation::of(*row);
        qCDebug(lcMediaUrls) << "Image data: storageProvider=" << location.storageProvider.value_or(QStringLiteral("null"))
                             << ", r2ObjectKey present=" << location.r2ObjectKey.has_value()
                             << ", filePath present=" << location.filePath.has_value();
        QString url;
        if (location.isWorkerItem()) {
            qCDebug(lcMediaUrls) << "Using R2 storage for image" << imageId;
            // The empty parameter map makes getSignedUrl hand back the worker's URL text
            // unchanged.
            url = co_await self._r2->getSignedUrl(*location.r2ObjectKey, {}, location.storageBucket);
            qCDebug(lcMediaUrls) << "Got R2 signed URL for" << imageId;
        } else {
            qCDebug(lcMediaUrls) << "Using Supabase Storage for image" << imageId;
            if (!location.filePath) {
                qCCritical(lcMediaUrls) << "No filePath for Supabase Storage image:" << imageId;
                throw Exception(QStringLiteral("No file path for image"));
            }
            // The bucket is fixed on this branch; the row's storage_bucket matters only for R2
            // items.
            const QUrl signedUrl = co_await self.client()
                                       ->storage()
                                       .from(ImageDataSource::kBucket)
                                       .createSignedUrl(*location.filePath, kStorageUrlSeconds);
            url = signedUrl.toString(QUrl::FullyEncoded);
            qCDebug(lcMediaUrls) << "Got Supabase signed URL for" << imageId;
        }
        // Reached only after signing succeeded, so a failure is not remembered and the next call
        // tries again.
        self._cache->setCachedUrl(key, url);
        co_return url;
    } catch (const std::exception& e) {
        qCCritical(lcMediaUrls).noquote() << "Failed to get album image URL for" << imageId << ":"
                                          << Exception::textOf(e);
        throw;
    }
}

// Signs one row for the batch. A std::exception ends in here and becomes an id paired with
// nothing, so one bad row cannot stop the loop that awaits the others. The row must carry the id
// column, which the batch query adds to kRowColumns.
QCoro::Task<std::pair<QString, std::optional<QString>>> MediaUrlService::resolveRow(MediaUrlService self,
                                                                                     QJsonObject row) {
    const QString id = row.value(QStringLiteral("id")).toString();
    try {
        const RowLocation location = RowLocation::of(row);
        QString url;
        if (location.isWorkerItem()) {
            url = co_await self._r2->getSignedUrl(*location.r2ObjectKey, {}, location.storageBucket);
        } else if (!location.filePath) {
            co_return std::make_pair(id, std::optional<QString>());
        } else {
            const QUrl signedUrl = co_await self.client()
                                       ->storage()
                                       .from(ImageDataSource::kBucket)
                                       .createSignedUrl(*location.filePath, kStorageUrlSeconds);
            url = signedUrl.toString(QUrl::FullyEncoded);
        }
        self._cache->setCachedUrl(cacheKey(id), url);
        co_return std::make_pair(id, std::optional<QString>(url));
    } catch (const std::exception& e) {
        qCWarning(lcMediaUrls).noquote() << "Failed to get URL for image" << id << ":" << Exception::textOf(e);
    }
    co_return std::make_pair(id, std::optional<QString>());
}

QCoro::Task<QHash<QString, QString>> MediaUrlService::batchGetAlbumImageUrls(QStringList imageIds) {
    return runBatch(*this, std::move(imageIds));
}

QCoro::Task<QHash<QString, QString>> MediaUrlService::runBatch(MediaUrlService self, QStringList imageIds) {
    QHash<QString, QString> result;
    if (imageIds.isEmpty()) {
        co_return result;
    }
    qCDebug(lcMediaUrls) << "batchGetAlbumImageUrls: Processing" << imageIds.size() << "images";
    QStringList uncached;
    // A repeated id is looked up at each occurrence. The hash keeps one entry for it, while the
    // uncached list keeps the repeats.
    for (const QString& id : imageIds) {
        if (const auto cached = self._cache->getCachedUrl(cacheKey(id))) {
            result.insert(id, *cached);
        } else {
            uncached.append(id);
        }
    }
    qCDebug(lcMediaUrls) << "Cache hits:" << result.size() << ", uncached:" << uncached.size();
    if (uncached.isEmpty()) {
        co_return result;
    }
    try {
        // Ids travel in the query string; a few hundred of them would pass the length gateways
        // accept, so a long list is read in slices.
        QJsonArray rows;
        // With 250 uncached ids, from takes the values 0, 100 and 200, and mid() cuts the last
        // slice to the 50 that remain. The slices are read one after another, and if one throws,
        // no row is signed and only the cache hits are returned.
        for (qsizetype from = 0; from < uncached.size(); from += kIdsPerQuery) {
            const QJsonArray slice = co_await self.client()
                                         ->from(QStringLiteral("app_images"))
                                         .select(QStringLiteral("id, ") + kRowColumns)
                                         .inList(QStringLiteral("id"), uncached.mid(from, kIdsPerQuery))
                                         .rows();
            for (const QJsonValue& row : slice) {
                rows.append(row);
            }
        }
        qCDebug(lcMediaUrls) << "Fetched" << rows.size() << "image records from app_images";
        // Tasks start at once, so every signing request is in flight before the first is awaited.
        std::vector<QCoro::Task<std::pair<QString, std::optional<QString>>>> pending;
        pending.reserve(rows.size());
        for (const QJsonValue& row : rows) {
            pending.push_back(resolveRow(self, row.toObject()));
        }
        // Awaiting in order merely collects the results. An id without a row has no task here, so
        // it is simply absent from the result.
        for (auto& task : pending) {
            const auto [id, url] = co_await task;
            if (url) {
                result.insert(id, *url);
            }
        }
        qCDebug(lcMediaUrls) << "batchGetAlbumImageUrls: Returning" << result.size() << "URLs";
    } catch (const std::exception& e) {
        qCCritical(lcMediaUrls).noquote() << "Error in batchGetAlbumImageUrls:" << Exception::textOf(e);
    }
    co_return result;
}

} // namespace kivelo
