// Pictures in the backend bucket and their rows, against the local stand-in.

#include "data/image_data_source.h"
#include "foundation/core/uuid.h"
#include "foundation/preference_store.h"
#include "media/media_test_support.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

// Uploads, signs, links and deletes pictures through ImageDataSource, then checks the outcome with
// direct SQL counts and HTTP fetches. One backend client and one signed-in client serve the whole
// run, while the preferences that name the current group and member are written afresh before each
// test. Tests compare counts with a baseline taken just before the step, because rows and objects
// from earlier tests can still be in the backend.
class ImageDataSourceTest : public QObject {
    Q_OBJECT

private:
    // Declared ahead of the signed-in client that is built from it: members are destroyed in
    // reverse order, so that client goes first.
    std::unique_ptr<BackendTestClient> _backend;
    std::unique_ptr<SignedInClient> _alice;
    QTemporaryDir _files;
    std::unique_ptr<QTemporaryDir> _prefsDir;
    PreferencesService _prefs;

    // Builds a new source for every call on the shared preferences, so a member id saved in the
    // middle of a test applies to the next upload.
    ImageDataSource source() { return ImageDataSource(_prefs, _alice->get()); }
    // An SQL error is only printed as a warning and does not fail the test by itself. The callers
    // turn the text into a number, and text that is no number becomes 0, so look for the warning
    // when a count is unexpectedly 0.
    QString sql(const QString& statement) {
        QString error;
        const QString out = _backend->sql(statement, &error);
        if (!error.isEmpty()) qWarning("%s", qPrintable(error));
        return out;
    }
    int rowCount(const QString& id) { return sql("select count(*) from public.app_images where id = '" + id + "'").toInt(); }
    // Counts only objects whose name starts with this group's id and a slash, the prefix that
    // uploads use for their file path.
    int objectCount() {
        return sql("select count(*) from storage.objects where service = 'storage' and name like '" + kSato + "/%'").toInt();
    }
    int appImageCount() { return sql("select count(*) from public.app_images").toInt(); }

private slots:
    void initTestCase() {
        QString error;
        const auto env = BackendTestEnv::fromEnvironment(&error);
        // A skip here skips the whole class, so a machine without the backend settings reports no
        // failures.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _backend = std::make_unique<BackendTestClient>(env);
        _alice = std::make_unique<SignedInClient>(*_backend, kAlice);
    }

    // Runs before each data row as well as each plain test. The file path has to be set before the
    // two saves, or they would not land in the new directory. Tests that overwrite the member id
    // rely on this to get the usual one back.
    void init() {
        _prefsDir = std::make_unique<QTemporaryDir>();
        PreferenceStore::setFilePath(_prefsDir->filePath(QStringLiteral("prefs.json")));
        QVERIFY(awaitTask(_prefs.saveGroupId(kSato)));
        QVERIFY(awaitTask(_prefs.saveUserId(kAliceInSato)));
    }

    void cleanup() {
        // An injected failure that was never used up would otherwise strike the next test. The
        // client is null until initTestCase has built it.
        if (_backend) control(*_backend, "DELETE", QStringLiteral("/test/v1/faults"));
    }

    void uploadStoresObjectAndRow() {
        // The upper-case extension is deliberate: the MIME type must still come out as image/jpeg,
        // and the type as the part after its slash, jpeg.
        const QString path = writeFile(_files, QStringLiteral("receipt.JPG"), 3000);
        const AppImage image = awaitTask(source().uploadImage(path));

        QCOMPARE(image.groupId(), kSato);
        QCOMPARE(image.filePath(), kSato + QLatin1Char('/') + image.id()); // no extension
        QCOMPARE(image.size(), 3000);
        QCOMPARE(image.mimeType(), QStringLiteral("image/jpeg"));
        QCOMPARE(image.type(), QStringLiteral("jpeg"));
        QCOMPARE(image.uploadedByUserId(), kAliceInSato);
        QVERIFY(image.uploadedAt().isUtc());
        // All three times must be equal, so an upload reads the clock once and uses that value for
        // each.
        QCOMPARE(image.createdAt(), image.uploadedAt());
        QCOMPARE(image.updatedAt(), image.uploadedAt());
        QCOMPARE(image.url(), std::nullopt);
        QCOMPARE(image.storageProvider(), std::nullopt);
        QCOMPARE(image.width(), std::nullopt);

        // The row reads back as the same record, and the object serves the bytes through a URL.
        const auto rows = awaitTask((*_alice)->from("app_images").select().eq("id", image.id()).rows());
        QCOMPARE(rows.size(), 1);
        const AppImage stored = AppImage::fromJson(rows.first().toObject());
        QCOMPARE(stored.filePath(), image.filePath());
        // Compared in microseconds, so digits below the millisecond that got lost on the way
        // through the database would show up.
        QCOMPARE(stored.uploadedAt().microsecondsSinceEpoch(), image.uploadedAt().microsecondsSinceEpoch());
        QCOMPARE(stored.mimeType(), image.mimeType());
        const QString url = awaitTask(source().getSignedUrl(image.filePath()));
        const auto [status, body] = fetch(url);
        QCOMPARE(status, 200);
        QCOMPARE(body.size(), 3000);

        awaitTask(source().deleteImage(image.id(), image.filePath()));
        QCOMPARE(rowCount(image.id()), 0);
        // The URL signed before the deletion is used again. Any status but 200 will do, as the
        // check is only that the bytes are no longer served.
        QCOMPARE(fetch(url).first == 200, false);
    }

    void uploadRefusesBeforeSending_data() {
        QTest::addColumn<QString>("name"); // empty: a file that does not exist
        QTest::addColumn<bool>("withMember");
        QTest::addColumn<QString>("expected"); // "<path>" stands for the file's path
        QTest::newRow("no member id") << "a.png" << false << "Exception: Group or User not found";
        QTest::newRow("missing file") << "" << true << "Exception: File does not exist: <path>";
        QTest::newRow("unknown type") << "notes.xyz" << true << "Exception: Unknown file type: <path>";
    }
    void uploadRefusesBeforeSending() {
        QFETCH(QString, name);
        QFETCH(bool, withMember);
        QFETCH(QString, expected);
        // An empty id stands for "no member saved". The change lasts for this row only, since
        // init() saves the id again.
        if (!withMember) QVERIFY(awaitTask(_prefs.saveUserId(QString())));
        // Nothing ever writes gone.png, so this path lies in an existing directory but has no
        // file.
        const QString path = name.isEmpty() ? _files.filePath(QStringLiteral("gone.png")) : writeFile(_files, name, 10);
        const int rowsBefore = appImageCount();
        const int objectsBefore = objectCount();
        QCOMPARE(failureText([&] { awaitTask(source().uploadImage(path)); }), expected.replace("<path>", path));
        // Unchanged counts show that the refusal came before either half of the upload, the object
        // or its row.
        QCOMPARE(appImageCount(), rowsBefore);
        QCOMPARE(objectCount(), objectsBefore);
    }

    // The caller hears the insert's failure; the stored object stays in the bucket, without a row.
    void failedRowInsertLeavesTheObject() {
        const QString path = writeFile(_files, QStringLiteral("mood.png"), 500);
        const int objectsBefore = objectCount();
        const int rowsBefore = appImageCount();
        // The saved member is someone else's row of the household: the object may be stored, but
        // the backend refuses a row that names another member as the uploader.
        QVERIFY(awaitTask(_prefs.saveUserId(QStringLiteral("20000000-0000-4000-8000-000000000002"))));
        const QString text = failureText([&] { awaitTask(source().uploadImage(path)); });
        QVERIFY2(!text.isEmpty(), "the upload reported success without its row");
        QCOMPARE(appImageCount(), rowsBefore);
        // One object more with the same number of rows fixes the order of an upload: the object is
        // stored first, then the row is inserted.
        QCOMPARE(objectCount(), objectsBefore + 1);
    }

    void deleteImagesRemovesObjectsThenRows() {
        // Nothing to delete: not even the backend client is asked for.
        awaitTask(ImageDataSource(_prefs, nullptr).deleteImages({}));

        QList<AppImage> images;
        for (int i = 0; i < 3; ++i) {
            images.append(awaitTask(source().uploadImage(writeFile(_files, QStringLiteral("p%1.png").arg(i), 100))));
        }
        // Taken after the three uploads, so the later difference of 3 is exactly these pictures.
        const int objectsBefore = objectCount();

        // A failed storage removal leaves every row in place. (Its own client: the stand-in answers
        // an injected failure without reading the request body, which spoils that connection.)
        control(*_backend, "POST", QStringLiteral("/test/v1/faults/fail-once"),
                {{"path", "/storage/v1/object/app_images"}, {"status", 500}, {"method", "DELETE"}});
        SignedInClient spoiled(*_backend, kAlice);
        // Objects are removed before rows, so an error in the first step must end the call before
        // a row is touched. Otherwise objects would remain that no row points to.
        QVERIFY(!failureText([&] { awaitTask(ImageDataSource(_prefs, spoiled.get()).deleteImages(images)); }).isEmpty());
        for (const AppImage& image : images) QCOMPARE(rowCount(image.id()), 1);
        QCOMPARE(objectCount(), objectsBefore);

        // The injected failure was good for one request, so the same list now goes through, this
        // time on the client that never met the failure.
        awaitTask(source().deleteImages(images));
        for (const AppImage& image : images) QCOMPARE(rowCount(image.id()), 0);
        QCOMPARE(objectCount(), objectsBefore - 3);
    }

    void shoppingItemPictureLinks() {
        // Links belong to an item of the household.
        const QString item = Uuid::v4();
        sql("insert into public.shopping_list_todo_items (id, group_id, content) values ('" + item + "', '" + kSato +
            "', 'Pictured item')");
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids.append(awaitTask(source().uploadImage(writeFile(_files, QStringLiteral("s%1.png").arg(i), 50))).id());
        }
        awaitTask(source().insertShoppingListItemImages(item, {})); // nothing to write
        // The display order is the position in the list: the three ids get 0, 1 and 2. Reading
        // returns them in descending order, so the first link carries ids.at(2) with order 2.
        awaitTask(source().insertShoppingListItemImages(item, ids));

        const auto links = awaitTask(source().getShoppingListItemImages(item));
        QCOMPARE(links.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(links.at(i).imageId(), ids.at(2 - i)); // highest display order first
            QCOMPARE(links.at(i).displayOrder(), 2 - i);
            QCOMPARE(links.at(i).shoppingListTodoItemId(), item);
            // All links of one insert share a single creation time, so that time cannot be used to
            // sort them.
            QCOMPARE(links.at(i).createdAt(), links.first().createdAt());
            QCOMPARE(links.at(i).updatedAt(), links.at(i).createdAt());
            // Each link comes back with its picture's row attached, which saves the caller a
            // second query.
            QVERIFY(links.at(i).appImage().has_value());
            QCOMPARE(links.at(i).appImage()->id(), ids.at(2 - i));
        }

        // The call takes picture ids, not link ids, and removes the first and last link, leaving
        // the middle one.
        awaitTask(source().deleteShoppingListItemImages({ids.at(0), ids.at(2)}));
        const auto left = awaitTask(source().getShoppingListItemImages(item));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().imageId(), ids.at(1));
        for (const QString& id : ids) QCOMPARE(rowCount(id), 1); // the pictures stay
    }
};

QTEST_GUILESS_MAIN(ImageDataSourceTest)
#include "image_data_source_test.moc"
