// The shopping page with 2,000 items over 20 categories of one household in the stand-in, sorted
// by category: the time from constructing the page to the first paint of its filled list (the
// read with categories and pictures, the mapping, the ordering and grouping, the visible rows) in
// three fresh runs, and the memory the page adds; ticking an item, from the reloaded list's
// arrival to the list showing the change and painted, and how many rows were built or rebound.

#include "../common/bench_support.h"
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
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::bench;
using namespace kivelo::test;
using namespace kivelo::test::shopping;

namespace {

constexpr int kItems = 2000;
constexpr int kCategories = 20;

struct Page {
    std::unique_ptr<QWidget> window;
    DesktopShoppingPage *page = nullptr;
};

qint64 openPage(ProviderContainer &container, Page &out) {
    out.window = std::make_unique<QWidget>();
    out.window->resize(1200, 800);
    auto *layout = new QVBoxLayout(out.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    PaintProbe probe;
    QElapsedTimer timer;
    timer.start();
    out.page = new DesktopShoppingPage(container, out.window.get());
    layout->addWidget(out.page);
    out.window->show();
    VirtualList *list = nullptr;
    const bool done = QTest::qWaitFor(
        [&] {
            if (!list) {
                list = out.page->itemList();
                if (list) list->viewport()->installEventFilter(&probe);
            }
            return probe.painted;
        },
        120000);
    if (list) list->viewport()->removeEventFilter(&probe);
    return done ? timer.elapsed() : -1;
}

qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QString error;
    ShoppingFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSato, kAlice);
    fx.restoreSeed();
    // 2,000 items over 20 categories: every third with a note, every seventh with a quantity,
    // every tenth completed, every fiftieth without a category; the seed's pictures stay.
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
               .arg(kItems));

    QList<qint64> reads;
    for (int run = 0; run < 3; ++run) {
        ShoppingDataSource source;
        QElapsedTimer timer;
        timer.start();
        const auto items = awaitTask(source.fetchShoppingListItems());
        reads.append(timer.elapsed());
        if (items.size() != kItems) {
            std::fprintf(stderr, "read %lld items\n", static_cast<long long>(items.size()));
            return 1;
        }
    }

    const auto before = memoryKiB();
    std::pair<long, long> withPage{0, 0};
    QList<qint64> times;
    qint64 rowsListed = 0;
    qint64 built = 0;
    for (int run = 0; run < 3; ++run) {
        ProviderContainer container;
        container.set(shoppingListSortTypeProvider, ShoppingListSortType::category);
        Page page;
        const qint64 ms = openPage(container, page);
        if (ms < 0) {
            std::fprintf(stderr, "the list was not painted\n");
            return 1;
        }
        times.append(ms);
        rowsListed = page.page->itemList()->items().size();
        built = page.page->itemList()->stats().created;
        if (run == 0) withPage = memoryKiB();
    }
    const auto after = memoryKiB();
    std::sort(times.begin(), times.end());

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
    Page page;
    if (openPage(container, page) < 0) return 1;
    VirtualList *list = page.page->itemList();
    QList<qint64> ticks;
    int rebound = 0;
    int created = 0;
    QString itemId;
    for (QWidget *row : list->rows()) {
        auto *r = static_cast<ShoppingItemRow *>(row);
        if (itemId.isEmpty() && r->isVisible() && r->entry().item && !r->entry().item->isCompleted()) {
            itemId = r->entry().item->id();
        }
    }
    for (int run = 0; run < 5 && !itemId.isEmpty(); ++run) {
        QTest::qWait(200);
        QWidget *before = page.page->rowFor(itemId);
        if (!before) break;
        list->resetStats();
        arrivedAt = -1;
        clock.start();
        QTest::mouseClick(page.page->rowFor(itemId)->check(), Qt::LeftButton);
        // The ticked item moves to the completed section (and back): the paint that counts is the
        // list's viewport after the data came.
        // Done when the list has moved the item between the open and the completed section; the
        // frame is then painted at once.
        const int wasAt = list->indexOf(QStringLiteral("item:") + itemId);
        if (!waitWithoutNaps(
                [&] { return arrivedAt >= 0 && list->indexOf(QStringLiteral("item:") + itemId) != wasAt; },
                20000)) {
            std::fprintf(stderr, "the list did not show the tick\n");
            return 1;
        }
        list->viewport()->repaint();
        const qint64 paintedAt = clock.nsecsElapsed();
        ticks.append((paintedAt - arrivedAt) / 1000);
        rebound = std::max(rebound, list->stats().bound);
        created = std::max(created, list->stats().created);
        list->ensureVisible(QStringLiteral("item:") + itemId);
    }
    page = {};

    std::printf("| entries listed | rows built | read + mapping (median) | page opened to list painted: fastest / median / "
                "slowest | memory added by the page | RSS after 3 runs | peak RSS |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    std::printf("| %lld | %lld | %lld ms | %lld / %lld / %lld ms | %.1f MiB | %.1f MiB | %.1f MiB |\n\n",
                static_cast<long long>(rowsListed), static_cast<long long>(built), static_cast<long long>(median(reads)),
                static_cast<long long>(times.at(0)), static_cast<long long>(times.at(1)),
                static_cast<long long>(times.at(2)), (withPage.first - before.first) / 1024.0, after.first / 1024.0,
                after.second / 1024.0);
    if (!ticks.isEmpty()) {
        std::printf("| tick one item: data to repaint (median / slowest) | rows rebound | rows built |\n");
        std::printf("|---|---|---|\n");
        std::printf("| %.2f / %.2f ms | %d | %d |\n", median(ticks) / 1000.0,
                    *std::max_element(ticks.begin(), ticks.end()) / 1000.0, rebound, created);
    }
    fx.restoreSeed();
    return 0;
}
