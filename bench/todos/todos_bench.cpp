// The todo page with 2,000 todos (times KIVELO_BENCH_SCALE) of one household in the stand-in: the
// time from constructing the page to the first paint of its filled list (the read function, the
// mapping, the sorting and the visible cards), in three fresh runs, and the memory the page adds;
// ticking a sub-task (from the reloaded list's arrival to its card repainted, and how many cards
// were built or rebound); scrolling (one frame per step); and the worst case of a 3.9 MiB title
// written by another member.

#include "../common/page_bench.h"
#include "design_system/app_theme.h"
#include "data/todo_data_source.h"
#include "state/todo/todo_state.h"
#include "todos/todo_backend_fixture.h"
#include "ui/page/desktop_todo_page.h"
#include "widgets/virtual_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::bench;
using namespace kivelo::test;

namespace {

// Ticks in a row: enough for memory that grows with each reload to show.
constexpr int kTicks = 10;

VirtualList *todoListOf(DesktopTodoPage *page) { return page->todoList(); }

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    const auto fixture = signedInStandIn<TodoBackendFixture>();
    if (!fixture) return 1;
    TodoBackendFixture &fx = *fixture;
    fx.fillBenchHousehold(scaled(2000));

    // The read alone: the function's answer and its mapping, without any widget.
    QList<qint64> reads;
    for (int run = 0; run < 3; ++run) {
        TodoDataSource source;
        QElapsedTimer timer;
        timer.start();
        const QList<Todo> todos = awaitTask(source.fetchTodos(true));
        reads.append(timer.elapsed());
        Q_UNUSED(todos);
    }

    // Opening: three fresh pages; memory the first one added.
    const Openings opened = openFresh<DesktopTodoPage>(
        3, [](ProviderContainer &c) { c.set(includeCompletedProvider, true); }, todoListOf);
    if (opened.ms.isEmpty()) return 1;
    answerErrorsIfAsked();
    UserWaits waits("todos");
    addOpenings(waits, QStringLiteral("page open (built to list painted)"), opened);

    // Ticking: a sub-task's circle of the first card that has one, ten times (memory after the last
    // tick against after the first: a repeated tick must stay flat); from the reloaded list's arrival (a
    // listener registered before the page's own) to the card's next paint.
    ProviderContainer container;
    container.set(includeCompletedProvider, true);
    QElapsedTimer clock;
    qint64 arrivedAt = -1;
    auto subscription = container.listen(filteredTodosProvider, [&] {
        if (container.read(filteredTodosProvider).hasValue() && !container.read(filteredTodosProvider).isLoading())
            arrivedAt = clock.nsecsElapsed();
    });
    BenchPage<DesktopTodoPage> page;
    if (openPage(container, page, todoListOf) < 0) return 1;
    VirtualList *list = page.page->todoList();
    QList<qint64> ticks;
    QList<long> residentAfterTick; // KiB, after each tick: a repeated tick must not keep growing
    int rebound = 0;
    int built = 0;
    for (int run = 0; run < kTicks; ++run) {
        // A sub-task keeps its card in place (a completed todo moves down the list).
        QWidget *card = nullptr;
        for (QWidget *row : list->rows()) {
            if (!card && row->isVisible() && row->findChild<QAbstractButton *>(QStringLiteral("todoSubTaskToggle"))) card = row;
        }
        if (!card) return 1;
        PaintProbe probe;
        probe.clock = &clock;
        card->installEventFilter(&probe);
        list->resetStats();
        arrivedAt = -1;
        UserWait wait(list);
        clock.start();
        QTest::mouseClick(card->findChild<QAbstractButton *>(QStringLiteral("todoSubTaskToggle")), Qt::LeftButton);
        // The circle repaints at once (its colour change); the reload's paint comes after the data.
        // Waited for without QTest::qWaitFor's 10 ms naps, which could hold back that paint.
        if (!waits.add(QStringLiteral("tick a sub-task (click to card repainted with the reload)"),
                       wait.until([&] { return arrivedAt >= 0 && probe.paintAfter(arrivedAt) >= 0; }, 20000))) {
            return 1;
        }
        ticks.append((probe.paintAfter(arrivedAt) - arrivedAt) / 1000);
        rebound = std::max(rebound, list->stats().bound);
        built = std::max(built, list->stats().created);
        card->removeEventFilter(&probe);
        QTest::qWait(300); // the colour change ends
        residentAfterTick.append(memoryKiB().first);
    }

    // Scrolling: 200 steps of 120 px down the list, each painted at once.
    QList<qint64> frames;
    for (int step = 0; step < 200; ++step) {
        QElapsedTimer frame;
        frame.start();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 120);
        list->viewport()->repaint();
        frames.append(frame.nsecsElapsed() / 1000);
    }
    std::sort(frames.begin(), frames.end());
    page = {};

    // The worst case: one todo with a 3.9 MiB title (and a sub-task of 1 MiB) among the 2,000, as a
    // backend without the stand-in's text bounds may hold it (so written with its triggers off).
    fx.sql(QStringLiteral(
        "set session_replication_role = replica;"
        "insert into public.todos (id, title, group_id, created_user_id, created_at, updated_at) values "
        "('63000000-0000-4000-8000-000000000001', repeat('Huge title ', 372000), '%1', '%2', now(), now());"
        "insert into public.todo_subtasks (id, todo_id, title, sort_order) values (gen_random_uuid(), "
        "'63000000-0000-4000-8000-000000000001', repeat('Huge step ', 104858), 0);")
               .arg(kSatoFamily, kBob));
    QList<qint64> hugeReads;
    for (int run = 0; run < 3; ++run) {
        TodoDataSource source;
        QElapsedTimer timer;
        timer.start();
        const QList<Todo> todos = awaitTask(source.fetchTodos(true));
        hugeReads.append(timer.elapsed());
        Q_UNUSED(todos);
    }
    QList<qint64> huge;
    for (int run = 0; run < 3; ++run) {
        ProviderContainer fresh;
        fresh.set(includeCompletedProvider, true);
        BenchPage<DesktopTodoPage> hugePage;
        const qint64 ms = openPage(fresh, hugePage, todoListOf);
        if (ms < 0) return 1;
        huge.append(ms);
    }
    std::sort(huge.begin(), huge.end());

    printOpenings("todos shown", "cards built", median(reads), opened);
    waits.print();
    std::printf("| tick one sub-task: data to repaint (median / slowest) | cards rebound | cards built | scroll frame: median / "
                "95th percentile / slowest | 3.9 MiB title: read + mapping (median) | 3.9 MiB title: opened to painted (fastest / "
                "median / slowest) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    std::printf("| %.2f / %.2f ms | %d | %d | %.2f / %.2f / %.2f ms | %lld ms | %lld / %lld / %lld ms |\n",
                median(ticks) / 1000.0, *std::max_element(ticks.begin(), ticks.end()) / 1000.0, rebound, built,
                frames.at(frames.size() / 2) / 1000.0, frames.at(frames.size() * 95 / 100) / 1000.0,
                frames.last() / 1000.0, static_cast<long long>(median(hugeReads)), static_cast<long long>(huge.at(0)), static_cast<long long>(huge.at(1)),
                static_cast<long long>(huge.at(2)));
    reportFigure("todos", "page open", static_cast<double>(median(opened.ms)), "ms");
    reportFigure("todos", "memory after open", (opened.withPage.first - opened.before.first) / 1024.0, "MiB");
    reportFigure("todos", "tick one row", median(ticks) / 1000.0, "ms");
    if (residentAfterTick.size() > 1) {
        const double first = residentAfterTick.first() / 1024.0;
        const double last = residentAfterTick.last() / 1024.0;
        std::printf("\nresident after tick 1: %.1f MiB, after tick %lld: %.1f MiB (%+.1f %%)\n", first,
                    qlonglong(residentAfterTick.size()), last, (last / first - 1) * 100);
        reportFigure("todos", "memory after the last tick against the first", (last / first - 1) * 100, "%");
    }
    reportFigure("todos", "scroll step", frames.at(frames.size() / 2) / 1000.0, "ms");
    fx.restoreSeed();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
