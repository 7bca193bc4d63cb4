/*
 * Loads the album list, the paged pictures of one album and two one-off reads, and keeps the first
 * two as notifier state. A load marks the state as loading, awaits the repository, then checks
 * that its notifier still exists and that no newer load has begun before it writes a result. That
 * check relies on counters raised at each start. Further pages also depend on _cursor, which moves
 * on only after a page has arrived.
 */
#include "state/album/album_state.h"

#include "foundation/core/exception.h"

#include <QLoggingCategory>
#include <QTimer>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcAlbumState, "kivelo.state.albums")

} // namespace

// --- album list -----------------------------------------------------------------------------------

AlbumListPageState AlbumListPageNotifier::build() {
    // load() reads and replaces the state that build() is still about to return, so it starts from
    // the event loop afterwards. With this as context, the timer does not fire once the notifier
    // is destroyed.
    QTimer::singleShot(0, this, [this] { launch(load(), QStringLiteral("AlbumListPageNotifier")); });
    return {};
}

QCoro::Task<void> AlbumListPageNotifier::refresh() { return load(); }

QCoro::Task<void> AlbumListPageNotifier::load() {
    ObjectGuard guard(this);
    const quint64 mine = ++_loads;
    AlbumListPageState loading = state();
    loading.isLoading = true;
    setState(loading);
    auto repository = ref().read(albumRepositoryProvider);
    // Left empty on failure, which keeps a failed load apart from one that found no albums.
    std::optional<AlbumListResult> result;
    QString failure;
    try {
        result = co_await repository->fetchAlbumsWithThumbnails();
    } catch (const std::exception &e) {
        failure = Exception::textOf(e);
        qCWarning(lcAlbumState).noquote() << "Album list failed:" << failure;
    }
    // The guard comes first, since _loads may only be read while the notifier exists. A superseded
    // load leaves isLoading alone; the newer one clears it.
    if (!guard || mine != _loads) co_return;
    AlbumListPageState next = state();
    if (result) {
        next.albums = result->albums;
        next.thumbnails = result->thumbnails;
        next.imageCounts = result->imageCounts;
    }
    next.errorText = failure;
    next.isLoading = false;
    setState(next);
}

void AlbumListPageNotifier::addAlbum(Album album) {
    AlbumListPageState next = state();
    next.albums.append(std::move(album));
    setState(next);
}

// Only the list entry goes; a thumbnail or count under this id stays in its map until a load
// succeeds.
void AlbumListPageNotifier::removeAlbum(const QString &id) {
    AlbumListPageState next = state();
    next.albums.removeIf([&](const Album &album) { return album.id() == id; });
    setState(next);
}

// --- deleted rows ---------------------------------------------------------------------------------

void DeletedImageIdsNotifier::addDeletedId(const QString &id) {
    QSet<QString> next = state();
    next.insert(id);
    setState(next);
}

// --- pages ----------------------------------------------------------------------------------------

QString PaginatedAlbumImagesState::errorText() const { return error ? Exception::textOf(error) : QString(); }

PaginatedAlbumImagesState PaginatedAlbumImagesNotifier::build() {
    _deletedIds = ref().watch(deletedImageIdsProvider);
    _repository = ref().watch(albumRepositoryProvider);
    const quint64 start = ++_start;
    QTimer::singleShot(0, this, [this, start] {
        launch(loadInitial(start), QStringLiteral("PaginatedAlbumImagesNotifier"));
    });
    return {};
}

QCoro::Task<void> PaginatedAlbumImagesNotifier::loadInitial(quint64 start) {
    ObjectGuard guard(this);
    // A refresh may come before the timer set in build() fires: build() made start 1, refresh()
    // made it 2, and the delayed call with 1 ends here.
    if (start != _start) co_return;
    _cursor.reset();
    auto repository = _repository;
    AlbumMediaPage page;
    std::exception_ptr failure;
    try {
        page = co_await repository->fetchAlbumMediaPage(_albumId, kPageSize, std::nullopt, _deletedIds);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard || start != _start) co_return;
    PaginatedAlbumImagesState next;
    next.isLoading = false;
    if (failure) {
        // hasMore keeps its default of true and _cursor is empty, so a later loadMore() asks for
        // the first page again.
        next.error = failure;
    } else {
        if (page.returned > 0) _cursor = page.next;
        // Copied here, like every further page: kept as they came, the rows would hold on to the
        // heap of the thread that read them for as long as the album stays open.
        next.images.append(page.rows);
        // A full page means there may be more. With exactly 60 rows the second page returns 30 and
        // hasMore stays true; the third returns 0 and ends the paging.
        next.hasMore = page.returned >= kPageSize && _cursor.has_value();
    }
    setState(next);
}

QCoro::Task<void> PaginatedAlbumImagesNotifier::loadMore() {
    // The loading state is set before the first wait, so a second call made meanwhile stops here
    // and the same page is not appended twice.
    if (state().isLoading || !state().hasMore) co_return;
    ObjectGuard guard(this);
    const quint64 start = _start;
    PaginatedAlbumImagesState loading;
    loading.images = state().images;
    loading.hasMore = state().hasMore;
    loading.isLoading = true;
    setState(loading);
    auto repository = _repository;
    const std::optional<AlbumMediaCursor> cursor = _cursor;
    AlbumMediaPage page;
    bool failed = false;
    try {
        page = co_await repository->fetchAlbumMediaPage(_albumId, kPageSize, cursor, _deletedIds);
    } catch (const std::exception &e) {
        qCWarning(lcAlbumState).noquote() << "Album page failed:" << Exception::textOf(e);
        failed = true;
    }
    if (!guard || start != _start) co_return;
    PaginatedAlbumImagesState next;
    // Read again after the wait, so that a picture removed while the page was on its way does not
    // come back.
    next.images = state().images;
    next.hasMore = state().hasMore;
    next.isLoading = false;
    // After a failure the cursor and hasMore stay as they were, and the next call asks for the
    // same page.
    if (!failed) {
        if (page.returned > 0) _cursor = page.next;
        next.images.append(page.rows);
        next.hasMore = page.returned >= kPageSize && _cursor.has_value();
    }
    setState(next);
}

void PaginatedAlbumImagesNotifier::refresh() {
    // Raised before anything else, so a page still under way can no longer match. The fresh state
    // counts as loading, which also holds back loadMore().
    const quint64 start = ++_start;
    _cursor.reset();
    setState(PaginatedAlbumImagesState{});
    launch(loadInitial(start), QStringLiteral("PaginatedAlbumImagesNotifier"));
}

void PaginatedAlbumImagesNotifier::removeImage(const QString &id) {
    PaginatedAlbumImagesState next = state();
    next.images.removeId(id);
    setState(next);
}

// --- child albums ---------------------------------------------------------------------------------

QCoro::Task<QList<Album>> loadChildAlbums(Ref ref, QString albumId) {
    auto repository = ref.watch(albumRepositoryProvider);
    co_return co_await repository->fetchChildAlbums(albumId);
}

// The group id is not used for the read; it only keeps the provider's results apart by group.
QCoro::Task<QList<RecentPhoto>> loadRecentPhotos(Ref ref, QString) {
    const std::shared_ptr<AlbumRepository> repository = ref.watch(albumRepositoryProvider);
    co_return co_await repository->fetchRecentPhotos();
}

} // namespace kivelo
