// The album data source against the stand-in: the album list with counts and thumbnails, pages of
// an album's rows (also with rows deleted between pages), child albums, uploads with their rows,
// refused files and the clean-up after a failed record, album writes, and the households' policies.

#include "albums/album_fixture.h"
#include "common/optional_rpc_path.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/exception.h"
#include "repository/album_repository.h"
#include "supabase/answer_reader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

namespace {

QStringList idsOf(const QJsonArray &rows) {
    QStringList ids;
    for (const QJsonValue &row : rows) ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

QString failureOf(QCoro::Task<QString> task) {
    try {
        awaitTask(std::move(task));
    } catch (const std::exception &e) {
        return Exception::textOf(e);
    }
    return {};
}

} // namespace

class AlbumDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AlbumFixture> _fx;

    int objectsIn(const QString &albumId) {
        return _fx->count(QStringLiteral("select count(*) from storage.objects where service = 'media' and "
                                         "bucket_id = 'albums' and name like '%/%1/%'")
                              .arg(albumId));
    }

private slots:
    void initTestCase() {
        QString error;
        _fx = std::make_unique<AlbumFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreAlbumSeed();
    }

    void init() { _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice); }
    void cleanup() { _fx->clearFaults(); }
    void cleanupTestCase() {
        if (_fx) _fx->restoreAlbumSeed();
    }

    // The seeded list: order by sort order then newest, own rows counted (not the child's), and a
    // worker URL for each album's newest picture. The other household sees only its own album.
    void albumListCountsOwnRowsAndHasThumbnails() {
        const AlbumListResult list = awaitTask(_fx->source().fetchAlbumsWithThumbnails());
        QStringList ids;
        for (const Album &a : list.albums) ids.append(a.id());
        QCOMPARE(ids, (QStringList{kSummerTrip, kBirthdays, kGarden}));
        QVERIFY(list.albums.first().isFavorite());
        QCOMPARE(list.imageCounts.value(kSummerTrip), kSummerTripRows);
        QCOMPARE(list.imageCounts.value(kBirthdays), kBirthdaysRows);
        QCOMPARE(list.imageCounts.value(kGarden), kGardenRows);
        QCOMPARE(list.thumbnails.size(), 3);
        const QString workerObjects = _fx->backend->env().mediaWorkerUrl + QStringLiteral("/media/v1/object/albums/");
        for (const QString &url : list.thumbnails) QVERIFY2(url.startsWith(workerObjects), qPrintable(url));

        _fx->signIn(QStringLiteral("carol@kivelo.test"), kGreenHouse, kCarol);
        const AlbumListResult green = awaitTask(_fx->source().fetchAlbumsWithThumbnails());
        QCOMPARE(green.albums.size(), 1);
        QCOMPARE(green.albums.first().id(), kOurGarden);
        QCOMPARE(green.imageCounts.value(kOurGarden), 1);
    }

    // A thumbnail URL reads the stored bytes; an image without key or path has none.
    void thumbnailUrlServesTheStoredPicture() {
        const QString url = awaitTask(_fx->source().getAlbumThumbnailUrl(imageId(3)));
        const auto reply = _fx->backend->send("GET", url.mid(_fx->backend->env().url.size()));
        QCOMPARE(reply.status, 200);
        QImage picture;
        QVERIFY(picture.loadFromData(reply.body));
        QCOMPARE(picture.size(), QSize(160, 120));

        // Signed from the image a page row embeds, or, when it lacks the columns, read by its id:
        // the same picture either way.
        const QJsonArray page = awaitTask(_fx->source().fetchAlbumImagesWithChildAlbums(kSummerTrip, 60, 0));
        QJsonObject embedded;
        for (const QJsonValue &row : page) {
            const QJsonObject image = row.toObject().value(QStringLiteral("app_images")).toObject();
            if (image.value(QStringLiteral("id")).toString() == imageId(3)) embedded = image;
        }
        QVERIFY(!embedded.isEmpty());
        const QJsonObject idOnly{{QStringLiteral("id"), imageId(3)}};
        for (const QJsonObject &image : {embedded, idOnly}) {
            const QString signedUrl = awaitTask(_fx->source().getThumbnailUrlOf(image));
            const auto signedReply = _fx->backend->send("GET", signedUrl.mid(_fx->backend->env().url.size()));
            QCOMPARE(signedReply.status, 200);
            QCOMPARE(signedReply.body, reply.body);
        }

        _fx->sql(QStringLiteral("update public.app_images set file_path = '', r2_object_key = null where id = '%1'")
                     .arg(imageId(4)));
        QCOMPARE(failureOf(_fx->source().getAlbumImageUrl(imageId(4))),
                 QStringLiteral("Exception: No valid file path found"));
        QCOMPARE(failureOf(_fx->source().getAlbumImageUrl(QStringLiteral("83000000-0000-4000-8000-0000000000ff"))),
                 QStringLiteral("Exception: Image not found"));
        _fx->restoreAlbumSeed();
    }

    // The trip and its child album hold 42 rows: pages of 30 and 12, newest first, the child's
    // rows marked with its title. A row deleted after the first page (and one added) neither
    // shifts the second page nor repeats in it; two rows of one instant stay on their pages.
    void pagesFollowTheLastRowAcrossDeletions() {
        AlbumDataSource source = _fx->source();
        const QJsonArray first = awaitTask(source.fetchAlbumImagesWithChildAlbums(kSummerTrip, 30, 0));
        QCOMPARE(first.size(), 30);
        QCOMPARE(first.first().toObject().value(QStringLiteral("id")).toString(), rowId(62)); // a video, newest
        // The two videos, then the beach day's rows 40..31 (newer than the trip's pictures 30..1).
        const QJsonObject child = first.at(2).toObject();
        QCOMPARE(child.value(QStringLiteral("id")).toString(), rowId(40));
        QCOMPARE(child.value(QStringLiteral("is_from_child_album")).toBool(), true);
        QCOMPARE(child.value(QStringLiteral("album_title")).toString(), QStringLiteral("Beach day"));
        QCOMPARE(first.at(0).toObject().value(QStringLiteral("is_from_child_album")).toBool(), false);

        // Meanwhile another member removes a row of the first page and uploads a new one.
        _fx->sql(QStringLiteral("delete from public.album_images where id = '%1';"
                                "insert into public.album_images (album_id, image_id, group_id, created_at) values "
                                "('%2', '%3', '%4', now())")
                     .arg(rowId(20), kSummerTrip, imageId(20), kSatoFamily));
        const auto cursor = AlbumMediaCursor::after(first.last().toObject());
        QVERIFY(cursor);
        const QJsonArray second =
            awaitTask(source.fetchAlbumImagesWithChildAlbums(kSummerTrip, 30, std::nullopt, cursor));
        QCOMPARE(second.size(), 12);
        QStringList all = idsOf(first) + idsOf(second);
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 42);
        QVERIFY(all.contains(rowId(21)) && all.contains(rowId(22))); // the same created_at
        _fx->restoreAlbumSeed();
    }

    // The album page's form of the same read: the rows made compact (and a hidden one left out) on
    // a reader thread, however small the page; the cursor follows the last row returned, hidden or not.
    void mediaPagesAreTheRowsMadeCompactOffTheWindow() {
        AlbumDataSource source = _fx->source();
        const QJsonArray first = awaitTask(source.fetchAlbumImagesWithChildAlbums(kSummerTrip, 30, 0));
        std::atomic<QThread *> readOn = nullptr;
        AnswerReader::setLargeReadHook([&readOn](qsizetype) { readOn = QThread::currentThread(); });
        const auto unhook = qScopeGuard([] { AnswerReader::setLargeReadHook(nullptr); });
        const QString hidden = first.last().toObject().value(QStringLiteral("id")).toString();
        const AlbumMediaPage page = awaitTask(source.fetchAlbumMediaPage(kSummerTrip, 30, std::nullopt, {hidden}));
        QVERIFY(readOn.load() != nullptr && readOn.load() != QThread::currentThread());
        QCOMPARE(page.returned, 30);
        AlbumMediaRows expected = AlbumMediaRows::from(first);
        expected.removeId(hidden);
        QVERIFY(page.rows == expected);
        QCOMPARE(page.rows.at(2).value(QStringLiteral("album_title")).toString(), QStringLiteral("Beach day"));
        QVERIFY(page.next);
        QCOMPARE(page.next->id, hidden);

        const AlbumMediaPage second = awaitTask(source.fetchAlbumMediaPage(kSummerTrip, 30, page.next));
        QCOMPARE(second.returned, 12);
        QCOMPARE(second.rows.size(), 12);
        const AlbumMediaPage none =
            awaitTask(source.fetchAlbumMediaPage(kSummerTrip, 30, AlbumMediaCursor::after(second.rows.last())));
        QCOMPARE(none.returned, 0);
        QVERIFY(!none.next);
    }

    // Paging through 300 rows (three to an instant, so page ends fall between rows of one
    // instant) gives every row once, in the order of one whole read; each further page bounds its
    // read by the cursor's instant on its own, so the database starts at the cursor instead of
    // filtering the album from its newest row (the cost of a page then does not grow with its depth).
    void furtherPagesStartAtTheCursor() {
        _fx->sql(QStringLiteral("insert into public.album_images (album_id, image_id, group_id, created_at) "
                                "select '%1', '%2', '%3', timestamptz '2025-01-01T00:00:00Z' - (n / 3) * interval '1 second' "
                                "from generate_series(1, 300) n")
                     .arg(kGarden, imageId(56), kSatoFamily));
        AlbumDataSource source = _fx->source();
        const QJsonArray whole = awaitTask(source.fetchAlbumImagesWithChildAlbums(kGarden, 1000, 0));
        QCOMPARE(whole.size(), 300 + kGardenRows);
        QStringList urls;
        QList<QMetaObject::Connection> watching;
        for (auto *network : _fx->client->findChildren<QNetworkAccessManager *>()) {
            watching.append(connect(network, &QNetworkAccessManager::finished, this, [&urls](QNetworkReply *reply) {
                urls.append(QUrl::fromPercentEncoding(reply->url().toEncoded()));
            }));
        }
        const auto unwatch = qScopeGuard([&watching] {
            for (const auto &connection : std::as_const(watching)) QObject::disconnect(connection);
        });
        QJsonArray page = awaitTask(source.fetchAlbumImagesWithChildAlbums(kGarden, 30, 0));
        QStringList paged = idsOf(page);
        while (page.size() == 30) {
            const auto cursor = AlbumMediaCursor::after(page.last().toObject());
            QVERIFY(cursor);
            urls.clear();
            page = awaitTask(source.fetchAlbumImagesWithChildAlbums(kGarden, 30, std::nullopt, cursor));
            paged += idsOf(page);
            const QStringList reads = urls.filter(QStringLiteral("/rest/v1/album_images"));
            QCOMPARE(reads.size(), 1);
            QVERIFY2(reads.first().contains(QStringLiteral("created_at=lte.") + cursor->createdAt), qPrintable(reads.first()));
        }
        QCOMPARE(paged, idsOf(whole));
        _fx->restoreAlbumSeed();
    }

    // Rows of a grandchild album are not part of the album's list; the child's are.
    void grandchildRowsAreLeftOut() {
        _fx->sql(QStringLiteral("insert into public.albums (id, group_id, parent_album_id, title, created_by_user_id) "
                                "values ('82000000-0000-4000-8000-0000000000aa', '%1', '%2', 'Sandcastles', '%3');"
                                "update public.album_images set album_id = '82000000-0000-4000-8000-0000000000aa' "
                                "where id = '%4'")
                     .arg(kSatoFamily, kBeachDay, kAlice, rowId(31)));
        const QJsonArray rows = awaitTask(_fx->source().fetchAlbumImagesWithChildAlbums(kSummerTrip, 100, 0));
        QCOMPARE(rows.size(), kSummerTripRows + kBeachDayRows - 1);
        QVERIFY(!idsOf(rows).contains(rowId(31)));
        const QList<Album> children = awaitTask(AlbumRepository(std::make_shared<AlbumDataSource>(_fx->source()))
                                                    .fetchChildAlbums(kSummerTrip));
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first().title(), QStringLiteral("Beach day"));
        _fx->restoreAlbumSeed();
    }

    // Three files, one a video: each is stored, then recorded as an app_images row and a row of
    // the album carrying one instant; the MIME type comes from the extension in any case.
    void uploadRecordsEveryFile() {
        QTemporaryDir dir;
        const QStringList files{writePicture(QDir(dir.path()), QStringLiteral("one.png")),
                                writePicture(QDir(dir.path()), QStringLiteral("TWO.JPG")),
                                writeBytes(QDir(dir.path()), QStringLiteral("clip.MP4"), mp4Bytes())};
        QList<std::tuple<int, int, double>> progress;
        const auto outcome = awaitTask(_fx->source().uploadImagesToAlbum(
            kGarden, files, [&](int current, int total, double fraction) { progress.append({current, total, fraction}); }));
        QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.value(0).second));
        QCOMPARE(outcome.imageIds.size(), 3);
        QCOMPARE(OptionalRpc::of(_fx->client.get()).lastPath(QStringLiteral("add_album_media")), expectedOptionalPath());
        QCOMPARE(std::get<0>(progress.first()), 1);
        QCOMPARE(progress.last(), std::make_tuple(3, 3, 1.0));
        const QString rows = _fx->sql(
            QStringLiteral("select string_agg(i.mime_type || ' ' || i.type || ' ' || (i.file_path = i.r2_object_key) || "
                           "' ' || (i.created_at = ai.created_at) || ' ' || ai.added_by_user_id, ',' order by "
                           "i.mime_type) from public.app_images i join public.album_images ai on ai.image_id = i.id "
                           "where i.id in ('%1')")
                .arg(outcome.imageIds.join(QStringLiteral("','"))));
        QCOMPARE(rows, QStringLiteral("image/jpeg jpeg true true %1,image/png png true true %1,video/mp4 mp4 true true %1")
                           .arg(kAlice));
        QCOMPARE(objectsIn(kGarden), kGardenRows + 3);
        _fx->restoreAlbumSeed();
    }

    // Files that are not pictures or videos (by name or by content), or cannot be found, are
    // refused before anything is stored; the other files of the batch still go up.
    void refusedFilesStoreNothing() {
        QTemporaryDir dir;
        const QString text = writeBytes(QDir(dir.path()), QStringLiteral("notes.txt"), "hello");
        const QString noExtension = writeBytes(QDir(dir.path()), QStringLiteral("README"), "hello");
        const QString missing = dir.filePath(QStringLiteral("gone.png"));
        const QString good = writePicture(QDir(dir.path()), QStringLiteral("good.png"));
        const QString fakePhoto = writeBytes(QDir(dir.path()), QStringLiteral("holiday.jpg"), "just some text");
        const QString fakeVideo = writeBytes(QDir(dir.path()), QStringLiteral("clip.mp4"), QByteArray(3000, 'v'));
        const QString cutPhoto = writeBytes(QDir(dir.path()), QStringLiteral("cut.png"),
                                            QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        const auto outcome = awaitTask(_fx->source().uploadImagesToAlbum(
            kGarden, {text, missing, good, noExtension, fakePhoto, fakeVideo, cutPhoto}, {}));
        QCOMPARE(outcome.imageIds.size(), 1);
        QCOMPARE(outcome.failures.size(), 6);
        QCOMPARE(outcome.failures.at(0).second, QStringLiteral("Exception: Not a picture or video: ") + text);
        QCOMPARE(outcome.failures.at(1).second, QStringLiteral("Exception: File not found: ") + missing);
        QCOMPARE(outcome.failures.at(3).second, QStringLiteral("Exception: holiday.jpg: Not a picture or video"));
        QCOMPARE(outcome.failures.at(4).second, QStringLiteral("Exception: clip.mp4: Not a picture or video"));
        QCOMPARE(outcome.failures.at(5).second, QStringLiteral("Exception: cut.png: Not a picture or video"));
        QCOMPARE(objectsIn(kGarden), kGardenRows + 1);

        _fx->signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, QString());
        QCOMPARE(failureOf(_fx->source().uploadImageToAlbum(kGarden, good, {})),
                 QStringLiteral("Exception: Group or User not found"));
        _fx->restoreAlbumSeed();
    }

    // When the rows cannot be written after the file was stored, neither row exists, the caller
    // hears the failure, and the stored object stays in the worker's bucket.
    void failedRecordLeavesTheStoredObject() {
        QTemporaryDir dir;
        const QString picture = writePicture(QDir(dir.path()), QStringLiteral("lost.png"));
        const int images = _fx->count(QStringLiteral("select count(*) from public.app_images"));
        // Without the server function the picture's row is written first and the album's link
        // fails: the picture's row is deleted again.
        _fx->failOnce(backendLacksOptionalFunctions() ? QStringLiteral("/rest/v1/album_images")
                                                      : QStringLiteral("/rest/v1/rpc/add_album_media"),
                      QStringLiteral("POST"));
        QVERIFY(!failureOf(_fx->source().uploadImageToAlbum(kGarden, picture, {})).isEmpty());
        QCOMPARE(objectsIn(kGarden), kGardenRows + 1);
        QCOMPARE(_fx->count(QStringLiteral("select count(*) from public.app_images")), images);

        // A refused row (another household's album) is rolled back as a whole as well.
        QVERIFY(!failureOf(_fx->source().uploadImageToAlbum(kOurGarden, picture, {})).isEmpty());
        QCOMPARE(_fx->count(QStringLiteral("select count(*) from public.app_images")), images);

        // Without the function, when the link is refused and deleting the picture's row fails as
        // well, the caller hears the link's refusal, not the clean-up's failure.
        if (backendLacksOptionalFunctions()) {
            _fx->failOnce(QStringLiteral("/rest/v1/app_images"), QStringLiteral("DELETE"), 503);
            const QString failure = failureOf(_fx->source().uploadImageToAlbum(kOurGarden, picture, {}));
            _fx->sql(QStringLiteral("delete from public.app_images a where to_jsonb(a)::text like '%%%1%%'").arg(kOurGarden));
            QVERIFY2(!failure.isEmpty() && !failure.contains(QStringLiteral("Injected")), qPrintable(failure));
        }
        _fx->restoreAlbumSeed();
    }

    // Create, edit (an empty description clears it; the time is stored as the instant it was) and
    // delete, which takes the child albums along and keeps the rows without an album.
    void albumWrites() {
        AlbumDataSource source = _fx->source();
        const Album made = awaitTask(source.createAlbum(CreateAlbum({.parentAlbumId = kGarden,
                                                                     .title = QStringLiteral("Seedlings"),
                                                                     .description = QStringLiteral("Tomatoes"),
                                                                     .coverImageId = std::nullopt,
                                                                     .sortOrder = 0})));
        QCOMPARE(made.parentAlbumId(), std::optional<QString>(kGarden));
        QCOMPARE(made.createdByUserId(), kAlice);
        const Album edited = awaitTask(source.updateAlbum(
            made.id(), UpdateAlbum({.title = QStringLiteral("Seedlings 2026"), .description = std::nullopt})));
        QCOMPARE(edited.title(), QStringLiteral("Seedlings 2026"));
        QCOMPARE(edited.description(), std::nullopt);
        // The edit is stamped with the client's own clock (which a test run may have moved).
        QCOMPARE(_fx->sql(QStringLiteral("select abs(extract(epoch from '%2'::timestamptz - updated_at)) < 120 "
                                         "from public.albums where id = '%1'")
                              .arg(made.id(), AppClock::nowUtc().toString(Qt::ISODateWithMs))),
                 QStringLiteral("t"));

        awaitTask(source.deleteAlbum(kSummerTrip));
        QCOMPARE(_fx->count(QStringLiteral("select count(*) from public.albums where id in ('%1', '%2')")
                                .arg(kSummerTrip, kBeachDay)),
                 0);
        QCOMPARE(_fx->count(QStringLiteral("select count(*) from public.album_images where album_id is null")),
                 kSummerTripRows + kBeachDayRows);
        _fx->restoreAlbumSeed();
    }

    // The policies keep households apart: another household's member reads none of the albums or
    // rows, cannot put a picture of the Sato family into their own album, nor write in Alice's name.
    void householdsStayApart() {
        const QString carol = _fx->backend->accessToken(QStringLiteral("carol@kivelo.test"));
        auto reply = _fx->backend->rest("GET", QStringLiteral("/rest/v1/albums?select=id&group_id=eq.%1").arg(kSatoFamily),
                                        carol);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.trimmed(), QByteArray("[]"));
        reply = _fx->backend->rest(
            "POST", QStringLiteral("/rest/v1/album_images"), carol,
            QStringLiteral("{\"album_id\":\"%1\",\"image_id\":\"%2\",\"group_id\":\"%3\",\"added_by_user_id\":\"%4\"}")
                .arg(kOurGarden, imageId(1), kGreenHouse, kCarol)
                .toUtf8());
        QVERIFY2(reply.status == 403 || reply.status == 401, reply.body.constData());
        reply = _fx->backend->rest("POST", QStringLiteral("/rest/v1/albums"), carol,
                                   QStringLiteral("{\"group_id\":\"%1\",\"title\":\"x\",\"created_by_user_id\":\"%2\"}")
                                       .arg(kGreenHouse, kAlice)
                                       .toUtf8());
        QVERIFY2(reply.status == 403 || reply.status == 401, reply.body.constData());
    }
};

QTEST_GUILESS_MAIN(AlbumDataSourceTest)
#include "album_data_source_test.moc"
