// The album grid with 3,000 pictures of one album in the stand-in (each its own stored image, so
// each tile has a picture of its own): the time from choosing the album to the first page painted,
// scrolling to the end in steps of one frame (with the pages loading on the way), how many tiles
// were built and pictures decoded, the memory after the end, and a revisit of the album that must
// make no thumbnail request.

#include "albums/album_fixture.h"
#include "design_system/app_style.h"
#include "state/album/album_state.h"
#include "ui/page/desktop_album_page.h"
#include "ui/widget/album/album_detail_panel.h"
#include "widgets/network_image_cache.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

namespace {

constexpr int kPictures = 3000;

long rssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

std::optional<Album> albumNamed(ProviderContainer &container, const QString &id) {
    const AlbumListResult list = awaitTask(container.read(albumRepositoryProvider)->fetchAlbumsWithThumbnails());
    for (const Album &album : list.albums) {
        if (album.id() == id) return album;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    AppStyle::install();
    QString error;
    AlbumFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.restoreAlbumSeed();
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
    // 3,000 stored images over the 60 demo files, all in the garden album.
    fx.sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, type, storage_provider, mime_type, "
                          "r2_object_key, uploaded_by_user_id) select gen_random_uuid(), i.group_id, i.file_path, i.type, "
                          "i.storage_provider, i.mime_type, i.r2_object_key, i.uploaded_by_user_id from "
                          "generate_series(1, %1) n join public.app_images i on i.id = format("
                          "'83000000-0000-4000-8000-%s', lpad((1 + n % 60)::text, 12, '0'))::uuid;"
                          "insert into public.album_images (album_id, image_id, group_id, created_at) select '%2', i.id, "
                          "i.group_id, now() - row_number() over () * interval '1 second' from public.app_images i "
                          "where i.id::text not like '83000000-%' and i.group_id = '%3';"
                          "analyze;")
               .arg(kPictures)
               .arg(kGarden, kSatoFamily));

    ProviderContainer container;
    fx.useWorker(container.read(r2StorageServiceProvider));
    const std::optional<Album> garden = albumNamed(container, kGarden);
    const std::optional<Album> birthdays = albumNamed(container, kBirthdays);
    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new DesktopAlbumPage(container, &window);
    layout->addWidget(page);
    window.show();
    QTest::qWait(200);
    VirtualList *grid = page->detailPanel()->photosTab()->grid();
    NetworkImageCache &cache = NetworkImageCache::instance();

    QElapsedTimer timer;
    timer.start();
    page->selectAlbum(garden);
    if (!QTest::qWaitFor([&] { return !grid->rows().isEmpty() && grid->isVisible(); }, 20000)) {
        std::fprintf(stderr, "the grid was not shown\n");
        return 1;
    }
    grid->viewport()->repaint();
    const qint64 firstPage = timer.elapsed();
    const int visibleTiles = int(grid->rows().size());

    // Scroll to the end, one step per frame, letting pages arrive.
    grid->resetStats();
    QList<qint64> frames;
    QElapsedTimer frame;
    QScrollBar *bar = grid->verticalScrollBar();
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 240000) {
        frame.start();
        bar->setValue(bar->value() + 120);
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        frames.append(frame.nsecsElapsed() / 1000);
        const auto &state = container.read(paginatedAlbumImagesProvider(kGarden));
        if (!state.hasMore && bar->value() >= bar->maximum()) break;
        if (bar->value() >= bar->maximum()) QTest::qWait(16);
    }
    const int loaded = int(page->detailPanel()->photosTab()->rows().size());
    QTest::qWait(3000); // the last pictures decode
    const long rss = rssKiB();
    std::sort(frames.begin(), frames.end());
    const qint64 median = frames.isEmpty() ? 0 : frames.at(frames.size() / 2);
    const qint64 p95 = frames.isEmpty() ? 0 : frames.at(frames.size() * 95 / 100);
    const auto slow = std::count_if(frames.begin(), frames.end(), [](qint64 us) { return us > 16667; });

    // Away to another album and back: the first page's pictures come from the memory cache.
    bar->setValue(0);
    page->selectAlbum(birthdays);
    QTest::qWait(1000);
    const int requestsBefore = cache.networkRequestCount();
    page->selectAlbum(garden);
    (void)QTest::qWaitFor([&] { return !grid->rows().isEmpty(); }, 20000);
    QTest::qWait(2000);
    const int revisitRequests = cache.networkRequestCount() - requestsBefore;

    std::printf("| Album grid, %d pictures | |\n|---|---|\n", kPictures);
    std::printf("| first page painted after choosing the album | %lld ms (%d tiles built) |\n",
                static_cast<long long>(firstPage), visibleTiles);
    std::printf("| scroll steps to the end (120 px each) | %lld, median %.2f ms, 95th percentile %.2f ms, "
                "%lld over 16.7 ms |\n",
                static_cast<long long>(frames.size()), median / 1000.0, p95 / 1000.0, static_cast<long long>(slow));
    std::printf("| rows loaded at the end | %d |\n", loaded);
    std::printf("| tiles created while scrolling | %d (rebound %d times) |\n", grid->stats().created, grid->stats().bound);
    std::printf("| resident memory after the end | %.1f MiB |\n", rss / 1024.0);
    std::printf("| thumbnail downloads when revisiting | %d |\n", revisitRequests);
    fx.restoreAlbumSeed();
    return 0;
}
