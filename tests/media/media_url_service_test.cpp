// Image ids to URLs through the backend storage and the media worker, with the shared cache.

#include "data/image_data_source.h"
#include "data/service/media_url_service.h"
#include "foundation/core/uuid.h"
#include "foundation/preference_store.h"
#include "media/media_test_support.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

class MediaUrlServiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<BackendTestClient> _backend;
    std::unique_ptr<SignedInClient> _alice;
    QTemporaryDir _files;
    QTemporaryDir _prefsDir;

    std::shared_ptr<R2StorageService> worker() {
        auto r2 = std::make_shared<R2StorageService>(_alice->get());
        const QString base = _backend->env().mediaWorkerUrl;
        r2->setBaseUrlSource([base] { return base; });
        return r2;
    }
    MediaUrlService service() { return MediaUrlService(worker(), _alice->get()); }
    QString sql(const QString& statement) {
        QString error;
        const QString out = _backend->sql(statement, &error);
        if (!error.isEmpty()) qWarning("%s", qPrintable(error));
        return out;
    }
    // A row for an object behind the media worker.
    QString insertWorkerRow(const QString& key, const QString& bucketSql) {
        const QString id = Uuid::v4();
        sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, "
                           "uploaded_by_user_id, storage_provider, storage_bucket, r2_object_key) values "
                           "('%1', '%2', '%3', 1, 'png', now(), '%4', 'cloudflare_r2', %5, '%3')")
                .arg(id, kSato, key, kAliceInSato, bucketSql));
        return id;
    }
    QString uploadToWorker(const std::optional<QString>& bucket) {
        return awaitTask(worker()->uploadToR2Multipart(QStringLiteral("album-1"),
                                                       writeFile(_files, QStringLiteral("w.png"), 64), Uuid::v4(), kSato,
                                                       bucket));
    }

private slots:
    void initTestCase() {
        QString error;
        const auto env = BackendTestEnv::fromEnvironment(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _backend = std::make_unique<BackendTestClient>(env);
        _alice = std::make_unique<SignedInClient>(*_backend, kAlice);
        PreferenceStore::setFilePath(_prefsDir.filePath(QStringLiteral("prefs.json")));
        PreferencesService prefs;
        QVERIFY(awaitTask(prefs.saveGroupId(kSato)));
        QVERIFY(awaitTask(prefs.saveUserId(kAliceInSato)));
    }

    void resolvesBothKindsOfStorage() {
        MediaUrlService urls = service();
        // An id that is already a URL passes through untouched, without a cache entry.
        QCOMPARE(awaitTask(urls.getAlbumImageUrl(QStringLiteral("https://cdn.example.test/a.png"))),
                 QStringLiteral("https://cdn.example.test/a.png"));
        QCOMPARE(urls.cache().size(), 0);

        // A bucket picture.
        const AppImage picture = awaitTask(ImageDataSource(PreferencesService(), _alice->get())
                                               .uploadImage(writeFile(_files, QStringLiteral("b.png"), 77)));
        const QString bucketUrl = awaitTask(urls.getAlbumImageUrl(picture.id()));
        QCOMPARE(fetch(bucketUrl).second.size(), 77);

        // A worker item in the "recipes" bucket, and one in the default bucket.
        const QString recipeKey = uploadToWorker(QStringLiteral("recipes"));
        const QString recipeUrl = awaitTask(urls.getAlbumImageUrl(insertWorkerRow(recipeKey, "'recipes'")));
        QVERIFY(recipeUrl.contains(QStringLiteral("/recipes/")));
        QCOMPARE(fetch(recipeUrl).first, 200);
        const QString albumKey = uploadToWorker(std::nullopt);
        QCOMPARE(fetch(awaitTask(urls.getAlbumImageUrl(insertWorkerRow(albumKey, "null")))).first, 200);

        // A worker row without a key falls back to the bucket path.
        const QString fallbackId = Uuid::v4();
        sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, storage_provider) "
                           "values ('%1', '%2', '%3', 'cloudflare_r2')")
                .arg(fallbackId, kSato, picture.filePath()));
        QCOMPARE(fetch(awaitTask(urls.getAlbumImageUrl(fallbackId))).second.size(), 77);

        // A second lookup comes from the cache: the row may go, the URL stays.
        sql("delete from public.app_images where id = '" + picture.id() + "'");
        QCOMPARE(awaitTask(urls.getAlbumImageUrl(picture.id())), bucketUrl);
    }

    void missingImagesFailEveryTime() {
        MediaUrlService urls = service();
        const QString id = Uuid::v4();
        QCOMPARE(failureText([&] { awaitTask(urls.getAlbumImageUrl(id)); }), QStringLiteral("Exception: Image not found"));
        // Failures are not cached: once the row exists the next call finds it.
        const QString key = uploadToWorker(std::nullopt);
        sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, storage_provider, r2_object_key) "
                           "values ('%1', '%2', '%3', 'cloudflare_r2', '%3')")
                .arg(id, kSato, key));
        QCOMPARE(fetch(awaitTask(urls.getAlbumImageUrl(id))).first, 200);
    }

    void batchLookupKeepsWhatItCanResolve() {
        MediaUrlService urls = service();
        QCOMPARE(awaitTask(urls.batchGetAlbumImageUrls({})).size(), 0);

        const QString cached = insertWorkerRow(uploadToWorker(std::nullopt), "null");
        const QString cachedUrl = awaitTask(urls.getAlbumImageUrl(cached));
        const QString missing = Uuid::v4();
        const QString failing = insertWorkerRow(kSato + QStringLiteral("/album-1/never-uploaded"), "null");
        const QString fresh = insertWorkerRow(uploadToWorker(std::nullopt), "null");

        const auto result = awaitTask(urls.batchGetAlbumImageUrls({cached, missing, failing, fresh}));
        QCOMPARE(result.size(), 2);
        QCOMPARE(result.value(cached), cachedUrl);
        QVERIFY(result.contains(fresh));
        // The batch filled the cache for the single lookup too.
        QCOMPARE(awaitTask(urls.getAlbumImageUrl(fresh)), result.value(fresh));

        // A long list is read in slices: an id beyond the first slice is found too.
        QStringList many;
        for (int i = 0; i < 2 * MediaUrlService::kIdsPerQuery; ++i) many.append(Uuid::v4());
        const QString last = insertWorkerRow(uploadToWorker(std::nullopt), "null");
        many.append(last);
        QCOMPARE(awaitTask(urls.batchGetAlbumImageUrls(many)).keys(), QList<QString>{last});

        // A failing row query still answers with the cache hits.
        control(*_backend, "POST", QStringLiteral("/test/v1/faults/fail-once"),
                {{"path", "/rest/v1/app_images"}, {"status", 500}, {"method", "GET"}});
        const auto degraded = awaitTask(urls.batchGetAlbumImageUrls({cached, missing}));
        QCOMPARE(degraded.keys(), QList<QString>{cached});
        control(*_backend, "DELETE", QStringLiteral("/test/v1/faults"));
    }
};

QTEST_GUILESS_MAIN(MediaUrlServiceTest)
#include "media_url_service_test.moc"
