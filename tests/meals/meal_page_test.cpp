// The meal page against the stand-in, driven headless: the seeded week with pictures, the
// library as grid and list with paging, a recipe added to Wednesday dinner through the cell and
// the select dialog, and screenshots (light, dark, Arabic).

#include "common/page_test_fixture.h"
#include "common/screenshot.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "meal_backend_fixture.h"
#include "state/meal/meal_plan_notifier.h"
#include "state/meal/meal_state.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/widget/meal/meal_cell_menu.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "ui/widget/meal/recipe_card.h"
#include "ui/widget/meal/recipe_library_panel.h"
#include "ui/widget/meal/recipe_select_dialog.h"
#include "widgets/network_image_cache.h"
#include "widgets/virtual_list.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using kivelo::test::screenshot;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::meals;

class MealPageTest : public QObject, PageTestFixture<MealBackendFixture, DesktopMealPage> {
    Q_OBJECT

    void openPage() {
        _container = std::make_unique<ProviderContainer>();
        // The media worker of the stand-in, not the flavour's.
        const QString base = _fx->backend->env().mediaWorkerUrl;
        _container->read(r2StorageServiceProvider)->setBaseUrlSource([base] { return base; });
        buildPage(QSize(1200, 760));
    }

    QDate monday() const { return weekStartOf(AppClock::today()); }

    bool waitForPictures() {
        // Every planned recipe's picture and every visible card's picture decoded.
        return QTest::qWaitFor(
            [&] {
                const auto &week = _container->read(mealPlanRecipeImagesProvider);
                if (!week.valueOrNull() || week.valueOrNull()->isEmpty()) return false;
                for (const QString &url : *week.valueOrNull()) {
                    if (NetworkImageCache::instance().cached(RecipeCard::pictureKey(url)).isNull()) return false;
                }
                return !_page->library()->list()->rows().isEmpty();
            },
            15000);
    }

    // Members may no longer read the library: neither the table nor the search functions, which
    // read with their owner's rights (a backend without them has only the table).
    void refuseLibraryReads(bool refuse) {
        const QString verb = refuse ? QStringLiteral("revoke") : QStringLiteral("grant");
        const QString direction = refuse ? QStringLiteral("from") : QStringLiteral("to");
        _fx->sql(QStringLiteral("%1 select on public.recipes %2 authenticated;"
                                "do $$ declare f regprocedure; begin for f in select p.oid::regprocedure from "
                                "pg_proc p join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public' "
                                "and p.proname in ('search_recipes', 'count_recipes') loop "
                                "execute format('%1 execute on function %s %2 authenticated', f); end loop; end $$;")
                     .arg(verb, direction));
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreSeed();
    }
    void init() { _fx->signInAlice(); }
    void cleanup() {
        _fx->sql(QStringLiteral("grant select on public.meal_plans to authenticated"));
        refuseLibraryReads(false);
        tearDownPage();
    }
    void cleanupTestCase() { if (_fx) _fx->restoreSeed(); }

    void weekAndLibraryShowTheSeed() {
        openPage();
        QVERIFY(waitForPictures());
        MealWeekGrid *grid = _page->weekGrid();
        QCOMPARE(grid->monday(), monday());
        const auto mondayDinner = grid->plansAt(monday(), MealSlot::dinner);
        QCOMPARE(mondayDinner.size(), 1);
        QCOMPARE(mondayDinner.first().recipe()->title(), QStringLiteral("Chicken teriyaki"));
        QCOMPARE(grid->plansAt(monday().addDays(5), MealSlot::lunch).first().mealPlan().memo(),
                 std::optional<QString>(QStringLiteral("Eat out")));
        // The library's first page, then one more.
        auto *panel = _page->library();
        QTRY_COMPARE(panel->list()->items().size(), RecipeLibraryPanel::kPageSize);
        auto *more = panel->findChild<QPushButton *>(QStringLiteral("loadMore"));
        QVERIFY(!more->isVisible()); // 20 recipes: everything shown
        // Searching narrows the list.
        _container->set(recipeSearchQueryProvider, QStringLiteral("soup"));
        QTRY_COMPARE(panel->list()->items().size(), 3);
        _container->set(recipeSearchQueryProvider, QString());
        QTRY_COMPARE(panel->list()->items().size(), RecipeLibraryPanel::kPageSize);
        // A raised page limit stays through a search, a filter and a sort change; a tab change
        // starts again from the first page.
        more->click();
        QCOMPARE(panel->limit(), 2 * RecipeLibraryPanel::kPageSize);
        _container->set(recipeSearchQueryProvider, QStringLiteral("soup"));
        QTRY_COMPARE(panel->list()->items().size(), 3);
        _container->set(recipeSortAscendingProvider, !_container->read(recipeSortAscendingProvider));
        _container->set(recipeSearchQueryProvider, QString());
        QTRY_COMPARE(panel->list()->items().size(), RecipeLibraryPanel::kPageSize);
        QCOMPARE(panel->limit(), 2 * RecipeLibraryPanel::kPageSize);
        _container->set(recipeLibraryTabProvider, RecipeLibraryTab::favorites);
        QCOMPARE(panel->limit(), RecipeLibraryPanel::kPageSize);
        _container->set(recipeLibraryTabProvider, RecipeLibraryTab::all);
    }

    // The chip strip: "All", the roles, a divider and the cuisines; a chosen chip stays chosen
    // when tapped again and only "All" clears it; no cuisine chips at all without cuisines. The
    // chips take the theme's colours on a change.
    void filterChips() {
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        const auto chip = [panel](const QString &name) -> QPushButton * {
            for (QPushButton *b : panel->filterChips()) {
                if (b->objectName() == name) return b;
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(chip(QStringLiteral("roleChip_") + kSoup) && chip(QStringLiteral("cuisineChip")), 10000);
        QCOMPARE(panel->filterChips().first()->text(), QStringLiteral("All"));
        QVERIFY(chip(QStringLiteral("roleChip"))->isChecked());
        QVERIFY(chip(QStringLiteral("cuisineChip"))->isChecked());
        QCOMPARE(chip(QStringLiteral("cuisineChip"))->text(), QStringLiteral("All cuisines"));

        chip(QStringLiteral("roleChip_") + kSoup)->click();
        QCOMPARE(_container->read(selectedRoleIdProvider), std::optional<QString>(kSoup));
        QTRY_VERIFY(chip(QStringLiteral("roleChip_") + kSoup)->isChecked() && !chip(QStringLiteral("roleChip"))->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!panel->list()->items().isEmpty() && panel->list()->items().size() < kSeedRecipes, 10000);
        chip(QStringLiteral("roleChip_") + kSoup)->click();
        QCOMPARE(_container->read(selectedRoleIdProvider), std::optional<QString>(kSoup));
        QTRY_VERIFY(chip(QStringLiteral("roleChip_") + kSoup)->isChecked());
        chip(QStringLiteral("cuisineChip_") + kJapanese)->click();
        QCOMPARE(_container->read(selectedCuisineIdProvider), std::optional<QString>(kJapanese));
        QCOMPARE(_container->read(selectedRoleIdProvider), std::optional<QString>(kSoup));

        const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
        AppTheme::instance().setColors(dark);
        QTRY_VERIFY(chip(QStringLiteral("roleChip_") + kSoup)->styleSheet().contains(UiKit::hex(dark.primary())));
        screenshot(_window.get(), QStringLiteral("meal_filter_chips_dark"));

        chip(QStringLiteral("roleChip"))->click();
        chip(QStringLiteral("cuisineChip"))->click();
        QCOMPARE(_container->read(selectedRoleIdProvider), std::nullopt);
        QCOMPARE(_container->read(selectedCuisineIdProvider), std::nullopt);

        _fx->sql(QStringLiteral("delete from public.recipe_cuisines"));
        _container->invalidate(recipeCuisinesProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!chip(QStringLiteral("cuisineChip")), 10000);
        QVERIFY(chip(QStringLiteral("roleChip")) && chip(QStringLiteral("roleChip_") + kSoup));
        _fx->restoreSeed();
    }

    // Choosing the marked sort again turns it round; another one starts descending.
    void sortChoice() {
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        _container->set(recipeSortTypeProvider, RecipeSortType::updatedAt);
        _container->set(recipeSortAscendingProvider, false);
        panel->chooseSort(RecipeSortType::updatedAt);
        QCOMPARE(_container->read(recipeSortAscendingProvider), true);
        panel->chooseSort(RecipeSortType::title);
        QVERIFY(_container->read(recipeSortTypeProvider) == RecipeSortType::title);
        QCOMPARE(_container->read(recipeSortAscendingProvider), false);
        panel->chooseSort(RecipeSortType::title);
        QCOMPARE(_container->read(recipeSortAscendingProvider), true);
        panel->chooseSort(RecipeSortType::cookingTime);
        QCOMPARE(_container->read(recipeSortAscendingProvider), false);
        _container->set(recipeSortTypeProvider, RecipeSortType::updatedAt);
    }

    // The list area and the week area show the shared loading and error views, and the library
    // its empty state with the line under it.
    void loadingErrorAndEmptyStates() {
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        QCOMPARE(panel->listAreaShown()->objectName(), QStringLiteral("recipeLibraryLoading"));
        QVERIFY(qobject_cast<LoadingView *>(_page->weekAreaShown()));
        QTRY_VERIFY_WITH_TIMEOUT(panel->listAreaShown() == panel->list(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(_page->weekAreaShown()->isAncestorOf(_page->weekGrid()), 10000);

        _container->set(recipeSearchQueryProvider, QStringLiteral("no such dish"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->listAreaShown()->objectName(), QStringLiteral("recipeLibraryEmpty"), 10000);
        QCOMPARE(panel->listAreaShown()->findChild<QLabel *>(QStringLiteral("recipeLibraryEmptyLine"))->text(),
                 QStringLiteral("Create your first recipe"));
        QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("loadMore"))->isVisible());

        refuseLibraryReads(true);
        _container->set(recipeSearchQueryProvider, QStringLiteral("still no such dish"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ErrorView *>(panel->listAreaShown()), 10000);
        refuseLibraryReads(false);
        _container->set(recipeSearchQueryProvider, QString());
        QTRY_VERIFY_WITH_TIMEOUT(panel->listAreaShown() == panel->list(), 10000);

        _fx->sql(QStringLiteral("revoke select on public.meal_plans from authenticated"));
        _container->notifier(mealPlanNotifierProvider).nextWeek();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ErrorView *>(_page->weekAreaShown()), 10000);
        _fx->sql(QStringLiteral("grant select on public.meal_plans to authenticated"));
        _container->notifier(mealPlanNotifierProvider).goToToday();
        QTRY_VERIFY_WITH_TIMEOUT(_page->weekAreaShown()->isAncestorOf(_page->weekGrid()), 10000);
    }

    void addsARecipeToWednesdayDinner() {
        openPage();
        QVERIFY(waitForPictures());
        MealWeekGrid *grid = _page->weekGrid();
        const QDate wednesday = monday().addDays(2);
        QCOMPARE(grid->plansAt(wednesday, MealSlot::dinner).size(), 1);
        // A filled cell opens its menu; its "Add" opens the select dialog for the same cell.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, MealSlot::dinner).center());
        MealCellMenu *menu = nullptr;
        QTRY_VERIFY((menu = _window->findChild<MealCellMenu *>()) != nullptr);
        QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("addPlan")), Qt::LeftButton);
        RecipeSelectDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<RecipeSelectDialog *>()) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("allTab")), Qt::LeftButton);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("recipeSelectSearch")), QStringLiteral("panna"));
        QTRY_COMPARE(dialog->list()->items().size(), 1);
        QTRY_VERIFY(!dialog->list()->rows().isEmpty());
        QTest::qWait(200);
        screenshot(_window.get(), QStringLiteral("meal_recipe_select"));
        QTest::mouseClick(dialog->list()->rows().first(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(grid->plansAt(wednesday, MealSlot::dinner).size(), 2, 10000);
        QStringList titles;
        for (const auto &plan : grid->plansAt(wednesday, MealSlot::dinner)) titles.append(plan.recipe()->title());
        QVERIFY(titles.contains(QStringLiteral("Panna cotta")));
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.meal_plans where date = '%1' and slot = 'dinner' "
                                         "and recipe_id = '78300000-0000-4000-8000-000000000020' and deleted_at is null")
                              .arg(wednesday.toString(Qt::ISODate)))
                     .trimmed(),
                 QStringLiteral("1"));
        // Its last use was stamped.
        QVERIFY(!_fx->sql(QStringLiteral("select last_used_at from public.recipes where id = "
                                         "'78300000-0000-4000-8000-000000000020'"))
                     .trimmed()
                     .isEmpty());
        _fx->restoreSeed();
    }

    void screenshots() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            openPage();
            QVERIFY(waitForPictures());
            QTest::qWait(300);
            screenshot(_window.get(), dark ? QStringLiteral("meal_page_dark") : QStringLiteral("meal_page_light"));
            if (!dark) {
                _container->set(recipeViewModeProvider, RecipeViewMode::list);
                QTRY_VERIFY(!_page->library()->list()->itemRect(1).isEmpty() &&
                            _page->library()->list()->itemRect(1).y() > _page->library()->list()->itemRect(0).y());
                QTest::qWait(300);
                screenshot(_window.get(), QStringLiteral("meal_library_list"));
                _container->set(recipeViewModeProvider, RecipeViewMode::grid);
            }
            _window.reset();
        }
        AppTheme::instance().setColors(std::nullopt);
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        openPage();
        QVERIFY(waitForPictures());
        // Right to left: Monday's column is at the right edge.
        QVERIFY(_page->weekGrid()->cellRect(0, MealSlot::dinner).x() > _page->weekGrid()->width() / 2);
        QTest::qWait(300);
        screenshot(_window.get(), QStringLiteral("meal_page_arabic"));
        _window.reset();
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(MealPageTest)
#include "meal_page_test.moc"
