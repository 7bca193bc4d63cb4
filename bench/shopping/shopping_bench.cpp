// The shopping page with 2,000 items (times KIVELO_BENCH_SCALE) over 20 categories of one
// household in the stand-in, sorted
// by category: the time from constructing the page to the first paint of its filled list (the
// read with categories and pictures, the mapping, the ordering and grouping, the visible rows) in
// three fresh runs, and the memory the page adds; ticking an item, from the reloaded list's
// arrival to the list showing the change and painted, and how many rows were built or rebound.

#include "../common/page_bench.h"
#include "data/shopping_data_source.h"
#include "shopping/shopping_fixture.h"
#include "state/shopping/shopping_state.h"
#include "ui/page/desktop_shopping_page.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::bench;
using namespace kivelo::test;
using namespace kivelo::test::shopping;

namespace {

// Ticks in a row: enough for memory that grows with each reload to show.
constexpr int kTicks = 10;

constexpr int kCategories = 20;

VirtualList *itemListOf(DesktopShoppingPage *page) { return page->itemList(); }

} // namespace

static int measure(int argc, char **argv) {
    QApplication app(argc, argv);
    bench::payFirstFont();
    const int itemCount = scaled(2000);
    const auto fixture = signedInStandIn<ShoppingFixture>();
    if (!fixture) return 1;
    ShoppingFixture &fx = *fixture;
    fx.restoreSeed();
    // 2,000 items (times the scale) over 20 categories: every third with a note, every seventh with
    // a quantity, every tenth completed, every fiftieth without a category; the seed's pictures stay.
    fx.sql(QStringLiteral(
               "delete from public.shopping_list_todo_items where group_id = '%1';"
               "delete from public.shopping_list_todo_categories where group_id = '%1';"
               "insert into public.shopping_list_todo_categories (id, group_id, name, sort_order) "
               "select ('75000000-0000-4000-8000-' || lpad(c::text, 12, '0'))::uuid, '%1', 'Category ' || c, c "
               "from generate_series(1, %3) c;"
               "insert into public.shopping_list_todo_items (id, group_id, content, memo, quantity, completed, "
               "shopping_list_todo_category_id, created_at, updated_at, created_by_id) "
               "select gen_random_uuid(), '%1', 'Bench item ' || n, case when n % 3 = 0 then 'note ' || n end, "
               "case when n % 7 = 0 then n % 9 + 1 end, n % 10 = 0, "
               "case when n % 50 <> 0 then ('75000000-0000-4000-8000-' || lpad((n % %3 + 1)::text, 12, '0'))::uuid "
               "end, now() - n * interval '1 minute', now(), '%2' from generate_series(1, %4) n;"
               "analyze;")
               .arg(kSato, kAlice)
               .arg(kCategories)
               .arg(itemCount));

    QList<qint64> reads;
    for (int run = 0; run < 3; ++run) {
        ShoppingDataSource source;
        QElapsedTimer timer;
        timer.start();
        const auto items = awaitTask(source.fetchShoppingListItems());
        reads.append(timer.elapsed());
        if (items.size() != itemCount) {
            std::fprintf(stderr, "read %lld items\n", static_cast<long long>(items.size()));
            return 1;
        }
    }

    const Openings opened = openFresh<DesktopShoppingPage>(
        3, [](ProviderContainer &c) { c.set(shoppingListSortTypeProvider, ShoppingListSortType::category); },
        itemListOf);
    if (opened.ms.isEmpty()) return 1;
    answerErrorsIfAsked();
    UserWaits waits("shopping");
    addOpenings(waits, QStringLiteral("page open (built to list painted)"), opened);

    // Ticking the first visible open item five times (open, done, open, ...): from the reloaded
    // list's arrival to the row's next paint.
    ProviderContainer container;
    container.set(shoppingListSortTypeProvider, ShoppingListSortType::category);
    QElapsedTimer clock;
    qint64 arrivedAt = -1;
    auto subscription = container.listen(groupedShoppingItemsProvider, [&] {
        const auto &value = container.read(groupedShoppingItemsProvider);
        if (value.hasValue() && !value.isLoading()) arrivedAt = clock.nsecsElapsed();
    });
    BenchPage<DesktopShoppingPage> page;
    if (openPage(container, page, itemListOf) < 0) return 1;
    VirtualList *list = page.page->itemList();
    int rebound = 0;
    int created = 0;
    QList<qint64> ticks;
    QList<long> residentAfterTick; // KiB, after each tick: a repeated tick must not keep growing
    QString itemId;
    for (QWidget *row : list->rows()) {
        auto *r = static_cast<ShoppingItemRow *>(row);
        if (itemId.isEmpty() && r->isVisible() && r->entry().item && !r->entry().item->isCompleted()) {
            itemId = r->entry().item->id();
        }
    }
    // A tick reads the list again, and the page shows its loading view meanwhile: the list after
    // the tick is another one, so it is looked up afresh each time.
    const auto listed = [&]() -> VirtualList * { return page.page->itemList(); };
    const auto at = [&] {
        VirtualList *now = listed();
        return now ? now->indexOf(QStringLiteral("item:") + itemId) : -1;
    };
    for (int run = 0; run < kTicks && !itemId.isEmpty(); ++run) {
        QTest::qWait(200);
        QWidget *before = page.page->rowFor(itemId);
        if (!before || !listed()) break;
        listed()->resetStats();
        arrivedAt = -1;
        UserWait wait(page.page);
        clock.start();
        QTest::mouseClick(page.page->rowFor(itemId)->check(), Qt::LeftButton);
        // The ticked item moves to the completed section (and back): done when the list shows it
        // moved and then painted; the old figure is the arrival of the data to that paint.
        const int wasAt = at();
        const UserWait::Figures tick = wait.until([&] { return arrivedAt >= 0 && at() >= 0 && at() != wasAt; }, 20000);
        if (!waits.add(QStringLiteral("tick an item (click to the list painted with it moved)"), tick)) return 1;
        ticks.append(qint64(tick.settledMs * 1000) - arrivedAt / 1000);
        rebound = std::max(rebound, listed()->stats().bound);
        created = std::max(created, listed()->stats().created);
        listed()->ensureVisible(QStringLiteral("item:") + itemId);
        residentAfterTick.append(memoryKiB().first);
    }
    page = {};

    printOpenings("entries listed", "rows built", median(reads), opened);
    waits.print();
    if (!ticks.isEmpty()) {
        std::printf("| tick one item: data to repaint (median / slowest) | rows rebound | rows built |\n");
        std::printf("|---|---|---|\n");
        std::printf("| %.2f / %.2f ms | %d | %d |\n", median(ticks) / 1000.0,
                    *std::max_element(ticks.begin(), ticks.end()) / 1000.0, rebound, created);
    }
    reportFigure("shopping", "page open", static_cast<double>(median(opened.ms)), "ms");
    reportFigure("shopping", "memory after open", (opened.withPage.first - opened.before.first) / 1024.0, "MiB");
    if (!ticks.isEmpty()) reportFigure("shopping", "tick one row", median(ticks) / 1000.0, "ms");
    if (residentAfterTick.size() > 1) {
        const double first = residentAfterTick.first() / 1024.0;
        const double last = residentAfterTick.last() / 1024.0;
        std::printf("\nresident after tick 1: %.1f MiB, after tick %lld: %.1f MiB (%+.1f %%)\n", first,
                    qlonglong(residentAfterTick.size()), last, (last / first - 1) * 100);
        reportFigure("shopping", "memory after the last tick against the first", (last / first - 1) * 100, "%");
    }
    fx.restoreSeed();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
