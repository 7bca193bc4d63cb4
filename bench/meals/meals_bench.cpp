// The recipe library of the meal page with 2,000 recipes of the demo household, each with its own
// stored picture: the time from building the page to its first page of cards painted, from a
// keystroke in the search field to the narrowed list painted, and a second view of a grid of 200
// recipes, which must download no picture again.

#include "../common/bench_support.h"
#include "common/page_window.h"
#include "meals/meal_backend_fixture.h"
#include "state/meal/meal_state.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/widget/meal/recipe_library_panel.h"
#include "widgets/network_image_cache.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::meals;

namespace {

const int kRecipes = bench::scaled(2000); // times KIVELO_BENCH_SCALE

// The median of microsecond figures, in milliseconds.
double medianMs(QList<qint64> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2) / 1000.0;
}

double slowestMs(const QList<qint64> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()) / 1000.0;
}

struct Page {
    std::unique_ptr<QWidget> window;
    DesktopMealPage *page = nullptr;
};

// The page's window, shown and painted with no page in it yet, as the client's window is before
// any page switch.
Page emptyWindow() {
    Page p;
    p.window = shownPageWindow(QSize(1280, 800));
    return p;
}

Page openPage(ProviderContainer &container) {
    Page p = emptyWindow();
    p.page = switchToPage<DesktopMealPage>(*p.window, container);
    return p;
}

// Scrolls the list from top to bottom so that every card is built and asks for its picture.
void scrollThrough(VirtualList *list) {
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(0);
    while (true) {
        QCoreApplication::processEvents();
        list->viewport()->repaint();
        if (bar->value() >= bar->maximum()) break;
        bar->setValue(bar->value() + list->viewport()->height());
    }
}

} // namespace

static int measure(int argc, char **argv) {
    // An empty picture cache for this run, so that the first view downloads what it shows.
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    QApplication app(argc, argv);
    bench::payFirstFont();
    QString error;
    MealBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.restoreSeed();
    fx.signInAlice();
    // 2,000 recipes, each with a stored picture of its own (over the 20 demo files).
    fx.sql(QStringLiteral(
               "insert into public.recipes (id, group_id, title, servings, cooking_time_minutes, created_by_id, "
               "updated_at) select format('78900000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, "
               "'10000000-0000-4000-8000-000000000001', 'Bench recipe ' || n, 2, n % 90, "
               "'20000000-0000-4000-8000-000000000001', now() - n * interval '1 minute' from generate_series(1, %1) n;"
               "insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, "
               "storage_provider, storage_bucket, r2_object_key, mime_type) select "
               "format('78910000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, i.group_id, i.file_path, i.size, "
               "i.type, i.uploaded_at, i.uploaded_by_user_id, i.storage_provider, i.storage_bucket, i.r2_object_key, "
               "i.mime_type from generate_series(1, %1) n join public.app_images i on i.id = "
               "format('78600000-0000-4000-8000-%s', lpad((1 + n % 20)::text, 12, '0'))::uuid;"
               "insert into public.recipe_images (id, recipe_id, image_id, sort_order) select gen_random_uuid(), "
               "format('78900000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, "
               "format('78910000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, 0 from generate_series(1, %1) n;"
               "analyze;")
               .arg(kRecipes));

    const QString base = fx.backend->env().mediaWorkerUrl;
    const auto freshContainer = [&base] {
        auto container = std::make_unique<ProviderContainer>();
        container->read(r2StorageServiceProvider)->setBaseUrlSource([base] { return base; });
        return container;
    };
    NetworkImageCache &cache = NetworkImageCache::instance();

    // First page: from building the page (in a fresh container, nothing read yet) to its first
    // cards painted, three times.
    bench::answerErrorsIfAsked();
    bench::UserWaits waits("meals");
    QList<qint64> opens;
    for (int run = 0; run < 3; ++run) {
        auto container = freshContainer();
        Page p = emptyWindow();
        bench::UserWait wait;
        QElapsedTimer timer;
        timer.start();
        p.page = switchToPage<DesktopMealPage>(*p.window, *container);
        VirtualList *list = p.page->library()->list();
        if (!waits.add(QStringLiteral("page open (built to the first cards painted)"),
                       bench::settleOrFail(wait, p.page, [&] { return !list->rows().isEmpty(); }, 20000))) {
            std::fprintf(stderr, "the library was not shown\n");
            return 1;
        }
        list->viewport()->repaint();
        opens.append(timer.elapsed());
        QTest::qWait(300);
    }
    std::sort(opens.begin(), opens.end());

    // Search: each keystroke of the text to the reloaded list painted. A listener that registers
    // before the panel's (so it runs first) notes when the page's rows arrived, which splits the
    // keystroke into the request (key press to rows arrived) and the screen (rows arrived to painted).
    auto container = freshContainer();
    QElapsedTimer clock;
    clock.start();
    qint64 arrivedAt = -1;
    const auto page = tabRecipesProvider(RecipeLibraryPanel::kPageSize);
    auto arrival = container->listen(page, [&] {
        const auto &value = container->read(page);
        if (arrivedAt < 0 && value.hasValue() && !value.isLoading()) arrivedAt = clock.nsecsElapsed();
    });
    Page p = openPage(*container);
    RecipeLibraryPanel *panel = p.page->library();
    VirtualList *list = panel->list();
    (void)QTest::qWaitFor([&] { return !list->rows().isEmpty(); }, 20000);
    // Typing starts once the page has settled (the week plan read recipe by recipe, its pictures and
    // the list's pictures), as a member types into a page already shown: otherwise the first keys
    // share the stand-in and the event loop with the page's own start.
    (void)QTest::qWaitFor(
        [&] {
            const auto &week = container->read(weekMealPlansProvider);
            const auto &pictures = container->read(mealPlanRecipeImagesProvider);
            return week.hasValue() && !week.isLoading() && pictures.hasValue() && !pictures.isLoading();
        },
        20000);
    QTest::qWait(1000);
    auto *search = panel->findChild<QLineEdit *>(QStringLiteral("recipeSearch"));
    QList<qint64> keystrokes;
    QList<qint64> arrivals;
    QList<qint64> screens;
    const QString typed = QStringLiteral("Bench recipe 1999");
    for (const QChar ch : typed) {
        arrivedAt = -1;
        bench::UserWait wait(list);
        const qint64 pressedAt = clock.nsecsElapsed();
        QTest::keyClick(search, ch.toLatin1());
        // The key to the list painted with the rows that arrived for it.
        const bench::UserWait::Figures settled = wait.until(
            [&] {
                const auto &value = container->read(tabRecipesProvider(panel->limit()));
                return arrivedAt >= pressedAt && value.hasValue() && !value.isLoading();
            },
            10000);
        waits.add(QStringLiteral("search keystroke (key to the list painted with its rows)"), settled);
        const qint64 paintedAt = pressedAt + qint64(std::max(0.0, settled.settledMs) * 1e6);
        keystrokes.append((paintedAt - pressedAt) / 1000);
        if (arrivedAt >= pressedAt) {
            arrivals.append((arrivedAt - pressedAt) / 1000);
            screens.append((paintedAt - arrivedAt) / 1000);
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    const int found = int(list->items().size());

    // The same 17 searches without the screen: the page's request alone as the client sees it
    // (sent to rows read), and the count's request, which each keystroke sends beside it.
    auto source = fx.dataSource();
    QList<qint64> requests;
    QList<qint64> counts;
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        RecipeQuery query;
        query.searchQuery = typed.left(n);
        QElapsedTimer timer;
        timer.start();
        (void)awaitTask(source->fetchRecipesPaginated(false, RecipeLibraryPanel::kPageSize,
                                                      QStringLiteral("updated_at"), query));
        requests.append(timer.nsecsElapsed() / 1000);
        timer.restart();
        (void)awaitTask(source->fetchRecipesCount(query));
        counts.append(timer.nsecsElapsed() / 1000);
    }

    // The stand-in's own time for the page's statement, as the gateway writes it, run as the
    // signed-in member with EXPLAIN ANALYZE (the second of two runs in one session, as on the
    // gateway's warm connections): the table read under the table's policies, once more (rolled
    // back) with the read policy checking the membership row by row; and the count's statement.
    enum class Statement { tablePage, tableCount };
    const auto statementFor = [](Statement kind, const QString &text) {
        switch (kind) {
        case Statement::tablePage:
            return QStringLiteral("select null::text, pg_catalog.count(*)::text, coalesce(json_agg(\"_r\"), "
                                  "'[]'::json)::text from (select \"t0\".* from public.\"recipes\" as \"t0\" where "
                                  "\"t0\".\"deleted_at\" is null and \"t0\".\"group_id\" = '%1' and "
                                  "\"t0\".\"title\"::text ilike '%%2%' order by \"t0\".\"updated_at\" desc nulls "
                                  "last, \"t0\".\"id\" asc limit %3) as \"_r\"")
                .arg(demo::kSato, text)
                .arg(RecipeLibraryPanel::kPageSize);
        case Statement::tableCount:
            return QStringLiteral("select pg_catalog.count(*) from public.recipes as \"t0\" where \"t0\".\"deleted_at\" "
                                  "is null and \"t0\".\"group_id\" = '%1' and \"t0\".\"title\"::text ilike '%%2%'")
                .arg(demo::kSato, text);
        }
        return QString();
    };
    const auto executionMs = [&fx, &typed, &statementFor](Statement kind, bool perRowPolicy = false) {
        QList<qint64> times;
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const QString statement =
                QStringLiteral("explain (analyze, format json) ") + statementFor(kind, typed.left(n)) + u';';
            const QString out = fx.sql(
                QStringLiteral("begin;") +
                (perRowPolicy ? QStringLiteral("alter policy recipes_read on public.recipes "
                                               "using (private.is_group_member(group_id));")
                              : QString()) +
                QStringLiteral("select set_config('request.jwt.claims', json_build_object('sub', user_id, 'role', "
                               "'authenticated')::text, true) from public.users where id = '%1';"
                               "set local role authenticated;")
                    .arg(demo::kAliceInSato) +
                statement + QStringLiteral("select '--';") + statement + QStringLiteral("rollback;"));
            const QJsonArray plan = QJsonDocument::fromJson(out.section(QStringLiteral("--"), -1).toUtf8()).array();
            times.append(qint64(plan.at(0).toObject().value(QStringLiteral("Execution Time")).toDouble() * 1000));
        }
        return times;
    };
    const QList<qint64> executions = executionMs(Statement::tablePage);
    const QList<qint64> perRowExecutions = executionMs(Statement::tablePage, true);
    const QList<qint64> countExecutions = executionMs(Statement::tableCount);
    search->clear();
    p.window.reset();

    // A grid of 200 cards: the first view downloads, the second must not.
    const auto showGrid = [&](Page &page) {
        page = openPage(*container);
        VirtualList *grid = page.page->library()->list();
        (void)QTest::qWaitFor([&] { return !grid->rows().isEmpty(); }, 20000);
        auto *more = page.page->library()->findChild<QPushButton *>(QStringLiteral("loadMore"));
        while (grid->items().size() < 200) {
            const auto size = grid->items().size();
            more->click();
            if (!QTest::qWaitFor([&] { return grid->items().size() > size; }, 20000)) break;
        }
        QTest::qWait(1500);
        scrollThrough(grid);
        // Until every download asked for has ended.
        int seen = -1;
        while (seen != cache.networkRequestCount()) {
            seen = cache.networkRequestCount();
            QTest::qWait(2000);
            scrollThrough(grid);
        }
        return int(grid->items().size());
    };
    container->set(recipeViewModeProvider, RecipeViewMode::grid);
    const int before = cache.networkRequestCount();
    const int cards = showGrid(p);
    const int firstViewRequests = cache.networkRequestCount() - before;
    p.window.reset();
    showGrid(p);
    const int secondViewRequests = cache.networkRequestCount() - before - firstViewRequests;

    std::printf("| Recipe library, %d recipes | |\n|---|---|\n", kRecipes + kSeedRecipes);
    std::printf("| page built to first cards painted (fastest / median / slowest of 3) | %lld / %lld / %lld ms |\n",
                static_cast<long long>(opens.first()), static_cast<long long>(opens.at(1)),
                static_cast<long long>(opens.last()));
    std::printf("| search keystroke to list painted (%lld keys: median / slowest) | %.1f / %.1f ms |\n",
                static_cast<long long>(keystrokes.size()), keystrokes.at(keystrokes.size() / 2) / 1000.0,
                keystrokes.last() / 1000.0);
    std::printf("| within a keystroke: key press to the page's rows arrived / rows arrived to list painted "
                "(medians of %lld) | %.1f / %.1f ms |\n",
                static_cast<long long>(arrivals.size()), medianMs(arrivals), medianMs(screens));
    std::printf("| the page's request alone, as the client sees it / the count's request alone (medians) | "
                "%.1f / %.1f ms |\n",
                medianMs(requests), medianMs(counts));
    std::printf("| the stand-in's execution of the page's statement (EXPLAIN ANALYZE, median): with the "
                "policies / with a row-by-row membership check | %.2f / %.2f ms |\n",
                medianMs(executions), medianMs(perRowExecutions));
    std::printf("| the stand-in's execution (EXPLAIN ANALYZE, median, slowest in brackets): the count as a "
                "table read | %.2f (%.2f) ms |\n",
                medianMs(countExecutions), slowestMs(countExecutions));
    std::printf("| recipes found for \"%s\" | %d |\n", qPrintable(typed), found);
    std::printf("| grid of %lld recipes: picture downloads, first view / second view | %d / %d |\n",
                static_cast<long long>(cards), firstViewRequests, secondViewRequests);
    waits.print();
    bench::reportFigure("meals", "page open", static_cast<double>(opens.at(1)), "ms");
    bench::reportFigure("meals", "search keystroke", keystrokes.at(keystrokes.size() / 2) / 1000.0, "ms");
    fx.restoreSeed();
    fx.sql(QStringLiteral("delete from public.app_images where id::text like '78910000-%';"));
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
