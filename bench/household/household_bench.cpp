// The household page of a household with 20,000 expenses and incomes (times KIVELO_BENCH_SCALE)
// over three years: the time from constructing the page to the first paint of the month's category
// rows (the closing day, the category totals and the category list read, sorted and painted), in
// five fresh runs; and the time from pressing the previous-month button to the rows painted for
// that month, ten times.

#include "../common/page_bench.h"
#include "household/household_fixture.h"
#include "state/household/household_state.h"
#include "ui/page/desktop_household_page.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::bench;
using namespace kivelo::test;
using namespace kivelo::test::household;

namespace {

VirtualList *rowsOf(QWidget *page) {
    auto *list = page->findChild<VirtualList *>(QStringLiteral("householdCategoryRows"));
    return list && list->isVisible() ? list : nullptr;
}

// Waits until a category list other than `old` is painted; the time in ms, -1 when it never came.
qint64 waitForPaintedRows(QWidget *page, const QElapsedTimer &timer, VirtualList *old, const QString &firstId) {
    PaintProbe probe;
    QPointer<VirtualList> list;
    QString shown; // the error the page shows instead of its rows
    const bool done = waitWithoutNaps(
        [&] {
            shown = shownError(page);
            if (!shown.isEmpty()) return true;
            VirtualList *now = rowsOf(page);
            if (now && now != list) {
                if (list) list->viewport()->removeEventFilter(&probe);
                list = now;
                probe.painted = false;
                list->viewport()->installEventFilter(&probe);
            }
            return list && (list != old || firstId.isEmpty()) && probe.painted && !list->items().isEmpty();
        },
        60000);
    if (list) list->viewport()->removeEventFilter(&probe);
    if (!shown.isEmpty()) {
        fail(QStringLiteral("the page shows an error: ") + shown);
        return -1;
    }
    return done ? timer.elapsed() : -1;
}

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    const int entryCount = scaled(20000);
    const auto fixture = signedInStandIn<HouseholdFixture>();
    if (!fixture) return 1;
    HouseholdFixture &fx = *fixture;
    fx.restoreHouseholdSeed();
    // 20,000 entries spread evenly over the last three years: nine in ten expenses over the eight
    // group categories, one in ten incomes.
    fx.sql(QStringLiteral(
               "insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, amount) "
               "select gen_random_uuid(), ('71000000-0000-4000-8000-00000000000' || (1 + n % 8))::uuid, '%1', '%2', "
               "'Bench expense ' || n, localtimestamp - (n * interval '1 day' * 1095 / %3), 100 + n % 5000 "
               "from generate_series(1, %3 * 9 / 10) n;"
               "insert into public.incomes (id, income_category_id, recorded_by_user_id, group_id, name, date, amount) "
               "select gen_random_uuid(), ('72000000-0000-4000-8000-00000000000' || (1 + n % 4))::uuid, '%1', '%2', "
               "'Bench income ' || n, localtimestamp - (n * interval '1 day' * 1095 / (%3 / 10)), 1000 + n % 90000 "
               "from generate_series(1, %3 / 10) n;"
               "analyze;")
               .arg(kAlice, kSatoFamily)
               .arg(entryCount));

    answerErrorsIfAsked();

    UserWaits waits("household");
    QList<qint64> opens;
    QList<qint64> switches;
    for (int run = 0; run < 5; ++run) {
        ProviderContainer container;
        // Shown and painted before the clock, as the client's window is before any page switch.
        const std::unique_ptr<QWidget> window = shownPageWindow(QSize(1200, 800));
        BlockMeter blocks;
        QElapsedTimer timer;
        blocks.start();
        timer.start();
        auto *page = switchToPage<DesktopHouseholdPage>(*window, container);
        const qint64 ms = waitForPaintedRows(page, timer, nullptr, QString());
        const double block = blocks.stop();
        if (ms < 0) {
            std::fprintf(stderr, "the month was not painted\n");
            return 1;
        }
        opens.append(ms);
        waits.add(QStringLiteral("page open (built to the month's rows painted)"), {double(ms), block});
        if (run > 0) continue;
        for (int step = 0; step < 10; ++step) {
            // The header is built anew for every month.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto *previous = page->findChild<QWidget *>(QStringLiteral("householdPreviousMonth"));
            // The list is kept; its rows are rebound for the new month and painted (the content may
            // be rebuilt while the month loads, so paints anywhere in the page count).
            UserWait wait(page);
            QTest::mouseClick(previous, Qt::LeftButton, {}, previous->rect().center());
            const UserWait::Figures settled = wait.until(
                [&] {
                    const auto &value = container.read(monthlyExpensesAndBudgetsProvider);
                    return value.hasValue() && !value.isReloading() && !value.isRefreshing() && rowsOf(page);
                },
                60000);
            if (!waits.add(QStringLiteral("previous month (click to the month's rows painted)"), settled)) return 1;
            switches.append(qint64(settled.settledMs));
        }
    }
    std::printf("## Household page, %d entries over three years\n\n", entryCount);
    std::printf("| | median | runs |\n|---|---|---|\n");
    QStringList o, s;
    for (qint64 v : opens) o.append(QString::number(v));
    for (qint64 v : switches) s.append(QString::number(v));
    std::printf("| open to painted month (ms) | %lld | %s |\n", static_cast<long long>(median(opens)),
                qPrintable(o.join(QStringLiteral(", "))));
    std::printf("| previous month to rows (ms) | %lld | %s |\n", static_cast<long long>(median(switches)),
                qPrintable(s.join(QStringLiteral(", "))));
    waits.print();
    reportFigure("household", "page open", static_cast<double>(median(opens)), "ms");
    reportFigure("household", "previous month", static_cast<double>(median(switches)), "ms");
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
