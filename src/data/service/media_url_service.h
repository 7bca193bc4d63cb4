#pragma once

#include "data/service/r2_storage_service.h"
#include "data/service/url_cache_manager.h"
#include "reactive/provider.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

namespace kivelo {

class SupabaseClient;

// Turns `app_images` ids into URLs an image view can load: a media worker URL for items stored
// there, a backend storage URL otherwise. Every URL obtained is kept for five hours under the
// image id, so repeated views cost no request.
class MediaUrlService {
public:
    // Validity asked for backend storage URLs, in seconds (seven days).
    static constexpr qint64 kStorageUrlSeconds = 604800;
    // The most ids one row query of the batch lookup names.
    static constexpr qsizetype kIdsPerQuery = 100;

    explicit MediaUrlService(std::shared_ptr<R2StorageService> r2 = std::make_shared<R2StorageService>(),
                             SupabaseClient* client = nullptr);

    // The URL of one image; a text beginning with "http" comes back unchanged. Fails with
    // "Image not found", "No file path for image" or the signing service's error.
    QCoro::Task<QString> getAlbumImageUrl(QString imageId);
    // The URLs of every id that could be resolved; never fails (a failed lookup gives what the
    // cache had). The rows are read in one query per kIdsPerQuery ids.
    QCoro::Task<QHash<QString, QString>> batchGetAlbumImageUrls(QStringList imageIds);

    // The cache key of an image: its id with no size or quality variant.
    static QString cacheKey(const QString& imageId);
    UrlCacheManager& cache() { return *_cache; }

private:
    static QCoro::Task<QString> runGetOne(MediaUrlService self, QString imageId);
    static QCoro::Task<QHash<QString, QString>> runBatch(MediaUrlService self, QStringList imageIds);
    static QCoro::Task<std::pair<QString, std::optional<QString>>> resolveRow(MediaUrlService self, QJsonObject row);
    SupabaseClient* client() const;

    std::shared_ptr<R2StorageService> _r2;
    SupabaseClient* _client;
    std::shared_ptr<UrlCacheManager> _cache = std::make_shared<UrlCacheManager>();
};


// One service (and so one cache) for the life of the process.
inline const Provider<std::shared_ptr<MediaUrlService>> mediaUrlServiceProvider{
    [](Ref& ref) { return std::make_shared<MediaUrlService>(ref.watch(r2StorageServiceProvider)); },
    {.keepAlive = true, .appWide = true}};

}  // namespace kivelo
