#pragma once

#include "model/core/album/album.h"
#include "model/core/album/album_media_rows.h"
#include "reactive/reactive.h"
#include "repository/album_repository.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace kivelo {

inline const Provider<std::shared_ptr<AlbumRepository>> albumRepositoryProvider{
    [](Ref &ref) { return std::make_shared<AlbumRepository>(ref.watch(albumDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("albumRepositoryProvider")}};

// The album page's list: the group's top-level albums with their thumbnails and image counts.
struct AlbumListPageState {
    QList<Album> albums;
    QHash<QString, QString> thumbnails;
    QHash<QString, int> imageCounts; // a missing entry means 0
    bool isLoading = false;
    // The text form of the last load's failure; empty after a load that worked. The albums shown
    // before stay, so a failed reload loses nothing on screen.
    QString errorText;
};

class AlbumListPageNotifier : public Notifier<AlbumListPageState> {
public:
    // Loads the list again; done when the load is.
    QCoro::Task<void> refresh();
    // Appends a newly made album (it has no thumbnail or count until the next load).
    void addAlbum(Album album);
    void removeAlbum(const QString &id);

protected:
    AlbumListPageState build() override;

private:
    QCoro::Task<void> load();
    quint64 _loads = 0; // the newest load; an older one's late result is dropped
};

inline const NotifierProvider<AlbumListPageNotifier> albumListPageNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("albumListPageNotifierProvider")}};

// The album_images row ids deleted since the client started.
class DeletedImageIdsNotifier : public Notifier<QSet<QString>> {
public:
    void addDeletedId(const QString &id);

protected:
    QSet<QString> build() override { return {}; }
};

inline const NotifierProvider<DeletedImageIdsNotifier> deletedImageIdsProvider{
    {.keepAlive = true, .name = QStringLiteral("deletedImageIdsProvider")}};

// The rows of an album and its direct child albums, page by page, newest first.
struct PaginatedAlbumImagesState {
    AlbumMediaRows images;
    bool isLoading = true;
    bool hasMore = true;
    std::exception_ptr error; // the first page's failure

    QString errorText() const;
    bool operator==(const PaginatedAlbumImagesState &other) const = default;
};

class PaginatedAlbumImagesNotifier : public Notifier<PaginatedAlbumImagesState> {
public:
    static constexpr int kPageSize = 30;

    explicit PaginatedAlbumImagesNotifier(QString albumId) : _albumId(std::move(albumId)) {}

    // The next page, unless one is loading or none is left. Done when that page is.
    QCoro::Task<void> loadMore();
    // Back to the first page (not awaited).
    void refresh();
    void removeImage(const QString &id);

    const QString &albumId() const { return _albumId; }

protected:
    PaginatedAlbumImagesState build() override;

private:
    QCoro::Task<void> loadInitial(quint64 start);

    QString _albumId;
    QSet<QString> _deletedIds;
    std::shared_ptr<AlbumRepository> _repository;
    // Where the next page starts: after the last row the backend returned, hidden ones included.
    std::optional<AlbumMediaCursor> _cursor;
    // Counts the starts (creation, refresh): a page of an earlier start that arrives late is dropped.
    quint64 _start = 0;
};

inline const NotifierProviderFamily<PaginatedAlbumImagesNotifier, QString> paginatedAlbumImagesProvider{
    {.keepAlive = false, .name = QStringLiteral("paginatedAlbumImagesProvider")}};

QCoro::Task<QList<Album>> loadChildAlbums(Ref ref, QString albumId);
inline const FutureProviderFamily<QList<Album>, QString> childAlbumsProvider{
    &loadChildAlbums, {.keepAlive = true, .name = QStringLiteral("childAlbumsProvider")}};

// The saved group's newest album pictures (the dashboard), by the group's id: read once and kept
// while the client runs, each household's apart, so that after a switch of the household the
// dashboard never shows the previous one's pictures.
QCoro::Task<QList<RecentPhoto>> loadRecentPhotos(Ref ref, QString groupId);
inline const FutureProviderFamily<QList<RecentPhoto>, QString> recentPhotosProvider{
    &loadRecentPhotos, {.keepAlive = true, .name = QStringLiteral("recentPhotosProvider")}};

} // namespace kivelo
