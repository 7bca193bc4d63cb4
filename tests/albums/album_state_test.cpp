// The album's state against the stand-in: pages of 30 with deleted rows hidden, the end of the
// list, a deletion reloading the first page, the album list's additions and removals, and the
// child albums.

#include "albums/album_fixture.h"
#include "state/album/album_state.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

class AlbumStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AlbumFixture> _fx;
    std::unique_ptr<ProviderContainer> _container;

    const PaginatedAlbumImagesState &pages(const QString &albumId) {
        return _container->read(paginatedAlbumImagesProvider(albumId));
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<AlbumFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreAlbumSeed();
    }

    void init() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
        _container = std::make_unique<ProviderContainer>();
        _fx->useWorker(_container->read(r2StorageServiceProvider));
    }
    void cleanup() { _container.reset(); }

    // The trip and its child: 42 rows. Two rows of the first page deleted earlier are hidden, and
    // the second page still starts after the thirtieth row the backend returned.
    void pagesHideDeletedRows() {
        _container->notifier(deletedImageIdsProvider).addDeletedId(rowId(62));
        _container->notifier(deletedImageIdsProvider).addDeletedId(rowId(40));
        auto subscription = _container->listen(paginatedAlbumImagesProvider(kSummerTrip), [](const auto &) {});
        QVERIFY(pages(kSummerTrip).isLoading);
        QTRY_VERIFY(!pages(kSummerTrip).isLoading);
        QCOMPARE(pages(kSummerTrip).images.size(), 28);
        QVERIFY(pages(kSummerTrip).hasMore);
        auto &notifier = _container->notifier(paginatedAlbumImagesProvider(kSummerTrip));
        awaitTask(notifier.loadMore());
        QCOMPARE(pages(kSummerTrip).images.size(), 40);
        QVERIFY(!pages(kSummerTrip).hasMore);
        awaitTask(notifier.loadMore()); // nothing left: no request, nothing changes
        QCOMPARE(pages(kSummerTrip).images.size(), 40);
    }

    // Exactly one page's worth: the first page expects more, the next one is empty and ends it.
    void exactlyOnePageEndsWithAnEmptyPage() {
        _fx->sql(QStringLiteral("insert into public.album_images (album_id, image_id, group_id, created_at) "
                                "select '%1', '%2', '%3', now() - n * interval '1 second' from generate_series(1, %4) n")
                     .arg(kGarden, imageId(56), kSatoFamily)
                     .arg(30 - kGardenRows));
        auto subscription = _container->listen(paginatedAlbumImagesProvider(kGarden), [](const auto &) {});
        QTRY_VERIFY(!pages(kGarden).isLoading);
        QCOMPARE(pages(kGarden).images.size(), 30);
        QVERIFY(pages(kGarden).hasMore);
        awaitTask(_container->notifier(paginatedAlbumImagesProvider(kGarden)).loadMore());
        QCOMPARE(pages(kGarden).images.size(), 30);
        QVERIFY(!pages(kGarden).hasMore);
        _fx->restoreAlbumSeed();
    }

    // Deleting a row makes every open list start over from its first page without the row.
    void deletionReloadsTheFirstPage() {
        auto subscription = _container->listen(paginatedAlbumImagesProvider(kBirthdays), [](const auto &) {});
        QTRY_VERIFY(!pages(kBirthdays).isLoading);
        QCOMPARE(pages(kBirthdays).images.size(), kBirthdaysRows);
        QVERIFY(!pages(kBirthdays).hasMore);
        _container->notifier(deletedImageIdsProvider).addDeletedId(rowId(45));
        _container->flush();
        QVERIFY(pages(kBirthdays).isLoading);
        QTRY_VERIFY(!pages(kBirthdays).isLoading);
        QCOMPARE(pages(kBirthdays).images.size(), kBirthdaysRows - 1);
    }

    // A failing first page is the state's error; Refresh starts over.
    void failedFirstPageIsAnError() {
        _fx->failOnce(QStringLiteral("/rest/v1/album_images"), QStringLiteral("GET"));
        auto subscription = _container->listen(paginatedAlbumImagesProvider(kGarden), [](const auto &) {});
        QTRY_VERIFY(!pages(kGarden).isLoading);
        QVERIFY(pages(kGarden).error);
        QVERIFY(pages(kGarden).images.isEmpty());
        _container->notifier(paginatedAlbumImagesProvider(kGarden)).refresh();
        QTRY_VERIFY(!pages(kGarden).isLoading);
        QVERIFY(!pages(kGarden).error);
        QCOMPARE(pages(kGarden).images.size(), kGardenRows);
    }

    void albumListAddsAndRemoves() {
        auto subscription = _container->listen(albumListPageNotifierProvider, [](const auto &) {});
        const auto &list = [&]() -> const AlbumListPageState & { return _container->read(albumListPageNotifierProvider); };
        QTRY_VERIFY(!list().albums.isEmpty() && !list().isLoading);
        QCOMPARE(list().albums.size(), 3);
        QCOMPARE(list().imageCounts.value(kSummerTrip), kSummerTripRows);
        auto &notifier = _container->notifier(albumListPageNotifierProvider);
        Album::Fields fields;
        fields.id = QStringLiteral("x");
        fields.groupId = kSatoFamily;
        fields.title = QStringLiteral("New");
        const Album extra(fields);
        notifier.addAlbum(extra);
        QCOMPARE(list().albums.last().id(), QStringLiteral("x"));
        notifier.removeAlbum(QStringLiteral("nope"));
        QCOMPARE(list().albums.size(), 4);
        notifier.removeAlbum(QStringLiteral("x"));
        QCOMPARE(list().albums.size(), 3);
        awaitTask(notifier.refresh());
        QCOMPARE(list().albums.size(), 3);
    }

    void childAlbums() {
        auto subscription = _container->listen(childAlbumsProvider(kSummerTrip), [](const auto &) {});
        QTRY_VERIFY(_container->read(childAlbumsProvider(kSummerTrip)).hasValue());
        const QList<Album> children = *_container->read(childAlbumsProvider(kSummerTrip)).valueOrNull();
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().id(), kBeachDay);
    }
};

QTEST_GUILESS_MAIN(AlbumStateTest)
#include "album_state_test.moc"
