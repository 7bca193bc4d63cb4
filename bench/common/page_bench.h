#pragma once

// How a page benchmark sets up, on the page tests' own pieces (tests/common/page_window.h and the
// feature's SignedInBackend fixture): the fixture signed in against the stand-in, the page in a
// window of its own, and the wait for the first paint of its list.
//
//   auto fx = signedInStandIn<TodoBackendFixture>();
//   if (!fx) return 1;
//   BenchPage<DesktopTodoPage> page;
//   const qint64 ms = openPage(container, page, [](DesktopTodoPage *p) { return p->todoList(); });

#include "bench_support.h"
#include "common/demo_ids.h"
#include "common/page_window.h"
#include "widgets/virtual_list.h"

#include <QElapsedTimer>
#include <QList>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace kivelo::bench {

// The feature's fixture against the stand-in, signed in as Alice in the Sato family; null (with
// the reason on stderr) when the stand-in is not there.
template <typename Backend>
std::unique_ptr<Backend> signedInStandIn() {
    QString error;
    auto fx = std::make_unique<Backend>(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    fx->signIn(QStringLiteral("alice@kivelo.test"), test::demo::kSato, test::demo::kAliceInSato);
    return fx;
}

template <typename Page>
struct BenchPage {
    std::unique_ptr<QWidget> window;
    Page *page = nullptr;
    qint64 shownAt = -1; // ms from the clock's start until the page was made and shown
    qint64 listAt = -1;  // ms until the list existed (the data had arrived)
    double longestBlockMs = -1; // the longest the window could not paint or take input meanwhile
};

// Opens the page over `container` in a fresh 1200×800 window, shown before the clock starts, and waits until the list that
// `listOf(page)` gives (null until it exists) first paints its viewport. The clock starts when the page is
// constructed; the milliseconds to that paint, or -1 when it never came.
template <typename Page, typename ListOf>
qint64 openPage(ProviderContainer &container, BenchPage<Page> &out, ListOf listOf) {
    // The window is shown and painted before the clock starts, as the client's window is long
    // before a page switch; the clock takes the page from its construction on.
    out.window = test::shownPageWindow(QSize(1200, 800));
    PaintProbe probe;
    BlockMeter blocks;
    QElapsedTimer timer;
    blocks.start();
    timer.start();
    out.page = test::switchToPage<Page>(*out.window, container);
    out.shownAt = timer.elapsed();
    VirtualList *list = nullptr;
    QString shown; // the error the page shows instead of its list
    const auto painted = [&] {
        if (!list) {
            list = listOf(out.page);
            if (list) {
                out.listAt = timer.elapsed();
                list->viewport()->installEventFilter(&probe);
            }
        }
        if (!probe.painted) shown = shownError(out.page);
        return probe.painted || !shown.isEmpty();
    };
    // Without QTest::qWaitFor's naps: a nap while the answer or the paint is due is no wait of the member's.
    const bool done = waitWithoutNaps(painted, 120000);
    const qint64 elapsed = timer.elapsed();
    out.longestBlockMs = blocks.stop();
    if (list) list->viewport()->removeEventFilter(&probe);
    if (!probe.painted && !shown.isEmpty()) {
        fail(QStringLiteral("the page shows an error instead of its list: ") + shown);
        return -1;
    }
    return done ? elapsed : -1;
}

// What opening a page a few times over took: each opening in ms and its longest block, in the order
// they ran (the n-th time and the n-th block belong to the same opening), the process's memory
// before, with the first page open and after all (KiB), and the rows the last page's list held and
// built.
struct Openings {
    QList<qint64> ms;     // the time of each opening, in the order they ran
    QList<double> blocks; // the longest block of each opening, in the same order
    std::pair<long, long> before{0, 0};
    std::pair<long, long> withPage{0, 0};
    std::pair<long, long> after{0, 0};
    qsizetype listed = 0;
    int built = 0;
};

// Opens the page `runs` times, each over a fresh container that `prepare(container)` sets up as
// the page is used, as openPage does. Empty `ms` (and a line on stderr) when a list never painted.
template <typename Page, typename Prepare, typename ListOf>
Openings openFresh(int runs, Prepare prepare, ListOf listOf) {
    Openings out;
    out.before = memoryKiB();
    for (int run = 0; run < runs; ++run) {
        ProviderContainer container;
        prepare(container);
        BenchPage<Page> page;
        const qint64 ms = openPage(container, page, listOf);
        if (ms < 0) {
            std::fprintf(stderr, "the list was not painted\n");
            return {};
        }
        out.ms.append(ms);
        out.blocks.append(page.longestBlockMs);
        out.listed = listOf(page.page)->items().size();
        out.built = listOf(page.page)->stats().created;
        if (run == 0) out.withPage = memoryKiB();
    }
    out.after = memoryKiB();
    return out;
}

// The opening table of a list benchmark: the list's rows listed and built (under the given
// headings), the read alone (`readMs`, median), the openings, and the memory.
// The openings as steps of `waits` (page built to its list painted).
inline void addOpenings(UserWaits &waits, const QString &step, const Openings &o) {
    for (qsizetype i = 0; i < o.ms.size() && i < o.blocks.size(); ++i) {
        waits.add(step, {double(o.ms.at(i)), o.blocks.at(i)});
    }
}

inline void printOpenings(const char *listedHeading, const char *builtHeading, qint64 readMs, const Openings &o) {
    QList<qint64> sorted = o.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("| %s | %s | read + mapping (median) | page opened to list painted: fastest / median / slowest | "
                "memory added by the page | RSS after %lld runs | peak RSS |\n",
                listedHeading, builtHeading, static_cast<long long>(o.ms.size()));
    std::printf("|---|---|---|---|---|---|---|\n");
    std::printf("| %lld | %d | %lld ms | %lld / %lld / %lld ms | %.1f MiB | %.1f MiB | %.1f MiB |\n\n",
                static_cast<long long>(o.listed), o.built, static_cast<long long>(readMs),
                static_cast<long long>(sorted.first()), static_cast<long long>(median(sorted)),
                static_cast<long long>(sorted.last()), (o.withPage.first - o.before.first) / 1024.0,
                o.after.first / 1024.0, o.after.second / 1024.0);
}

} // namespace kivelo::bench
