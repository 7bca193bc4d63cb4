// A grid of 200 thumbnails from the stand-in's bucket: the first load downloads and decodes every
// picture, the second (a new cache over the same folder, as after a restart, with every URL
// signed anew) must come from the disk without a single network request.

#include "../common/bench_support.h"
#include "common/backend_test_client.h"
#include "common/backend_test_env.h"
#include "data/image_data_source.h"
#include "data/service/media_url_service.h"
#include "foundation/preference_store.h"
#include "platform/await_task.h"
#include "platform/fake_url_opener.h"
#include "platform/memory_secret_store.h"
#include "supabase/supabase_client.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {

constexpr int kCount = 200;
constexpr int kColumns = 20;
const QString kSato = QStringLiteral("10000000-0000-4000-8000-000000000001");
const QString kAliceInSato = QStringLiteral("20000000-0000-4000-8000-000000000001");

QByteArray thumbnail(int i) {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Load {
    qint64 ms = 0;
    int loaded = 0;
    int failed = 0;
    int downloads = 0;
};

// Shows the grid for `urls` with `cache` and waits until every view has its picture or failed.
Load loadGrid(NetworkImageCache& cache, const QStringList& ids, const QHash<QString, QString>& urls) {
    QWidget grid;
    auto* layout = new QGridLayout(&grid);
    QList<NetworkImage*> views;
    for (int i = 0; i < ids.size(); ++i) {
        auto* view = new NetworkImage(&grid, &cache);
        view->setFixedSize(64, 48);
        layout->addWidget(view, i / kColumns, i % kColumns);
        views.append(view);
    }
    grid.show();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ids.size(); ++i) {
        views[i]->setSource(ids[i], QUrl(urls.value(ids[i])));
    }
    auto pending = [&] {
        return std::count_if(views.cbegin(), views.cend(),
                             [](NetworkImage* v) { return v->state() == NetworkImage::State::loading; });
    };
    while (pending() > 0 && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    grid.repaint();
    Load load;
    load.ms = timer.elapsed();
    for (NetworkImage* v : std::as_const(views)) {
        load.loaded += v->state() == NetworkImage::State::loaded ? 1 : 0;
        load.failed += v->state() == NetworkImage::State::failed ? 1 : 0;
    }
    load.downloads = cache.networkRequestCount();
    return load;
}

} // namespace

static int measure(int argc, char** argv) {
    QApplication app(argc, argv);
    QString error;
    const auto env = BackendTestEnv::fromEnvironment(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    BackendTestClient backend(env);
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseClient client(QUrl(env.url), env.anonKey, secrets, std::make_shared<FakeUrlOpener>());
    secrets->values().insert(client.auth().sessionStorageKey(),
                             QJsonDocument(backend.session(QStringLiteral("alice@kivelo.test"))).toJson(QJsonDocument::Compact));
    awaitTask(client.initialize());

    QTemporaryDir work;
    PreferenceStore::setFilePath(work.filePath(QStringLiteral("prefs.json")));
    PreferencesService prefs;
    awaitTask(prefs.saveGroupId(kSato));
    awaitTask(prefs.saveUserId(kAliceInSato));

    // The pictures: 200 small JPEGs in the bucket, each with its row.
    ImageDataSource images(prefs, &client);
    QStringList ids;
    for (int i = 0; i < kCount; ++i) {
        const QString path = work.filePath(QStringLiteral("t%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(thumbnail(i));
        file.close();
        ids.append(awaitTask(images.uploadImage(path)).id());
    }

    kivelo::bench::answerErrorsIfAsked();
    const QString cacheDir = work.filePath(QStringLiteral("cache"));
    QElapsedTimer signing;
    signing.start();
    const auto firstUrls = awaitTask(MediaUrlService(std::make_shared<R2StorageService>(&client), &client)
                                         .batchGetAlbumImageUrls(ids));
    const qint64 firstSigningMs = signing.elapsed();
    // The stand-in serves each connection on one thread of a small pool and keeps idle
    // connections for 5 s: let the signing requests' connections go first, or the downloads
    // would wait for them and the figure would measure the stand-in's pool.
    QThread::msleep(5500);
    NetworkImageCache firstCache(cacheDir);
    const Load first = loadGrid(firstCache, ids, firstUrls);
    const Load fromMemory = loadGrid(firstCache, ids, firstUrls);

    // As after a restart: a new URL service (empty URL cache) and a new image cache over the folder.
    QThread::msleep(1100); // a new signing second, so every URL differs from the first run's
    signing.restart();
    const auto secondUrls = awaitTask(MediaUrlService(std::make_shared<R2StorageService>(&client), &client)
                                          .batchGetAlbumImageUrls(ids));
    const qint64 secondSigningMs = signing.elapsed();
    int changed = 0;
    for (const QString& id : ids) changed += firstUrls.value(id) != secondUrls.value(id) ? 1 : 0;
    NetworkImageCache secondCache(cacheDir);
    const Load second = loadGrid(secondCache, ids, secondUrls);

    QTextStream out(stdout);
    out << "| Load | Pictures shown | Failed | Network requests | Wall time |\n|---|---|---|---|---|\n";
    out << "| first (network, empty caches) | " << first.loaded << " | " << first.failed << " | " << first.downloads
        << " | " << first.ms << " ms |\n";
    out << "| again in the same run (memory) | " << fromMemory.loaded << " | " << fromMemory.failed << " | "
        << fromMemory.downloads - first.downloads << " | " << fromMemory.ms << " ms |\n";
    out << "| second (new cache over the disk folder, re-signed URLs) | " << second.loaded << " | " << second.failed
        << " | " << second.downloads << " | " << second.ms << " ms |\n";
    out << "\nSigning 200 URLs in one batch: " << firstSigningMs << " ms, again " << secondSigningMs
        << " ms; URLs that changed between the runs: " << changed << "/" << kCount << ".\n";
    out.flush();
    return second.downloads == 0 && second.loaded == kCount && first.loaded == kCount ? 0 : 2;
}

int main(int argc, char** argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
