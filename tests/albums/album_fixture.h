#pragma once

// Set-up of the album tests that run against the stand-in: the todo tests' signed-in client and
// preferences, the media worker's address for the shared worker client, the demo album put back
// as the seed has it, and the stand-in's fault controls.

#include "data/album_data_source.h"
#include "todos/todo_backend_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

namespace kivelo::test::album {

// The seeded albums (devbackend/sql/982_seed_albums.sql) and their numbers of rows.
inline const QString kSummerTrip = QStringLiteral("82000000-0000-4000-8000-000000000001");
inline const QString kBirthdays = QStringLiteral("82000000-0000-4000-8000-000000000002");
inline const QString kGarden = QStringLiteral("82000000-0000-4000-8000-000000000003");
inline const QString kBeachDay = QStringLiteral("82000000-0000-4000-8000-000000000004"); // child of the trip
inline const QString kOurGarden = QStringLiteral("82000000-0000-4000-8000-000000000011"); // Green house
inline constexpr int kSummerTripRows = 32; // 30 pictures and 2 videos
inline constexpr int kBeachDayRows = 10;
inline constexpr int kBirthdaysRows = 15;
inline constexpr int kGardenRows = 5;

// The seeded row of demo medium n (1–62, 71) and its stored image.
inline QString rowId(int n) { return QStringLiteral("84000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }
inline QString imageId(int n) { return QStringLiteral("83000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

class AlbumFixture : public TodoBackendFixture {
public:
    using TodoBackendFixture::TodoBackendFixture;

    // Points the shared media worker client at the stand-in (it serves the worker too).
    void useWorker(const std::shared_ptr<R2StorageService> &worker) {
        const QString base = backend->env().mediaWorkerUrl;
        worker->setBaseUrlSource([base] { return base; });
    }

    AlbumDataSource source() {
        auto worker = std::make_shared<R2StorageService>(client.get());
        useWorker(worker);
        return AlbumDataSource(PreferencesService{}, std::make_shared<ImageDataSource>(PreferencesService{}, client.get()),
                               worker, client.get());
    }

    // Every album row, stored image row and stored object of the demo households as the seed has
    // them; whatever the tests added is gone.
    void restoreAlbumSeed() {
        sql(QStringLiteral("delete from public.album_images where group_id in ('%1', '%2');"
                           "delete from public.albums where group_id in ('%1', '%2');"
                           "delete from public.app_images where group_id in ('%1', '%2') and storage_provider = "
                           "'cloudflare_r2';"
                           "delete from storage.objects where service = 'media' and bucket_id = 'albums';")
                .arg(kSatoFamily, kGreenHouse));
        runSeedFile(QStringLiteral("982_seed_albums.sql"));
    }

    int count(const QString &query) { return sql(query).toInt(); }

};

// Writes a small picture (PNG, JPEG…, by the suffix) or arbitrary bytes into `dir`.
inline QString writePicture(const QDir &dir, const QString &name, QColor color = Qt::darkCyan) {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    if (!image.save(path)) qFatal("cannot write %s", qPrintable(path));
    return path;
}

inline QString writeBytes(const QDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The first bytes of an MP4 file (its "ftyp" box), padded to `size`: enough for a content check.
inline QByteArray mp4Bytes(int size = 3000) {
    QByteArray bytes("\x00\x00\x00\x18" "ftypmp42" "\x00\x00\x00\x00" "mp42isom", 24);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace kivelo::test::album
