// The stored-media records, the upload session answers, the extension table, the URL cache's
// expiry and the media worker's request URLs.

#include "data/service/media_url_service.h"
#include "data/service/mime_type_lookup.h"
#include "data/service/multipart_upload_session.h"
#include "data/service/r2_storage_service.h"
#include "data/service/upload_part.h"
#include "data/service/url_cache_manager.h"
#include "foundation/core/exception.h"
#include "foundation/core/record_format_exception.h"
#include "model/core/media/app_image.h"
#include "model/core/media/shopping_list_item_image.h"
#include "foundation/core/app_clock.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;

namespace {

// Feeds hand-written JSON and strings to the media records and their helpers and checks what they
// read, write back or refuse. The record tests start from one complete row, strip or change single
// keys, and look at the key named by the resulting exception. The remaining tests cover the URL
// cache, driven by a clock the test moves itself, and the mapping of extensions to MIME types and
// of storage keys to request URLs. No test needs a network or a backend, and none depends on
// another.
QJsonObject fullRow() {
    return QJsonDocument::fromJson(R"({
        "id": "40000000-0000-4000-8000-000000000001",
        "group_id": "10000000-0000-4000-8000-000000000001",
        "file_path": "10000000-0000-4000-8000-000000000001/40000000-0000-4000-8000-000000000001",
        "size": 1234.0, "type": "png",
        "uploaded_at": "2024-03-01T10:00:00+00:00",
        "uploaded_by_user_id": "20000000-0000-4000-8000-000000000001",
        "created_at": "2024-03-01T10:00:00.123456Z", "updated_at": "2024-03-01T11:00:00",
        "url": null, "storage_provider": "cloudflare_r2", "storage_bucket": "recipes",
        "width": 64.9, "height": 48, "mime_type": "image/png",
        "r2_object_key": "k", "thumbnail_r2_object_key": "t"
    })")
        .object();
}

// Keeps just the seven keys a row cannot do without: id, group_id, file_path, size, type,
// uploaded_at and uploaded_by_user_id. A key that becomes optional in the record has to be added
// to the list here as well.
QJsonObject minimalRow() {
    QJsonObject row = fullRow();
    for (const char* key : {"created_at", "updated_at", "url", "storage_provider", "storage_bucket", "width", "height",
                            "mime_type", "r2_object_key", "thumbnail_r2_object_key"}) {
        row.remove(QLatin1String(key));
    }
    return row;
}

// Returns the failing key, a bar and the message, so callers can check the start of the text for
// the exact key. A read that succeeds gives a text without a bar, which can never match such a
// check. Exceptions of other types are not caught and fail the test.
QString failingKey(const std::function<void()>& read) {
    try {
        read();
    } catch (const RecordFormatException& e) {
        return e.key() + QLatin1Char('|') + e.message();
    }
    return QStringLiteral("no failure");
}

} // namespace

class MediaRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsAndWritesAFullRow() {
        const AppImage image = AppImage::fromJson(fullRow());
        // The row holds 1234.0, so a whole number written with a decimal point is accepted as an
        // integer.
        QCOMPARE(image.size(), 1234);
        QCOMPARE(image.width(), 64); // fraction dropped
        QVERIFY(image.uploadedAt().isUtc());
        QVERIFY(image.createdAt()->isUtc());
        QVERIFY(!image.updatedAt()->isUtc()); // no zone: local wall-clock time
        QCOMPARE(image.storageBucket(), QStringLiteral("recipes"));

        const OrderedJsonObject json = image.toJson();
        // The list fixes the order of the keys too. The row had 17 keys and 15 are written:
        // r2_object_key and thumbnail_r2_object_key are ignored when reading and must not
        // reappear.
        QCOMPARE(json.keys(), (QList<QString>{"id", "group_id", "file_path", "size", "type", "uploaded_at",
                                              "uploaded_by_user_id", "created_at", "updated_at", "url",
                                              "storage_provider", "storage_bucket", "width", "height", "mime_type"}));
        // The +00:00 offset comes back as the same instant with "Z"; microseconds keep six digits.
        QCOMPARE(json.value("uploaded_at").toString(), QStringLiteral("2024-03-01T10:00:00.000Z"));
        QCOMPARE(json.value("created_at").toString(), QStringLiteral("2024-03-01T10:00:00.123456Z"));
        QCOMPARE(json.value("updated_at").toString(), QStringLiteral("2024-03-01T11:00:00.000"));
        // Writing and reading again must give an equal record, including the local time without a
        // zone, which would shift if a "Z" were added on the way.
        QCOMPARE(AppImage::fromJson(json.toJsonObject()), image);
    }

    void absentOptionalFieldsWriteBackAsNull() {
        const AppImage image = AppImage::fromJson(minimalRow());
        QCOMPARE(image.createdAt(), std::nullopt);
        QCOMPARE(image.storageProvider(), std::nullopt);
        QCOMPARE(image.width(), std::nullopt);
        const OrderedJsonObject json = image.toJson();
        // The same 15 keys as for a full row, so absent fields are written as null and not left
        // out. The loop below could not show that alone, as it asks only whether each value is
        // null.
        QCOMPARE(json.size(), 15);
        for (const char* key : {"created_at", "updated_at", "url", "storage_provider", "storage_bucket", "width",
                                "height", "mime_type"}) {
            QVERIFY2(json.value(QLatin1String(key)).isNull(), key);
        }
        QVERIFY(image.toString().startsWith(QStringLiteral("AppImage(id: 40000000-0000-4000-8000-000000000001, groupId: ")));
        QVERIFY(image.toString().endsWith(QStringLiteral(", width: null, height: null, mimeType: null)")));
    }

    void badRowsNameTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
        QTest::addColumn<QString>("expectedKey");
        QTest::newRow("size as text") << "size" << QJsonValue("1234") << "size";
        QTest::newRow("no uploader") << "uploaded_by_user_id" << QJsonValue(QJsonValue::Undefined)
                                     << "uploaded_by_user_id";
        QTest::newRow("id null") << "id" << QJsonValue(QJsonValue::Null) << "id";
        QTest::newRow("bad timestamp") << "uploaded_at" << QJsonValue("yesterday") << "uploaded_at";
        // The width may be absent or null, but a value of the wrong type is still an error and is
        // not quietly read as null.
        QTest::newRow("width as text") << "width" << QJsonValue("64") << "width";
        // 2^63 is one more than the largest signed 64-bit number, so converting it without a range
        // check would be undefined.
        QTest::newRow("size 2^63") << "size" << QJsonValue(9223372036854775808.0) << "size";
        // 4294967296 is 2^32: it fits a 64-bit integer, but cut down to 32 bits it would become 0,
        // so the range has to be checked against int.
        QTest::newRow("width beyond int") << "width" << QJsonValue(4294967296.0) << "width";
    }
    void badRowsNameTheKey() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, expectedKey);
        QJsonObject row = fullRow();
        if (value.isUndefined()) {
            row.remove(key);
        } else {
            row.insert(key, value);
        }
        const QString failure = failingKey([&] { AppImage::fromJson(row); });
        // The bar is part of the comparison, so a longer key that merely begins with the expected
        // one does not pass.
        QVERIFY2(failure.startsWith(expectedKey + QLatin1Char('|')), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("AppImage")), qPrintable(failure));
    }

    void copyWithKeepsEverythingElse() {
        const AppImage a = AppImage::fromJson(fullRow());
        const AppImage b = AppImage::fromJson(fullRow());
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        AppImage::Changes url;
        // The value is wrapped in an optional of its own because a change has three states: not
        // named, set to null, or set to a text. Assigning a plain empty optional, as done for the
        // cleared case below, names the field and sets it to null.
        url.url = std::optional<QString>(QStringLiteral("https://example.test/x?token=1"));
        const AppImage signed_ = a.copyWith(url);
        QVERIFY(!(signed_ == a));
        QCOMPARE(signed_.url(), std::optional<QString>(QStringLiteral("https://example.test/x?token=1")));
        // An explicit null clears the field; nothing named keeps every field.
        AppImage::Changes cleared;
        cleared.url = std::optional<QString>();
        // The original row has a null url, so clearing the one just set must lead back to a record
        // equal to the first.
        QCOMPARE(signed_.copyWith(cleared), a);
        QCOMPARE(a.copyWith({}), a);
        AppImage::Changes size;
        size.size = 7;
        QCOMPARE(a.copyWith(size).size(), qint64(7));
        QCOMPARE(a.copyWith(size).filePath(), a.filePath());
        // A null field and an empty text are different values.
        QJsonObject row = fullRow();
        row.insert(QStringLiteral("mime_type"), QJsonValue(QJsonValue::Null));
        QJsonObject empty = fullRow();
        empty.insert(QStringLiteral("mime_type"), QString());
        QVERIFY(!(AppImage::fromJson(row) == AppImage::fromJson(empty)));
        QVERIFY(qHash(AppImage::fromJson(row)) != qHash(AppImage::fromJson(empty)));
    }

    void shoppingLinkWithAndWithoutPicture() {
        QJsonObject link{{"id", "l1"},
                         {"shopping_list_todo_item_id", "item"},
                         {"image_id", "40000000-0000-4000-8000-000000000001"},
                         {"display_order", 2.0},
                         {"created_at", "2024-03-01T10:00:00Z"},
                         {"updated_at", "2024-03-01T10:00:00Z"},
                         {"app_image", QJsonValue(QJsonValue::Null)}};
        const auto bare = ShoppingListItemImage::fromJson(link);
        QCOMPARE(bare.appImage(), std::nullopt);
        QCOMPARE(bare.displayOrder(), 2);
        QVERIFY(bare.toJson().value("app_image").isNull());

        link.insert(QStringLiteral("app_image"), minimalRow());
        const auto withPicture = ShoppingListItemImage::fromJson(link);
        QCOMPARE(withPicture.appImage()->size(), 1234);
        // Uses the minimal picture row, so the nulls written for its absent fields must be read
        // back as absent for the two records to be equal.
        QCOMPARE(ShoppingListItemImage::fromJson(withPicture.toJson().toJsonObject()), withPicture);
        QCOMPARE(withPicture.toJson().keys().last(), QStringLiteral("app_image"));

        QJsonObject broken = minimalRow();
        broken.remove(QStringLiteral("size"));
        link.insert(QStringLiteral("app_image"), broken);
        // An error inside the nested picture carries the outer key as a prefix, joined by a dot,
        // so a bad picture row can be told from a bad link row.
        QVERIFY(failingKey([&] { ShoppingListItemImage::fromJson(link); }).startsWith("app_image.size|"));
    }

    void uploadSessionAnswers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failingKey"); // empty: reads
        QTest::newRow("good") << QByteArray(R"({"uploadId":"u","key":"g/a/f","partSize":5242880,"expiresAt":"2030-01-01T00:00:00Z"})") << QString();
        QTest::newRow("no key") << QByteArray(R"({"uploadId":"u","partSize":1,"expiresAt":"2030-01-01T00:00:00Z"})") << "key";
        QTest::newRow("size as text") << QByteArray(R"({"uploadId":"u","key":"k","partSize":"5","expiresAt":"2030-01-01T00:00:00Z"})") << "partSize";
        // A part size of 0 is a valid number but is refused on reading, since a file can never be
        // cut into parts of no length.
        QTest::newRow("zero part size") << QByteArray(R"({"uploadId":"u","key":"k","partSize":0,"expiresAt":"2030-01-01T00:00:00Z"})") << "partSize";
        QTest::newRow("bad expiry") << QByteArray(R"({"uploadId":"u","key":"k","partSize":1,"expiresAt":"soon"})") << "expiresAt";
    }
    void uploadSessionAnswers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failingKey);
        const QJsonObject json = QJsonDocument::fromJson(answer).object();
        if (failingKey.isEmpty()) {
            const auto session = MultipartUploadSession::fromJson(json);
            // The literals belong to the "good" row, the only one with an empty failing key, so
            // another accepted row would need its own columns.
            QCOMPARE(session.partSize, 5242880);
            QCOMPARE(session.key, QStringLiteral("g/a/f"));
        } else {
            // The leading :: is required: the variable fetched from the table has the same name as
            // the helper function and hides it.
            QVERIFY(::failingKey([&] { MultipartUploadSession::fromJson(json); }).startsWith(failingKey + '|'));
        }
        const UploadPart part{3, QStringLiteral("abc")};
        // Compares the exact bytes, so the output must be compact and partNumber must come before
        // etag.
        QCOMPARE(part.toJson().toJson(), QByteArray(R"({"partNumber":3,"etag":"abc"})"));
        QCOMPARE(UploadPart::fromJson(part.toJson().toJsonObject()), part);
    }

    void mimeTypesFromTheExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("mime"); // empty: unknown
        QTest::newRow("JPG capitals") << "/tmp/Photo.JPG" << "image/jpeg";
        QTest::newRow("jpeg") << "a.jpeg" << "image/jpeg";
        // The directory has a dot as well, so the extension has to be taken after the last one.
        QTest::newRow("png") << "dir.x/a.png" << "image/png";
        QTest::newRow("mov") << "clip.MoV" << "video/quicktime";
        QTest::newRow("unknown") << "a.xyz" << "";
        // The only dot is in the directory name. Searching the whole path for the last dot would
        // find "png/file", so the search has to stay within the file name.
        QTest::newRow("no extension") << "dir.png/file" << "";
    }
    void mimeTypesFromTheExtension() {
        QFETCH(QString, path);
        QFETCH(QString, mime);
        QCOMPARE(MimeTypeLookup::forPath(path).value_or(QString()), mime);
        // The subtype is everything after the slash, with the "+xml" suffix kept.
        QCOMPARE(MimeTypeLookup::subtype(QStringLiteral("image/svg+xml")), QStringLiteral("svg+xml"));
    }

    void cachedUrlsExpireAfterFiveHours() {
        UrlCacheManager cache;
        QDateTime now = AppClock::now();
        // The lambda holds a reference to the local variable, so assigning to now moves the
        // cache's clock without waiting.
        cache.setNowSource([&] { return now; });
        cache.setCachedUrl(MediaUrlService::cacheKey("a"), QStringLiteral("https://x/a"));
        // Options that were not given appear in the key as the word null, which keeps this entry
        // apart from one for the same file with a width, height or quality.
        QCOMPARE(MediaUrlService::cacheKey("a"), QStringLiteral("a-wnull-hnull-qnull"));
        // Five hours are 18000 seconds. At 17999 the entry still counts as fresh, and one second
        // later it does not, so an entry expires on reaching the limit, not after passing it.
        now = now.addSecs(17999);
        QCOMPARE(cache.getCachedUrl(MediaUrlService::cacheKey("a")), QStringLiteral("https://x/a"));
        cache.setCachedUrl(QStringLiteral("b"), QStringLiteral("https://x/b")); // fresh until now + 5 h
        now = now.addSecs(1);
        QCOMPARE(cache.getCachedUrl(MediaUrlService::cacheKey("a")), std::nullopt); // stale: removed
        // Only "b" is left, stored one second before, so the read above dropped the stale entry
        // itself and not just its answer.
        QCOMPARE(cache.size(), 1);
        // This makes "b" 18001 seconds old. The sweep must remove it without anyone asking for its
        // key.
        now = now.addSecs(18000);
        cache.removeExpiredCache();
        QCOMPARE(cache.size(), 0);
    }

    void workerUrlsEncodeKeyAndBucket_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("bucket"); // empty: none
        QTest::addColumn<QString>("expected"); // empty: refused
        const QString base = QStringLiteral("https://media.example.test");
        QTest::newRow("plain") << "g/a/f" << "" << base + "/api/signed-url/g/a/f";
        QTest::newRow("bucket") << "g/a/f" << "recipes" << base + "/api/signed-url/g/a/f?bucket=recipes";
        // The ? and # must be escaped to %3F and %23. Left as they are, they would end the path,
        // and the rest of the key would be read as a query and a fragment.
        QTest::newRow("query in key") << "g/a/x?bucket=other#y" << "" << base + "/api/signed-url/g/a/x%3Fbucket%3Dother%23y";
        // With & and = escaped, the whole text stays the value of the one bucket parameter and
        // adds no second one.
        QTest::newRow("bucket injection") << "g/a/f" << "a&b=c" << base + "/api/signed-url/g/a/f?bucket=a%26b%3Dc";
        QTest::newRow("space") << "g/a/my file" << "" << base + "/api/signed-url/g/a/my%20file";
        // Dot segments are refused and not escaped, because URL handling may resolve them:
        // g/../other/f would turn into other/f, a key under a different first segment.
        QTest::newRow("dot dot") << "g/../other/f" << "" << "";
        QTest::newRow("dot") << "g/./f" << "" << "";
        QTest::newRow("empty segment") << "g//f" << "" << "";
        QTest::newRow("leading slash") << "/g/f" << "" << "";
        QTest::newRow("control") << "g/a\nb" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("bad bucket") << "g/a/f" << "x\r\ny" << "";
    }
    void workerUrlsEncodeKeyAndBucket() {
        QFETCH(QString, key);
        QFETCH(QString, bucket);
        QFETCH(QString, expected);
        // The empty table entry becomes "no bucket", so the query is left out altogether and is
        // not sent as an empty bucket.
        const std::optional<QString> b = bucket.isEmpty() ? std::nullopt : std::optional<QString>(bucket);
        try {
            const QUrl url = R2StorageService::signedUrlRequestUrl(QStringLiteral("https://media.example.test"), key, b);
            // The fully encoded form keeps the escapes visible, while the default form would show
            // %20 as a space again. For a row that should be refused, a URL returned here fails
            // against the empty expected text.
            QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        } catch (const Exception& e) {
            // An exception is right only for rows with no expected URL. For the others the message
            // is printed with the failure.
            QVERIFY2(expected.isEmpty(), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(MediaRecordsTest)
#include "media_records_test.moc"
