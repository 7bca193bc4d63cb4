// The chore page of the Sato family with 500 (times KIVELO_BENCH_SCALE) more chores due today (a
// third of them done, every fifth with two assignees): the time from constructing the page to the first paint of the task
// tab's filled list, in three fresh runs; and the time from choosing a tab to its first paint,
// the first time (the tab is made then) and again later; and a scroll step of the task list.

#include "../common/page_bench.h"
#include "chores/chore_backend_fixture.h"
#include "data/chore_data_source.h"
#include "repository/chore_repository.h"
#include "state/chore/chore_state.h"
#include "ui/page/desktop_chore_page.h"
#include "ui/widget/chore/chore_duty_tab.h"
#include "ui/widget/chore/chore_task_tab.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::bench;
using namespace kivelo::test;

namespace {

using Page = BenchPage<DesktopChorePage>;

qint64 openPage(ProviderContainer &container, Page &out) {
    return bench::openPage(container, out, [](DesktopChorePage *page) { return page->taskTab()->choreList(); });
}

// From choosing the tab to the first paint of its content, in microseconds; `settled` gets the
// wait until its content (not its loading view) is painted.
qint64 switchTo(Page &page, DesktopChorePage::Tab tab, UserWait::Figures &settled) {
    PaintProbe probe;
    QElapsedTimer timer;
    UserWait wait(page.page);
    timer.start();
    page.page->setCurrentTab(tab);
    QWidget *content = page.page->tabWidget(tab);
    content->installEventFilter(&probe);
    settled = wait.until([&] { return probe.painted && !showsLoading(content); }, 20000);
    const qint64 us = probe.painted ? timer.nsecsElapsed() / 1000 : -1;
    content->removeEventFilter(&probe);
    return us;
}

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    const int choreCount = scaled(500);
    const auto fixture = signedInStandIn<ChoreBackendFixture>();
    if (!fixture) return 1;
    ChoreBackendFixture &fx = *fixture;
    fx.restoreChoreSeed();
    fx.sql(QStringLiteral(
               "insert into public.chores (id, group_id, title, points, due_date, scheduled_hour, scheduled_minute, "
               "category_id, status, completed_at, completed_by, assigned_to_all, created_by) "
               "select ('72900000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, '%1', 'Bench chore ' || n, "
               "n % 20 + 1, private.household_today(), case when n % 4 <> 0 then n % 24 end, case when n % 4 <> 0 then n % 60 end, "
               "('72100000-0000-4000-8000-' || lpad((n % 9 + 1)::text, 12, '0'))::uuid, "
               "case when n % 3 = 0 then 'done' else 'pending' end, case when n % 3 = 0 then now() end, "
               "case when n % 3 = 0 then '%2'::uuid end, false, '%2' from generate_series(1, %3) n;"
               "insert into public.chore_assignees (chore_id, user_id) "
               "select ('72900000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, '%2' from generate_series(1, %3) n;"
               "insert into public.chore_assignees (chore_id, user_id) "
               "select ('72900000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, '%4' "
               "from generate_series(1, %3) n where n % 5 = 0;"
               "analyze;")
               .arg(kSatoFamily, kAlice)
               .arg(choreCount)
               .arg(kBob));

    // What the task tab waits for, on its own: the two separate reads (today's and the pending
    // chores), one after the other and as the repository asks them.
    QList<qint64> twoReads;
    QList<qint64> shared;
    for (int run = 0; run < 5; ++run) {
        ChoreDataSource source;
        const QDate today = AppClock::today();
        const Timestamp day = Timestamp::local(today.year(), today.month(), today.day());
        QElapsedTimer timer;
        timer.start();
        const auto todays = awaitTask(source.fetchChoresByDate(day));
        const auto pending = awaitTask(source.fetchPendingChores());
        twoReads.append(timer.elapsed());
        // The tab's two values as they ask the repository (its two reads).
        ChoreRepository repository(std::make_shared<ChoreDataSource>(source));
        timer.restart();
        auto todayTask = repository.getTodayChores();
        auto pendingTask = repository.getPendingChores();
        (void)awaitTask(std::move(todayTask));
        (void)awaitTask(std::move(pendingTask));
        shared.append(timer.elapsed());
        if (todays.size() < choreCount || pending.isEmpty()) {
            std::fprintf(stderr, "read %lld / %lld chores\n", static_cast<long long>(todays.size()),
                         static_cast<long long>(pending.size()));
            return 1;
        }
    }
    std::sort(twoReads.begin(), twoReads.end());
    std::sort(shared.begin(), shared.end());

    answerErrorsIfAsked();

    UserWaits waits("chore page");
    QList<qint64> opens;
    QList<qint64> listsMade;
    QList<qint64> shown;
    qsizetype rows = 0;
    int built = 0;
    for (int run = 0; run < 3; ++run) {
        ProviderContainer container;
        Page page;
        const qint64 ms = openPage(container, page);
        if (ms < 0) {
            std::fprintf(stderr, "the task tab was not painted\n");
            return 1;
        }
        opens.append(ms);
        waits.add(QStringLiteral("page open (built to task list painted)"), {double(ms), page.longestBlockMs});
        listsMade.append(page.listAt);
        shown.append(page.shownAt);
        rows = page.page->taskTab()->choreList()->items().size();
        built = page.page->taskTab()->choreList()->stats().created;
    }
    std::sort(opens.begin(), opens.end());
    std::sort(listsMade.begin(), listsMade.end());
    std::sort(shown.begin(), shown.end());

    ProviderContainer container;
    // Listeners of the task tab's two lists, registered before the page's own (for the completions
    // below): they note when the reloaded lists arrive.
    const QString ticked = QStringLiteral("72900000-0000-4000-8000-000000000001");
    QElapsedTimer clock;
    clock.start();
    qint64 todayAt = -1;
    qint64 pendingAt = -1;
    const auto settled = [&](const auto &provider, qint64 &at) {
        const auto &value = container.read(provider);
        if (value.hasValue() && !value.isLoading()) at = clock.nsecsElapsed();
    };
    auto todaySubscription = container.listen(todayChoresProvider, [&] { settled(todayChoresProvider, todayAt); });
    auto pendingSubscription =
        container.listen(pendingChoresProvider, [&] { settled(pendingChoresProvider, pendingAt); });
    Page page;
    if (openPage(container, page) < 0) return 1;
    QTest::qWait(300);
    struct Switch {
        const char *what;
        DesktopChorePage::Tab tab;
        qint64 us = 0;
    };
    QList<Switch> switches{{"duty, first time", DesktopChorePage::duty},
                           {"dashboard, first time", DesktopChorePage::dashboard},
                           {"task again", DesktopChorePage::task},
                           {"duty again", DesktopChorePage::duty},
                           {"dashboard again", DesktopChorePage::dashboard},
                           {"task again", DesktopChorePage::task}};
    int dutyRows = 0;
    int dutyBuilt = 0;
    for (Switch &s : switches) {
        UserWait::Figures settled;
        s.us = switchTo(page, s.tab, settled);
        waits.add(QStringLiteral("tab switch: %1 (to its content painted)").arg(QLatin1String(s.what)), settled);
        if (auto *duty = static_cast<ChoreDutyTab *>(page.page->tabWidget(DesktopChorePage::duty));
            duty && duty->dateList()) {
            dutyRows = static_cast<int>(duty->dateList()->items().size());
            dutyBuilt = static_cast<int>(duty->dateList()->rows().size());
        }
        // Let the tab's data arrive before the next switch, so each switch is timed on its own.
        QTest::qWait(1500);
    }

    // Completing a chore and taking it back, five times: the row moves between the open and the
    // done chores. The write goes straight to the stand-in, then the tab's two lists are
    // invalidated as after the completion dialog; from both lists' arrival to the list showing
    // the move and painted, and how many rows were measured or rebound.
    VirtualList *choreList = page.page->taskTab()->choreList();
    QList<qint64> ticks;
    int tickMeasured = 0;
    int tickBound = 0;
    for (int run = 0; run < 5 && choreList; ++run) {
        fx.sql(run % 2 == 0 ? QStringLiteral("update public.chores set status = 'done', completed_at = now(), "
                                             "completed_by = '%1' where id = '%2';")
                                  .arg(kAlice, ticked)
                            : QStringLiteral("update public.chores set status = 'pending', completed_at = null, "
                                             "completed_by = null where id = '%1';")
                                  .arg(ticked));
        const int wasAt = choreList->indexOf(ticked);
        choreList->resetStats();
        todayAt = pendingAt = -1;
        UserWait wait(choreList);
        clock.start();
        container.invalidate(todayChoresProvider);
        container.invalidate(pendingChoresProvider);
        const UserWait::Figures tick = wait.until(
            [&] { return todayAt >= 0 && pendingAt >= 0 && choreList->indexOf(ticked) != wasAt; }, 20000);
        if (!waits.add(QStringLiteral("complete a chore (lists reloaded to the list painted with it moved)"), tick)) {
            return 1;
        }
        ticks.append(qint64(tick.settledMs * 1000) - std::max(todayAt, pendingAt) / 1000);
        tickMeasured = std::max(tickMeasured, choreList->stats().measured);
        tickBound = std::max(tickBound, choreList->stats().bound);
        QTest::qWait(200);
    }

    // Scrolling the task list: 200 steps of 120 px from the top, each painted at once; one frame
    // per step, whatever the length of the list.
    page.page->setCurrentTab(DesktopChorePage::task);
    QTest::qWait(300);
    VirtualList *list = page.page->taskTab()->choreList();
    QList<qint64> scrollSteps;
    if (list) {
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(0);
        for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
            QElapsedTimer frame;
            frame.start();
            bar->setValue(bar->value() + 120);
            QCoreApplication::processEvents();
            list->viewport()->repaint();
            scrollSteps.append(frame.nsecsElapsed() / 1000);
        }
    }
    std::sort(scrollSteps.begin(), scrollSteps.end());
    const double scrollMedian = scrollSteps.isEmpty() ? 0.0 : median(scrollSteps) / 1000.0;
    const qsizetype p95 = std::min<qsizetype>(scrollSteps.size() - 1, scrollSteps.size() * 95 / 100);
    const double scrollP95 = scrollSteps.isEmpty() ? 0.0 : scrollSteps.at(p95) / 1000.0;

    std::printf("| chores today | list rows | rows built | two reads (median) | page opened to task tab painted: fastest / median / slowest |\n");
    std::printf("|---|---|---|---|---|\n");
    std::printf("| %d | %lld | %d | %lld ms | %lld / %lld / %lld ms |\n\n", choreCount + 3,
                static_cast<long long>(rows), built, static_cast<long long>(twoReads.at(2)),
                static_cast<long long>(opens.first()),
                static_cast<long long>(opens.at(1)), static_cast<long long>(opens.last()));
    std::printf("Both values through the repository's shared read: %lld ms (median).\n",
                static_cast<long long>(shared.at(2)));
    std::printf("Opening, medians: page made and shown %lld ms, data arrived and list made %lld ms. By-date view of "
                "the duty tab: %d rows, %d built.\n\n",
                static_cast<long long>(shown.at(1)), static_cast<long long>(listsMade.at(1)), dutyRows, dutyBuilt);
    std::printf("| tab switch | to first paint |\n|---|---|\n");
    for (const Switch &s : switches) std::printf("| %s | %.1f ms |\n", s.what, s.us / 1000.0);
    if (!ticks.isEmpty()) {
        std::printf("\n| complete a chore: data to repaint (median / slowest) | rows measured | rows rebound |\n|---|---|---|\n");
        std::printf("| %.2f / %.2f ms | %d | %d |\n", median(ticks) / 1000.0,
                    *std::max_element(ticks.begin(), ticks.end()) / 1000.0, tickMeasured, tickBound);
    }

    std::printf("\nTask list scroll step (120 px, painted): %lld steps, median %.2f ms, 95th percentile %.2f ms.\n",
                static_cast<long long>(scrollSteps.size()), scrollMedian, scrollP95);
    waits.print();
    reportFigure("chore page", "page open", static_cast<double>(opens.at(1)), "ms");
    reportFigure("chore page", "tab switch, first time", switches.first().us / 1000.0, "ms");
    reportFigure("chore page", "dashboard tab, first time", switches.at(1).us / 1000.0, "ms");
    reportFigure("chore page", "tab switch, again", switches.at(3).us / 1000.0, "ms");
    reportFigure("chore page", "task list scroll step", scrollMedian, "ms");
    if (!ticks.isEmpty()) reportFigure("chore page", "complete a chore", median(ticks) / 1000.0, "ms");
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
