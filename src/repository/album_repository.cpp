/*
 * Passes album calls on to the shared data source. None of these functions is a coroutine itself:
 * each returns the data source's task directly, so no frame here keeps the repository or its
 * arguments. Arguments taken by value are moved along, which saves a second copy of strings and
 * lists.
 */
#include "repository/album_repository.h"

namespace kivelo {

AlbumRepository::AlbumRepository(std::shared_ptr<AlbumDataSource> dataSource) : _dataSource(std::move(dataSource)) {}

// The progress callback travels with the call and is not invoked here; whatever it captures must
// stay valid for as long as the upload may report.
QCoro::Task<AlbumDataSource::UploadOutcome> AlbumRepository::uploadImagesToAlbum(
    QString albumId, QStringList filePaths, AlbumDataSource::BatchProgress onProgress) {
    return _dataSource->uploadImagesToAlbum(std::move(albumId), std::move(filePaths), std::move(onProgress));
}

// Both ways of paging, the numeric offset and the cursor, are passed on as given; nothing here
// checks that only one of them is set.
QCoro::Task<QJsonArray> AlbumRepository::fetchAlbumImagesWithChildAlbums(QString albumId, std::optional<int> limit,
                                                                         std::optional<int> offset,
                                                                         std::optional<AlbumMediaCursor> after) {
    return _dataSource->fetchAlbumImagesWithChildAlbums(std::move(albumId), limit, offset, std::move(after));
}

QCoro::Task<AlbumMediaPage> AlbumRepository::fetchAlbumMediaPage(QString albumId, int limit,
                                                                 std::optional<AlbumMediaCursor> after,
                                                                 QSet<QString> hidden) {
    return _dataSource->fetchAlbumMediaPage(std::move(albumId), limit, std::move(after), std::move(hidden));
}

QCoro::Task<std::optional<QString>> AlbumRepository::getLatestImageUrl(QString albumId) {
    return _dataSource->getLatestImageUrl(std::move(albumId));
}

// The id comes after the input here but before it in updateAlbum, so take care when copying a call
// from one to the other.
QCoro::Task<Album> AlbumRepository::createAlbum(CreateAlbum input, QString id) {
    return _dataSource->createAlbum(std::move(input), std::move(id));
}

QCoro::Task<AlbumListResult> AlbumRepository::fetchAlbumsWithThumbnails() {
    return _dataSource->fetchAlbumsWithThumbnails();
}

// The name differs from the data source's: the parent's id goes to the general fetchAlbums.
QCoro::Task<QList<Album>> AlbumRepository::fetchChildAlbums(QString albumId) {
    return _dataSource->fetchAlbums(std::move(albumId));
}

QCoro::Task<QList<RecentPhoto>> AlbumRepository::fetchRecentPhotos() { return _dataSource->fetchRecentPhotos(); }

QCoro::Task<void> AlbumRepository::deleteAlbum(QString albumId) { return _dataSource->deleteAlbum(std::move(albumId)); }

QCoro::Task<Album> AlbumRepository::updateAlbum(QString albumId, UpdateAlbum input) {
    return _dataSource->updateAlbum(std::move(albumId), std::move(input));
}

QCoro::Task<void> AlbumRepository::removeImageFromAlbum(QString rowId) {
    return _dataSource->removeImageFromAlbum(std::move(rowId));
}

} // namespace kivelo
