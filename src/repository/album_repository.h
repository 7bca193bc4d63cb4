/*
 * Gives callers an album interface whose tasks come straight from a shared data source. The only
 * state is the pointer to that source, so repositories built over the same one are
 * interchangeable.
 */
#pragma once

#include "data/album_data_source.h"

#include <memory>

namespace kivelo {

// A thin layer over AlbumDataSource: every call is forwarded unchanged (each data source call
// copies what it needs, so the tasks outlive nothing).
class AlbumRepository {
public:
    // The pointer must not be null, since the calls dereference it without a check.
    explicit AlbumRepository(std::shared_ptr<AlbumDataSource> dataSource);

    QCoro::Task<AlbumDataSource::UploadOutcome> uploadImagesToAlbum(QString albumId, QStringList filePaths,
                                                                    AlbumDataSource::BatchProgress onProgress);
    QCoro::Task<QJsonArray> fetchAlbumImagesWithChildAlbums(QString albumId, std::optional<int> limit,
                                                            std::optional<int> offset,
                                                            std::optional<AlbumMediaCursor> after = std::nullopt);
    // The `hidden` set is taken by value and moved on, so later changes to the caller's set do not
    // affect a page already requested.
    QCoro::Task<AlbumMediaPage> fetchAlbumMediaPage(QString albumId, int limit,
                                                    std::optional<AlbumMediaCursor> after = std::nullopt,
                                                    QSet<QString> hidden = {});
    QCoro::Task<std::optional<QString>> getLatestImageUrl(QString albumId);
    // A caller that leaves out the id has an empty string passed on in its place.
    QCoro::Task<Album> createAlbum(CreateAlbum input, QString id = {});
    QCoro::Task<AlbumListResult> fetchAlbumsWithThumbnails();
    QCoro::Task<QList<Album>> fetchChildAlbums(QString albumId);
    QCoro::Task<QList<RecentPhoto>> fetchRecentPhotos();
    QCoro::Task<void> deleteAlbum(QString albumId);
    QCoro::Task<Album> updateAlbum(QString albumId, UpdateAlbum input);
    QCoro::Task<void> removeImageFromAlbum(QString rowId);

    // Returns a reference to the member; copy the pointer if it has to outlive the repository.
    const std::shared_ptr<AlbumDataSource> &dataSource() const { return _dataSource; }

private:
    std::shared_ptr<AlbumDataSource> _dataSource;
};

} // namespace kivelo
