// The album's records: the album reader's rules and writer, the two inputs' bodies, and the
// readers of an album image row (video, child album, the download's default file name).

#include "foundation/core/record_format_exception.h"
#include "model/core/album/album.h"
#include "model/core/album/album_media_row.h"
#include "model/core/album/album_media_rows.h"
#include "model/core/album/create_album.h"

#include <QJsonDocument>
#include <QtTest>

#include <thread>
#include <vector>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

QJsonObject mediaRow(const QJsonValue &key, const QJsonValue &path, const QJsonValue &mime) {
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")},
                       {QStringLiteral("app_images"), QJsonObject{{QStringLiteral("id"), QStringLiteral("i1")},
                                                                  {QStringLiteral("r2_object_key"), key},
                                                                  {QStringLiteral("file_path"), path},
                                                                  {QStringLiteral("mime_type"), mime}}}};
}

QStringList idsOf(const AlbumMediaRows &rows) {
    QStringList ids;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The row read back is the one with this id: its text was not overwritten by another copy.
        if (rows.at(i).value(QStringLiteral("id")).toString() != rows.idAt(i)) return {QStringLiteral("<mixed up>")};
        ids << rows.idAt(i);
    }
    return ids;
}

AlbumMediaRows rowsWithIds(const QStringList &ids) {
    AlbumMediaRows rows;
    for (const QString &id : ids) rows.append(QJsonObject{{QStringLiteral("id"), id}});
    return rows;
}

} // namespace

class AlbumRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void minimalRowReadsAsTopLevelAlbum() {
        const Album album = Album::fromJson(
            json(R"({"id":"a","group_id":"g","title":"Trip","created_by_user_id":"u","sort_order":null,"is_favorite":null})"));
        QCOMPARE(album.parentAlbumId(), std::nullopt);
        QCOMPARE(album.sortOrder(), 0);
        QVERIFY(!album.isFavorite() && !album.isArchived());
        QCOMPARE(album.description(), std::nullopt);
        QCOMPARE(album.createdAt(), std::nullopt);
    }

    void fullRowRoundTrips() {
        const QJsonObject row = json(
            R"({"id":"a","group_id":"g","parent_album_id":"p","title":"Trip","description":"d","emoji":null,)"
            R"("cover_image_id":null,"sort_order":2,"is_favorite":true,"is_archived":false,"created_by_user_id":"u",)"
            R"("updated_by_user_id":"v","created_at":"2024-06-01T08:00:00+00:00","updated_at":null})");
        const Album album = Album::fromJson(row);
        QCOMPARE(album.parentAlbumId(), std::optional<QString>(QStringLiteral("p")));
        QVERIFY(album.createdAt() && album.createdAt()->isUtc());
        const QJsonObject written = album.toJson().toJsonObject();
        QCOMPARE(written.size(), 14);
        // Read back, it writes the same keys and values (albums have no value equality).
        QCOMPARE(Album::fromJson(written).toJson().toJsonObject(), written);
        QCOMPARE(album.toJson().keys().first(), QStringLiteral("id"));
    }

    void unreadableRows_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("no title") << QByteArray(R"({"id":"a","group_id":"g","created_by_user_id":"u"})") << "title";
        QTest::newRow("title a number") << QByteArray(R"({"id":"a","group_id":"g","title":3,"created_by_user_id":"u"})")
                                        << "title";
        QTest::newRow("bad date") << QByteArray(R"({"id":"a","group_id":"g","title":"t","created_by_user_id":"u",)"
                                                R"("created_at":"yesterday"})")
                                  << "created_at";
    }
    void unreadableRows() {
        QFETCH(QByteArray, row);
        QFETCH(QString, key);
        try {
            Album::fromJson(json(row.constData()));
            QFAIL("read");
        } catch (const RecordFormatException &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(key), e.what());
        }
    }

    void inputsWriteEveryKey() {
        const CreateAlbum create({.parentAlbumId = std::nullopt, .title = QStringLiteral("Trip"),
                                  .description = std::nullopt, .coverImageId = std::nullopt, .sortOrder = 0});
        QCOMPARE(QJsonDocument(create.toJson().toJsonObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"cover_image_id":null,"description":null,"parent_album_id":null,"sort_order":0,"title":"Trip"})"));
        const UpdateAlbum update({.title = QStringLiteral("Trip"), .description = std::nullopt});
        QCOMPARE(QJsonDocument(update.toJson().toJsonObject()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"description":null,"title":"Trip"})"));
    }

    void mediaRowReaders() {
        QVERIFY(AlbumMediaRow::isVideo(mediaRow(QJsonValue::Null, QJsonValue::Null, QStringLiteral("video/mp4"))));
        QVERIFY(!AlbumMediaRow::isVideo(mediaRow(QJsonValue::Null, QJsonValue::Null, QJsonValue::Null)));
        QVERIFY(!AlbumMediaRow::isVideo(QJsonObject{{QStringLiteral("id"), QStringLiteral("r")}}));
        QVERIFY(!AlbumMediaRow::isFromChildAlbum(QJsonObject{}));
        QCOMPARE(AlbumMediaRow::albumTitle(QJsonObject{}), QString());
        QCOMPARE(AlbumMediaRow::imageId(mediaRow(QJsonValue::Null, QJsonValue::Null, QJsonValue::Null)),
                 QStringLiteral("i1"));
    }

    // The grid's rows are held compactly: what the tiles, the preview and the download read of a row
    // reads back the same, the rest of the backend's row is not kept, and ids are found without
    // reading the rows.
    void compactRowsKeepWhatIsRead() {
        const QJsonObject whole = QJsonDocument::fromJson(R"({
            "id": "r1", "album_id": "a1", "image_id": "i1", "group_id": "g1", "display_order": 0,
            "is_favorite": false, "created_at": "2026-12-16T10:00:00+00:00", "updated_at": "2026-12-16T10:00:00+00:00",
            "is_from_child_album": true, "album_title": "Beach شاطئ",
            "albums": {"title": "Beach", "parent_album_id": "a0"},
            "app_images": {"id": "i1", "group_id": "g1", "file_path": "g1/a1/clip.mov", "size": 1234, "url": null,
                           "storage_provider": "cloudflare_r2", "storage_bucket": null, "mime_type": "video/quicktime",
                           "r2_object_key": "g1/a1/clip.mov", "thumbnail_r2_object_key": "g1/a1/clip.jpg",
                           "width": 1920, "height": 1080}})").object();
        AlbumMediaRows rows = AlbumMediaRows::from(QJsonArray{whole, mediaRow(QStringLiteral("k/photo.png"), QJsonValue::Null,
                                                                             QStringLiteral("image/png"))});
        rows.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("r3")}});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(idsOf(rows), (QStringList{QStringLiteral("r1"), QStringLiteral("r1"), QStringLiteral("r3")}));
        QCOMPARE(rows.indexOf(QStringLiteral("r3")), 2);
        QCOMPARE(rows.indexOf(QStringLiteral("r2")), -1);

        const QJsonObject row = rows.first();
        QCOMPARE(AlbumMediaRow::id(row), QStringLiteral("r1"));
        QCOMPARE(AlbumMediaRow::imageId(row), QStringLiteral("i1"));
        QVERIFY(AlbumMediaRow::isVideo(row));
        QVERIFY(AlbumMediaRow::isFromChildAlbum(row));
        QCOMPARE(AlbumMediaRow::albumTitle(row), whole.value(QStringLiteral("album_title")).toString());
        QCOMPARE(AlbumMediaRow::downloadFileName(row, QStringLiteral("media")),
                 AlbumMediaRow::downloadFileName(whole, QStringLiteral("media")));
        QCOMPARE(row.value(QStringLiteral("album_id")).toString(), QStringLiteral("a1"));
        QCOMPARE(row.value(QStringLiteral("created_at")), whole.value(QStringLiteral("created_at")));
        // Signing a thumbnail from the row needs every one of its storage keys, null ones included.
        const QJsonObject image = AlbumMediaRow::image(row);
        for (const char *key : {"storage_provider", "storage_bucket", "file_path", "r2_object_key", "thumbnail_r2_object_key"})
            QCOMPARE(image.value(QLatin1String(key)), AlbumMediaRow::image(whole).value(QLatin1String(key)));
        QVERIFY(image.contains(QStringLiteral("storage_bucket")));
        QVERIFY(!image.contains(QStringLiteral("width")));
        QVERIFY(!row.contains(QStringLiteral("albums")));
        QVERIFY(!row.contains(QStringLiteral("updated_at")));

        QCOMPARE(AlbumMediaRow::downloadFileName(rows.at(1), QStringLiteral("image")), QStringLiteral("photo.png"));
        QCOMPARE(rows.last(), (QJsonObject{{QStringLiteral("id"), QStringLiteral("r3")}}));

        rows.removeId(QStringLiteral("r1"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.idAt(0), QStringLiteral("r3"));
    }

    // Copies share their rows, and a further page is appended in place: every copy must still see
    // exactly the rows it had, whichever copy grows, shrinks or is grown from itself.
    void copiesOfRowsStayApart() {
        const AlbumMediaRows first = rowsWithIds({u"a"_s, u"b"_s});
        AlbumMediaRows grown = first;
        grown.append(rowsWithIds({u"c"_s}));
        QCOMPARE(idsOf(first), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(idsOf(grown), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QVERIFY(first != grown);

        // The older copy, no longer at the end of what it shares, grows apart from the newer one.
        AlbumMediaRows stale = first;
        stale.append(QJsonObject{{u"id"_s, u"x"_s}});
        QCOMPARE(idsOf(stale), (QStringList{u"a"_s, u"b"_s, u"x"_s}));
        QCOMPARE(idsOf(grown), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(grown.at(2).value(u"id"_s).toString(), u"c"_s);

        // Equal rows held apart compare equal; a removal leaves the copies it shared with alone.
        QCOMPARE(grown, rowsWithIds({u"a"_s, u"b"_s, u"c"_s}));
        AlbumMediaRows removed = grown;
        removed.removeId(u"b"_s);
        QCOMPARE(idsOf(removed), (QStringList{u"a"_s, u"c"_s}));
        QCOMPARE(idsOf(grown), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        removed.append(QJsonObject{{u"id"_s, u"d"_s}});
        QCOMPARE(idsOf(grown), (QStringList{u"a"_s, u"b"_s, u"c"_s}));

        // Grown by itself.
        grown.append(grown);
        QCOMPARE(idsOf(grown), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(idsOf(first), (QStringList{u"a"_s, u"b"_s}));

        // Each goes on growing after the others did: none writes where another's texts are.
        stale.append(QJsonObject{{u"id"_s, u"y"_s}});
        grown.append(QJsonObject{{u"id"_s, u"z"_s}});
        removed.append(QJsonObject{{u"id"_s, u"w"_s}});
        QCOMPARE(idsOf(stale), (QStringList{u"a"_s, u"b"_s, u"x"_s, u"y"_s}));
        QCOMPARE(idsOf(grown), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"a"_s, u"b"_s, u"c"_s, u"z"_s}));
        QCOMPARE(idsOf(removed), (QStringList{u"a"_s, u"c"_s, u"d"_s, u"w"_s}));
    }

    // A page of rows is read on a reader thread and handed over. What the open album keeps of it must
    // be made where it is appended, packed into a few large blocks: small blocks made on the reader
    // thread, kept for as long as the album is open, would keep most of that thread's heap resident
    // around them once the parse's much larger blocks are freed.
    void rowsHandedOverAreMadeWhereTheyAreKept() {
        constexpr int kPages = 100;
        constexpr int kPageRows = 30;
        std::vector<AlbumMediaRows> pages(kPages);
        std::thread reader([&pages] {
            for (int page = 0; page < kPages; ++page) {
                QJsonArray rows;
                for (int i = 0; i < kPageRows; ++i) {
                    QJsonObject row = mediaRow(u"g1/a1/%1.jpg"_s.arg(page * kPageRows + i), QJsonValue::Null, u"image/jpeg"_s);
                    row.insert(u"id"_s, u"row-%1"_s.arg(page * kPageRows + i));
                    rows.append(row);
                }
                pages[std::size_t(page)] = AlbumMediaRows::from(rows);
            }
        });
        reader.join();

        AlbumMediaRows kept;
        for (const AlbumMediaRows &page : pages) kept.append(page);
        QCOMPARE(kept.size(), kPages * kPageRows);
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const AlbumMediaRows &page = pages[std::size_t(i / kPageRows)];
            QVERIFY(kept.idAt(i).constData() != page.idAt(i % kPageRows).constData());
        }
        // 3,000 rows of about 200 bytes each in a few blocks, not one block each.
        QVERIFY2(kept.textBlockCount() <= 16, qPrintable(QString::number(kept.textBlockCount())));

        pages.clear();
        QCOMPARE(kept.idAt(2999), u"row-2999"_s);
        QCOMPARE(AlbumMediaRow::imageId(kept.at(2999)), u"i1"_s);
        QCOMPARE(AlbumMediaRow::image(kept.at(1234)).value(u"r2_object_key"_s).toString(), u"g1/a1/1234.jpg"_s);
        QCOMPARE(kept.indexOf(u"row-1500"_s), 1500);
    }

    // The default name is the key's last segment; it can never leave the chosen folder, hide
    // itself or name a device, whatever the backend sends.
    void downloadFileName_data() {
        QTest::addColumn<QJsonValue>("key");
        QTest::addColumn<QJsonValue>("path");
        QTest::addColumn<QJsonValue>("mime");
        QTest::addColumn<QString>("expected");
        const QJsonValue none = QJsonValue::Null;
        const QJsonValue video = QStringLiteral("video/mp4");
        QTest::newRow("picture") << QJsonValue(QStringLiteral("g/a/abc")) << none << none << "abc.jpg";
        QTest::newRow("video") << QJsonValue(QStringLiteral("g/a/abc")) << none << video << "abc.mp4";
        QTest::newRow("extension kept") << QJsonValue(QStringLiteral("g/a/abc.png")) << none << none << "abc.png";
        QTest::newRow("path when no key") << none << QJsonValue(QStringLiteral("g/x.webp")) << none << "x.webp";
        QTest::newRow("nothing") << none << none << none << "image.jpg";
        QTest::newRow("trailing slash") << QJsonValue(QStringLiteral("g/a/")) << none << none << "image.jpg";
        QTest::newRow("parent") << QJsonValue(QStringLiteral("g/a/..")) << none << none << "image.jpg";
        QTest::newRow("backslashes") << QJsonValue(QStringLiteral("g\\..\\..\\evil.png")) << none << none << "evil.png";
        QTest::newRow("hidden") << QJsonValue(QStringLiteral("g/.bashrc")) << none << none << "bashrc.jpg";
        QTest::newRow("reserved chars") << QJsonValue(QStringLiteral("g/a:b*c?.png")) << none << none << "a_b_c_.png";
        QTest::newRow("device") << QJsonValue(QStringLiteral("g/CON.png")) << none << none << "_CON.png";
    }
    void downloadFileName() {
        QFETCH(QJsonValue, key);
        QFETCH(QJsonValue, path);
        QFETCH(QJsonValue, mime);
        QFETCH(QString, expected);
        QCOMPARE(AlbumMediaRow::downloadFileName(mediaRow(key, path, mime), QStringLiteral("image")), expected);
    }
};

QTEST_APPLESS_MAIN(AlbumRecordsTest)
#include "album_records_test.moc"
