// The album grid with 3,000 pictures of one album in the stand-in (each its own stored image, so
// each tile has a picture of its own): the time from choosing the album to the first page painted,
// scrolling to the end in steps of one frame (with the pages loading on the way), how many tiles
// were built and pictures decoded against how many pictures were in view, the memory and the image
// cache's size after the end, and a revisit of the album (from another album, the grid back at its
// top) that must make no request for thumbnails.

#include "../common/bench_support.h"
#include "common/page_window.h"
#include "albums/album_fixture.h"
#include "state/album/album_state.h"
#include "ui/page/desktop_album_page.h"
#include "model/core/album/album_media_row.h"
#include "ui/widget/album/album_detail_panel.h"
#include "ui/widget/album/album_tiles.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QMap>
#include <QNetworkReply>
#include <QSet>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "foundation/core/allocator.h"

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::album;

namespace {

const int kPictures = bench::scaled(3000); // times KIVELO_BENCH_SCALE

long rssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Counts the finished replies of every network manager of the process (backend, media worker and
// picture downloads alike).
class RequestCounter : public QObject {
public:
    void attach(QObject *root) {
        for (QNetworkAccessManager *network : root->findChildren<QNetworkAccessManager *>()) {
            if (_seen.contains(network)) continue;
            _seen.append(network);
            connect(network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
                ++count;
                // By kind: the path's first three segments (e.g. /rest/v1/app_images).
                ++byKind[reply->url().path().section(QLatin1Char('/'), 0, 3)];
            });
        }
    }
    QString kinds() const {
        QStringList parts;
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        return parts.join(QStringLiteral(", "));
    }
    int count = 0;
    QMap<QString, int> byKind;

private:
    QList<QNetworkAccessManager *> _seen;
};

// The ids of the picture rows whose tiles lie (at least partly) in the grid's view now.
void collectVisible(VirtualList *grid, QSet<QString> &seen) {
    const QRect view = grid->viewport()->rect();
    for (QWidget *row : grid->rows()) {
        auto *holder = static_cast<QStackedWidget *>(row);
        if (holder->currentIndex() != 0 || !row->isVisible() || !row->geometry().intersects(view)) continue;
        seen.insert(AlbumMediaRow::id(static_cast<AlbumMediaTile *>(holder->widget(0))->row()));
    }
}

// What the window's thread did in one step, apart from how long it took: its own processor time,
// the fresh pages it touched, how often it waited (a lock, the disk) and was pushed off the
// processor. These hold whatever the machine's load; the step's time does not.
struct StepWork {
    qint64 us = 0;
    int step = 0;
    qsizetype rows = 0;
    double userMs = 0;
    double systemMs = 0;
    long faults = 0;
    long waits = 0;
    long preempted = 0;
    int releases = 0; // allocator releases that ran during the step (on any thread)
    int decoded = 0;  // pictures handed in during the step

    static rusage now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage;
    }
    void take(const rusage &before, const rusage &after) {
        const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        userMs = ms(after.ru_utime) - ms(before.ru_utime);
        systemMs = ms(after.ru_stime) - ms(before.ru_stime);
        faults = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
        waits = after.ru_nvcsw - before.ru_nvcsw;
        preempted = after.ru_nivcsw - before.ru_nivcsw;
    }
    QString text(int steps) const {
        return QStringLiteral("%1 ms at step %2 of %3 (%4 rows): user %5 ms, system %6 ms, %7 page faults, %8 waits, "
                              "%9 times pushed off, %10 allocator releases, %11 pictures handed in")
            .arg(us / 1000.0, 0, 'f', 1)
            .arg(step)
            .arg(steps)
            .arg(rows)
            .arg(userMs, 0, 'f', 1)
            .arg(systemMs, 0, 'f', 1)
            .arg(faults)
            .arg(waits)
            .arg(preempted)
            .arg(releases)
            .arg(decoded);
    }
};

double percentile(const QList<qint64> &sorted, int percent) {
    return sorted.isEmpty() ? 0.0 : sorted.at(std::min<qsizetype>(sorted.size() - 1, sorted.size() * percent / 100)) / 1000.0;
}

std::optional<Album> albumNamed(ProviderContainer &container, const QString &id) {
    const AlbumListResult list = awaitTask(container.read(albumRepositoryProvider)->fetchAlbumsWithThumbnails());
    for (const Album &album : list.albums) {
        if (album.id() == id) return album;
    }
    return std::nullopt;
}

} // namespace

static int measure(int argc, char **argv) {
    // A picture cache of its own, empty at the start: every run downloads the pictures it shows, so
    // the figures of two runs (and two sizes) compare, whatever an earlier run left on disk.
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    QApplication app(argc, argv);
    bench::payFirstFont();
    QString error;
    AlbumFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.restoreAlbumSeed();
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
    // 3,000 stored images over the 60 demo files (ids of their own, 85…), all in the garden album.
    fx.sql(QStringLiteral("insert into public.app_images (id, group_id, file_path, type, storage_provider, mime_type, "
                          "r2_object_key, uploaded_by_user_id) select format('85000000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, i.group_id, i.file_path, i.type, "
                          "i.storage_provider, i.mime_type, i.r2_object_key, i.uploaded_by_user_id from "
                          "generate_series(1, %1) n join public.app_images i on i.id = format("
                          "'83000000-0000-4000-8000-%s', lpad((1 + n % 60)::text, 12, '0'))::uuid;"
                          "insert into public.album_images (album_id, image_id, group_id, created_at) select '%2', i.id, "
                          "i.group_id, now() - row_number() over () * interval '1 second' from public.app_images i "
                          "where i.id::text like '85000000-%' and i.group_id = '%3';"
                          "analyze;")
               .arg(kPictures)
               .arg(kGarden, kSatoFamily));

    ProviderContainer container;
    fx.useWorker(container.read(r2StorageServiceProvider));
    const std::optional<Album> garden = albumNamed(container, kGarden);
    const std::optional<Album> birthdays = albumNamed(container, kBirthdays);
    // The backend's share of the first page: the same read of the first 30 rows (with the child
    // albums' rows) through the data source alone, median of five, in this run.
    QList<qint64> reads;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer read;
        read.start();
        (void)awaitTask(container.read(albumDataSourceProvider)->fetchAlbumImagesWithChildAlbums(kGarden, 30, 0));
        reads.append(read.nsecsElapsed() / 1000);
    }
    std::sort(reads.begin(), reads.end());
    const std::unique_ptr<QWidget> window = pageWindow(QSize(1280, 800));
    auto *page = showPage<DesktopAlbumPage>(*window, container);
    QTest::qWait(200);
    VirtualList *grid = page->detailPanel()->photosTab()->grid();
    NetworkImageCache &cache = NetworkImageCache::instance();

    bench::answerErrorsIfAsked();

    bench::UserWaits waits("albums");
    QElapsedTimer timer;
    {
        // The open's wait only: kept through the scroll, it would record every paint of it.
        bench::UserWait wait(page);
        timer.start();
        page->selectAlbum(garden);
        if (!waits.add(QStringLiteral("open an album (chosen to its first tiles painted)"),
                       bench::settleOrFail(wait, page, [&] { return !grid->rows().isEmpty() && grid->isVisible(); },
                                           20000))) {
            std::fprintf(stderr, "the grid was not shown\n");
            return 1;
        }
    }
    grid->viewport()->repaint();
    const qint64 firstPage = timer.elapsed();
    const int visibleTiles = int(grid->rows().size());

    // Scroll to the end, one step per frame, letting pages arrive. A step is timed from the scroll
    // to its paint, including whatever answers and decoded pictures were handled in it.
    grid->resetStats();
    const int decodesBefore = cache.decodeCount();
    const int downloadsBefore = cache.networkRequestCount();
    RequestCounter counter;
    counter.attach(&app);
    counter.attach(fx.client.get());
    counter.attach(&cache);
    const int requestsBeforeScroll = counter.count;
    counter.byKind.clear();
    QSet<QString> inView;
    collectVisible(grid, inView);
    QList<qint64> frames;
    QElapsedTimer frame;
    QScrollBar *bar = grid->verticalScrollBar();
    QElapsedTimer total;
    const int releasesAtStart = Allocator::releasesFinished();
    total.start();
    // The steps in which a further page arrived (its rows listed and painted), apart.
    QList<qint64> pageSteps;
    QList<StepWork> slowestSteps; // the five slowest, slowest first
    while (total.elapsed() < 240000) {
        const qsizetype rowsBefore = page->detailPanel()->photosTab()->rows().size();
        const int releasesBefore = Allocator::releasesFinished();
        const int decodedBefore = cache.decodeCount();
        const rusage usageBefore = StepWork::now();
        frame.start();
        bar->setValue(bar->value() + 120);
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        frames.append(frame.nsecsElapsed() / 1000);
        {
            StepWork work;
            work.take(usageBefore, StepWork::now());
            work.us = frames.last();
            work.step = int(frames.size());
            work.rows = page->detailPanel()->photosTab()->rows().size();
            work.releases = Allocator::releasesStarted() - releasesBefore; // started before its end, finished after its start
            work.decoded = cache.decodeCount() - decodedBefore;
            const auto at = std::find_if(slowestSteps.begin(), slowestSteps.end(),
                                         [&](const StepWork &other) { return other.us < work.us; });
            if (at != slowestSteps.end() || slowestSteps.size() < 5) slowestSteps.insert(at, work);
            if (slowestSteps.size() > 5) slowestSteps.removeLast();
        }
        // The step holds the window from the scroll to its paint: its time is its block.
        waits.add(QStringLiteral("scroll step of 120 px (scroll to painted, answers handled in it)"),
                  {frames.last() / 1000.0, frames.last() / 1000.0});
        if (page->detailPanel()->photosTab()->rows().size() > rowsBefore) pageSteps.append(frames.last());
        collectVisible(grid, inView);
        const auto &state = container.read(paginatedAlbumImagesProvider(kGarden));
        if (!state.hasMore && bar->value() >= bar->maximum()) break;
        if (bar->value() >= bar->maximum()) QTest::qWait(16);
    }
    const qint64 scrollMs = total.elapsed();
    const int releasesInScroll = Allocator::releasesFinished() - releasesAtStart;
    const int loaded = int(page->detailPanel()->photosTab()->rows().size());
    QTest::qWait(3000); // the last pictures decode
    collectVisible(grid, inView);
    const int scrollDecodes = cache.decodeCount() - decodesBefore;
    const int scrollDownloads = cache.networkRequestCount() - downloadsBefore;
    const int scrollRequests = counter.count - requestsBeforeScroll;
    const QString scrollKinds = counter.kinds();
    const long rss = rssKiB();
    const int releasesAfterScroll = Allocator::releasesFinished() - releasesAtStart - releasesInScroll;
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    // Each arena's figures (glibc's XML), to tell which threads' heaps hold the free memory.
    if (const QByteArray path = qgetenv("KIVELO_BENCH_MALLOC_INFO"); !path.isEmpty()) {
        if (std::FILE *file = std::fopen(path.constData(), "w")) {
            malloc_info(0, file);
            std::fclose(file);
        }
        // Beside it, the process's mappings with what of each is resident: an arena's heap is a
        // mapping of its own, so its resident part is there (a release leaves the free pages in it).
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QFile copy(QString::fromLocal8Bit(path) + QStringLiteral(".smaps"));
        if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) copy.write(maps.readAll());
    }
#endif
    const long peak = bench::memoryKiB().second;
    const int cacheKb = cache.memoryKb();
    std::sort(frames.begin(), frames.end());
    std::sort(pageSteps.begin(), pageSteps.end());
    const auto slow = std::count_if(frames.begin(), frames.end(), [](qint64 us) { return us > 16667; });

    // The same scroll again, from the top, with every row loaded and every picture in the cache
    // (memory, else disk): what scrolling and painting the grid costs on this machine now, apart
    // from the network answers. Its ratio to the first pass holds whatever the load.
    bar->setValue(0);
    QTest::qWait(500);
    QList<qint64> warm;
    while (bar->value() < bar->maximum()) {
        frame.start();
        bar->setValue(bar->value() + 120);
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        warm.append(frame.nsecsElapsed() / 1000);
    }
    std::sort(warm.begin(), warm.end());
    const auto warmSlow = std::count_if(warm.begin(), warm.end(), [](qint64 us) { return us > 16667; });

    // Away to another album and back: the grid starts at its top again and its pictures come from
    // the shared image cache (memory or disk) by the stored image's id, without a URL or a download.
    page->selectAlbum(birthdays);
    // Until the other album's answers are all in (no reply for half a second).
    counter.attach(&app);
    for (int last = -1, rounds = 0; last != counter.count && rounds < 40; ++rounds) {
        last = counter.count;
        QTest::qWait(500);
    }
    const int requestsBefore = counter.count;
    counter.byKind.clear();
    const int revisitDownloadsBefore = cache.networkRequestCount();
    page->selectAlbum(garden);
    QElapsedTimer revisit;
    revisit.start();
    const auto allShown = [&] {
        int shown = 0;
        int built = 0;
        for (QWidget *row : grid->rows()) {
            auto *holder = static_cast<QStackedWidget *>(row);
            if (holder->currentIndex() != 0) continue;
            ++built;
            shown += static_cast<AlbumMediaTile *>(holder->widget(0))->image()->state() == NetworkImage::State::loaded;
        }
        const AlbumMediaRows &rows = page->detailPanel()->photosTab()->rows();
        const bool garden = !rows.isEmpty() && rows.first().value(QStringLiteral("album_id")).toString() == kGarden;
        return garden && built > 0 && shown == built;
    };
    (void)QTest::qWaitFor(
        [&] {
            const AlbumMediaRows &rows = page->detailPanel()->photosTab()->rows();
            return !rows.isEmpty() && rows.first().value(QStringLiteral("album_id")).toString() == kGarden &&
                   grid->isVisible();
        },
        20000);
    grid->viewport()->repaint();
    const qint64 revisitFirstPage = revisit.elapsed();
    (void)QTest::qWaitFor(allShown, 20000);
    const qint64 revisitMs = revisit.elapsed();
    QTest::qWait(500); // late answers still count
    const int revisitDownloads = cache.networkRequestCount() - revisitDownloadsBefore;
    // The page of rows itself is read again when the album's list was dropped; that is no thumbnail.
    const int revisitRequests = counter.count - requestsBefore;
    int revisitPictures = 0;
    for (QWidget *row : grid->rows()) {
        auto *holder = static_cast<QStackedWidget *>(row);
        if (holder->currentIndex() == 0 &&
            static_cast<AlbumMediaTile *>(holder->widget(0))->image()->state() == NetworkImage::State::loaded) {
            ++revisitPictures;
        }
    }

    std::printf("| Album grid, %d pictures | |\n|---|---|\n", kPictures);
    std::printf("| first page painted after choosing the album | %lld ms (%d tiles built); the backend's read of "
                "that page alone: %.0f ms |\n",
                static_cast<long long>(firstPage), visibleTiles, percentile(reads, 50));
    std::printf("| scroll steps to the end (120 px each, incl. paint) | %lld steps in %.1f s: median %.2f ms, "
                "95th percentile %.2f ms, slowest %.2f ms; %lld over 16.7 ms |\n",
                static_cast<long long>(frames.size()), scrollMs / 1000.0, percentile(frames, 50),
                percentile(frames, 95), frames.isEmpty() ? 0.0 : frames.last() / 1000.0, static_cast<long long>(slow));
    std::printf("| steps in which a further page arrived | %lld: median %.2f ms, slowest %.2f ms |\n",
                static_cast<long long>(pageSteps.size()), percentile(pageSteps, 50),
                pageSteps.isEmpty() ? 0.0 : pageSteps.last() / 1000.0);
    std::printf("| the same scroll again, all loaded (scroll and paint alone) | %lld steps: median %.2f ms, "
                "95th percentile %.2f ms, slowest %.2f ms; %lld over 16.7 ms |\n",
                static_cast<long long>(warm.size()), percentile(warm, 50), percentile(warm, 95),
                warm.isEmpty() ? 0.0 : warm.last() / 1000.0, static_cast<long long>(warmSlow));
    for (const StepWork &work : std::as_const(slowestSteps)) {
        std::printf("| a slowest scroll step, the window's thread in it | %s |\n",
                    qPrintable(work.text(int(frames.size()))));
    }
    std::printf("| rows loaded at the end | %d |\n", loaded);
    std::printf("| tiles created while scrolling | %d (rebound %d times) |\n", grid->stats().created, grid->stats().bound);
    std::printf("| pictures in view at some step / decoded / downloaded | %lld / %d / %d |\n",
                static_cast<long long>(inView.size()), scrollDecodes, scrollDownloads);
    std::printf("| network requests while scrolling | %d (%s) |\n", scrollRequests, qPrintable(scrollKinds));
    std::printf("| resident memory after the end | %.1f MiB (peak %.1f MiB) |\n", rss / 1024.0,
                peak / 1024.0);
    std::printf("| allocator releases (free memory handed back) | %d in the scroll, %d after it before the memory was read |\n",
                releasesInScroll, releasesAfterScroll);
#ifdef __GLIBC__
    {
        // What the resident size is made of: blocks in use, free blocks the allocator still holds
        // (a release gives back the whole pages among them), and blocks mapped on their own.
        std::printf("| the allocator after the end | in use %.1f MiB, held free %.1f MiB (of %.1f MiB of arenas), "
                    "mapped apart %.1f MiB in %zu blocks |\n",
                    heap.uordblks / 1048576.0, heap.fordblks / 1048576.0, heap.arena / 1048576.0,
                    heap.hblkhd / 1048576.0, heap.hblks);
    }
#endif
    std::printf("| decoded pictures held by the image cache | %.1f MiB (budget %d MiB) |\n", cacheKb / 1024.0,
                cache.memoryBudgetKb() / 1024);
    std::printf("| revisit: first page painted / every tile's picture shown | %lld ms / %lld ms (%d tiles) |\n",
                static_cast<long long>(revisitFirstPage), static_cast<long long>(revisitMs), revisitPictures);
    std::printf("| revisit: network requests / thumbnail downloads | %d (%s) / %d |\n", revisitRequests,
                qPrintable(counter.kinds()), revisitDownloads);
    waits.print();
    fx.restoreAlbumSeed();
    bench::reportFigure("albums", "page open", static_cast<double>(firstPage), "ms");
    bench::reportFigure("albums", "scroll step", percentile(frames, 50), "ms");
    bench::reportFigure("albums", "scroll step, all loaded", percentile(warm, 50), "ms");
    bench::reportFigure("albums", "next-page load (slowest scroll step)", percentile(frames, 100), "ms");
    bench::reportFigure("albums", "next-page arrival step (median)", percentile(pageSteps, 50), "ms");
    bench::reportFigure("albums", "rows loaded in the scroll", loaded, "rows");
    bench::reportFigure("albums", "memory after scrolling to the end", rss / 1024.0, "MiB");
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
