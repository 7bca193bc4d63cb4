// The meal page against the stand-in, driven headless: the seeded week with pictures, the
// library as grid and list with paging, a recipe added to Wednesday dinner through the cell and
// the select dialog, and screenshots (light, dark, Arabic).

#include "common/page_test_fixture.h"
#include "common/screenshot.h"
#include "common/screenshot_variants.h"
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

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using kivelo::test::screenshot;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::meals;

// Runs the real meal page in a window against a live test backend and checks it from three sides:
// the widgets, the providers and the database rows. Each test signs in, builds a fresh provider
// container and page with openPage, drives them by clicks, keys or provider writes, then polls
// with QTRY macros because reads come back asynchronously. The database, the theme and the locale
// are shared by the whole run, so a test that changes one has to put it back. cleanup gives back
// the read rights and takes the page down after each test, while the seed is restored only by the
// tests that alter it and at both ends of the run.
class MealPageTest : public QObject, PageTestFixture<MealBackendFixture, DesktopMealPage> {
    Q_OBJECT

    void openPage() {
        // A new container for each page, so provider values set through the previous container,
        // such as a search text or a chosen chip, do not carry over.
        _container = std::make_unique<ProviderContainer>();
        // The media worker of the stand-in, not the flavour's.
        const QString base = _fx->backend->env().mediaWorkerUrl;
        // Has to come before buildPage, because the page starts asking for pictures as soon as it
        // exists. The lambda holds its own copy of the address, since it is called after this
        // function has returned.
        _container->read(r2StorageServiceProvider)->setBaseUrlSource([base] { return base; });
        buildPage(QSize(1200, 760));
    }

    // Reckoned from the app's clock rather than the system date, so the tests and the page agree
    // on which week is the current one.
    QDate monday() const { return weekStartOf(AppClock::today()); }

    // Spins the event loop for up to 15 seconds and returns false on timeout. The planned recipes'
    // pictures must be in the image cache; for the library it is enough that rows exist, which is
    // why the screenshot tests wait a little longer afterwards.
    bool waitForPictures() {
        // Every planned recipe's picture and every visible card's picture decoded.
        return QTest::qWaitFor(
            [&] {
                const auto &week = _container->read(mealPlanRecipeImagesProvider);
                // No value yet and an empty list both count as not ready. Otherwise the loop below
                // would have nothing to check and the wait would end before the week had loaded.
                if (!week.valueOrNull() || week.valueOrNull()->isEmpty()) return false;
                for (const QString &url : *week.valueOrNull()) {
                    // The cache is asked under the key the cards use, not under the bare URL, so a
                    // hit means a card can draw the picture.
                    if (NetworkImageCache::instance().cached(RecipeCard::pictureKey(url)).isNull()) return false;
                }
                return !_page->library()->list()->rows().isEmpty();
            },
            15000);
    }

    // Members may no longer read the library.
    void refuseLibraryReads(bool refuse) {
        // Changes the right in the database itself, so it holds for later tests as well until it
        // is granted again. A test that refuses reads must call this with false before it expects
        // the library to recover.
        _fx->sql(refuse ? QStringLiteral("revoke select on public.recipes from authenticated")
                        : QStringLiteral("grant select on public.recipes to authenticated"));
    }

private slots:
    void initTestCase() {
        AppStyle::install();
        // An empty string means connected. A skip in initTestCase makes Qt Test leave out all the
        // test functions, so a machine without the backend reports a skip and not a row of
        // failures.
        if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreSeed();
    }
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts signed in.
    void init() { _fx->signInAlice(); }
    // Runs after a failed test too. A failing QVERIFY returns from the test at once and can leave
    // a right revoked, so both grants are repeated here; granting a right that is already held
    // does no harm in PostgreSQL.
    void cleanup() {
        _fx->sql(QStringLiteral("grant select on public.meal_plans to authenticated"));
        refuseLibraryReads(false);
        tearDownPage();
    }
    // Qt Test calls this even when initTestCase skipped, hence the check that a fixture exists.
    void cleanupTestCase() { if (_fx) _fx->restoreSeed(); }

    void weekAndLibraryShowTheSeed() {
        openPage();
        QVERIFY(waitForPictures());
        MealWeekGrid *grid = _page->weekGrid();
        QCOMPARE(grid->monday(), monday());
        const auto mondayDinner = grid->plansAt(monday(), MealSlot::dinner);
        QCOMPARE(mondayDinner.size(), 1);
        QCOMPARE(mondayDinner.first().recipe()->title(), QStringLiteral("Chicken teriyaki"));
        // Five days after Monday is Saturday. This plan is checked by its memo, whereas Monday's
        // dinner is checked by its recipe.
        QCOMPARE(grid->plansAt(monday().addDays(5), MealSlot::lunch).first().mealPlan().memo(),
                 std::optional<QString>(QStringLiteral("Eat out")));
        // The library's first page, then one more.
        auto *panel = _page->library();
        // Polled, as the library's read may still be running. The seed's 20 recipes fill one page
        // exactly, so the count equals the page size while nothing is left to load.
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
        // The button is hidden here, but click() works on a hidden button as long as it is
        // enabled. With only 20 recipes a limit of 40 cannot be seen in the row count, so the
        // limit is read from the panel directly.
        QCOMPARE(panel->limit(), 2 * RecipeLibraryPanel::kPageSize);
        _container->set(recipeSearchQueryProvider, QStringLiteral("soup"));
        QTRY_COMPARE(panel->list()->items().size(), 3);
        _container->set(recipeSortAscendingProvider, !_container->read(recipeSortAscendingProvider));
        _container->set(recipeSearchQueryProvider, QString());
        QTRY_COMPARE(panel->list()->items().size(), RecipeLibraryPanel::kPageSize);
        // The search went to 3 rows and back and the sort direction turned over, yet the limit
        // must still be 40. Only the tab change below brings it back to 20.
        QCOMPARE(panel->limit(), 2 * RecipeLibraryPanel::kPageSize);
        _container->set(recipeLibraryTabProvider, RecipeLibraryTab::favorites);
        QCOMPARE(panel->limit(), RecipeLibraryPanel::kPageSize);
        _container->set(recipeLibraryTabProvider, RecipeLibraryTab::all);
    }

    // The chip strip: "All", the roles, a divider and the cuisines; a chosen chip stays chosen
    // when tapped again and only "All" clears it; no cuisine chips at all without cuisines. The
    // chips take the theme's colours on a change.
    void filterChips() {
        // Starts from a known theme, so that the switch to dark further down is a real change
        // whatever colours an earlier test left behind.
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        // Looks the chip up anew on each call, so the test keeps no pointer across a filter or
        // data change that might replace the buttons. A null result is meaningful: it is how the
        // test later sees that the cuisine chips are gone.
        const auto chip = [panel](const QString &name) -> QPushButton * {
            for (QPushButton *b : panel->filterChips()) {
                if (b->objectName() == name) return b;
            }
            return nullptr;
        };
        // Roles and cuisines are read from the backend, so both kinds of chip are awaited before
        // anything is compared.
        QTRY_VERIFY_WITH_TIMEOUT(chip(QStringLiteral("roleChip_") + kSoup) && chip(QStringLiteral("cuisineChip")), 10000);
        QCOMPARE(panel->filterChips().first()->text(), QStringLiteral("All"));
        QVERIFY(chip(QStringLiteral("roleChip"))->isChecked());
        QVERIFY(chip(QStringLiteral("cuisineChip"))->isChecked());
        QCOMPARE(chip(QStringLiteral("cuisineChip"))->text(), QStringLiteral("All cuisines"));

        chip(QStringLiteral("roleChip_") + kSoup)->click();
        QCOMPARE(_container->read(selectedRoleIdProvider), std::optional<QString>(kSoup));
        QTRY_VERIFY(chip(QStringLiteral("roleChip_") + kSoup)->isChecked() && !chip(QStringLiteral("roleChip"))->isChecked());
        // Fewer rows than the seed holds shows that the filter reached the list; the check for at
        // least one row keeps a list that is still empty from passing.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->list()->items().isEmpty() && panel->list()->items().size() < kSeedRecipes, 10000);
        // A second click on a plain checkable button would uncheck it. Here both the provider and
        // the checked look must stay on soup.
        chip(QStringLiteral("roleChip_") + kSoup)->click();
        QCOMPARE(_container->read(selectedRoleIdProvider), std::optional<QString>(kSoup));
        QTRY_VERIFY(chip(QStringLiteral("roleChip_") + kSoup)->isChecked());
        chip(QStringLiteral("cuisineChip_") + kJapanese)->click();
        QCOMPARE(_container->read(selectedCuisineIdProvider), std::optional<QString>(kJapanese));
        // Choosing a cuisine leaves the role alone: the two filters are kept in separate providers
        // and apply together.
        QCOMPARE(_container->read(selectedRoleIdProvider), std::optional<QString>(kSoup));

        const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
        AppTheme::instance().setColors(dark);
        // The dark primary colour has to turn up in the chosen chip's own style sheet, which shows
        // that existing chips are restyled without the page being opened again.
        QTRY_VERIFY(chip(QStringLiteral("roleChip_") + kSoup)->styleSheet().contains(UiKit::hex(dark.primary())));
        screenshot(_window.get(), QStringLiteral("meal_filter_chips_dark"));

        chip(QStringLiteral("roleChip"))->click();
        chip(QStringLiteral("cuisineChip"))->click();
        QCOMPARE(_container->read(selectedRoleIdProvider), std::nullopt);
        QCOMPARE(_container->read(selectedCuisineIdProvider), std::nullopt);

        // The rows are deleted behind the app's back, so the provider is invalidated to make it
        // read again. With no cuisines even the "All cuisines" chip must go, while the role chips
        // stay.
        _fx->sql(QStringLiteral("delete from public.recipe_cuisines"));
        _container->invalidate(recipeCuisinesProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!chip(QStringLiteral("cuisineChip")), 10000);
        QVERIFY(chip(QStringLiteral("roleChip")) && chip(QStringLiteral("roleChip_") + kSoup));
        // Later tests share this database and need the cuisines back.
        _fx->restoreSeed();
    }

    // The library's and the recipe choice's search fields carry their magnifier and take the
    // theme's colours when it changes while they are shown: no light field in a dark window.
    void searchFieldsFollowTheTheme() {
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        openPage();
        // open() returns at once, unlike exec(), so the test can go on while the dialog is shown.
        // The dialog deletes itself on close, which the reject() at the end triggers, so it must
        // not be touched after that.
        auto *dialog = new RecipeSelectDialog(*_container, monday(), MealSlot::dinner, _window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        const QList<QLineEdit *> fields{_page->library()->findChild<QLineEdit *>(QStringLiteral("recipeSearch")),
                                        dialog->searchField()};
        // Takes one pixel of the field's background, 14 px in from the right edge at half height,
        // away from where left-to-right text begins. grab() renders the widget itself, so no paint
        // event has to be awaited.
        const auto fill = [](QLineEdit *field) {
            return field->grab().toImage().pixelColor(field->width() - 14, field->height() / 2);
        };
        for (QLineEdit *field : fields) {
            QVERIFY(field && field->isVisible());
            QVERIFY(field->findChild<QAction *>(QStringLiteral("searchFieldIcon")));
            // Lightness runs from 0 to 255. Above 200 counts as light and below 80 as dark; the
            // wide gap leaves room for small changes to the palette. The object name in the
            // message tells which of the two fields failed.
            QVERIFY2(fill(field).lightness() > 200, qPrintable(field->objectName()));
        }
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::dark));
        // Checked without polling: the fields must have their new colours by the time setColors
        // returns.
        for (QLineEdit *field : fields) QVERIFY2(fill(field).lightness() < 80, qPrintable(field->objectName()));
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        dialog->reject();
    }

    // Choosing the marked sort again turns it round; another one starts descending.
    void sortChoice() {
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        _container->set(recipeSortTypeProvider, RecipeSortType::updatedAt);
        _container->set(recipeSortAscendingProvider, false);
        // Same sort as the one set, so only the direction turns: descending becomes ascending.
        panel->chooseSort(RecipeSortType::updatedAt);
        QCOMPARE(_container->read(recipeSortAscendingProvider), true);
        panel->chooseSort(RecipeSortType::title);
        QVERIFY(_container->read(recipeSortTypeProvider) == RecipeSortType::title);
        // The direction was ascending just before, so this shows that a new sort resets it to
        // descending and does not carry it over.
        QCOMPARE(_container->read(recipeSortAscendingProvider), false);
        panel->chooseSort(RecipeSortType::title);
        QCOMPARE(_container->read(recipeSortAscendingProvider), true);
        panel->chooseSort(RecipeSortType::cookingTime);
        QCOMPARE(_container->read(recipeSortAscendingProvider), false);
        _container->set(recipeSortTypeProvider, RecipeSortType::updatedAt);
    }

    // The sort menu, worked by the mouse: the entry of the order in force shows its direction's
    // arrow (the others none); choosing it again turns the direction round, choosing another one
    // marks that one descending; the menu closes on a choice.
    void sortMenuMarksTheOrder_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("typeAfter");
        QTest::addColumn<bool>("ascendingAfter");
        const auto n = [](RecipeSortType type) { return static_cast<int>(type); };
        QTest::newRow("marked descending again: ascending")
            << n(RecipeSortType::updatedAt) << false << n(RecipeSortType::updatedAt) << n(RecipeSortType::updatedAt) << true;
        QTest::newRow("marked ascending again: descending")
            << n(RecipeSortType::title) << true << n(RecipeSortType::title) << n(RecipeSortType::title) << false;
        // This row and the next belong together. Going to another sort from ascending would end
        // ascending if the direction were kept, and from descending it would end ascending if it
        // were turned; both must end descending.
        QTest::newRow("another from ascending: descending")
            << n(RecipeSortType::updatedAt) << true << n(RecipeSortType::title) << n(RecipeSortType::title) << false;
        QTest::newRow("another from descending: descending")
            << n(RecipeSortType::cookingTime) << false << n(RecipeSortType::lastUsedAt) << n(RecipeSortType::lastUsedAt)
            << false;
    }
    void sortMenuMarksTheOrder() {
        QFETCH(int, type);
        QFETCH(bool, ascending);
        QFETCH(int, chosen);
        QFETCH(int, typeAfter);
        QFETCH(bool, ascendingAfter);
        openPage();
        _container->set(recipeSortTypeProvider, static_cast<RecipeSortType>(type));
        _container->set(recipeSortAscendingProvider, ascending);
        RecipeLibraryPanel *panel = _page->library();
        auto *button = panel->findChild<QPushButton *>(QStringLiteral("sortButton"));
        QCOMPARE(button->toolTip(), QStringLiteral("Sort"));
        // Opens the menu with a real click and waits until its window is on screen, since mouse
        // events sent earlier could be lost. On failure it returns an empty list, so the size
        // check after it fails cleanly before any entry is touched.
        const auto openMenu = [&]() -> QList<RecipeSortMenuEntry *> {
            QTest::mouseClick(button, Qt::LeftButton);
            QMenu *menu = panel->sortMenu();
            if (!menu || !QTest::qWaitForWindowExposed(menu)) return {};
            return menu->findChildren<RecipeSortMenuEntry *>();
        };
        const auto arrowsOf = [](const QList<RecipeSortMenuEntry *> &entries) {
            QStringList arrows;
            for (RecipeSortMenuEntry *e : entries) arrows.append(e->arrowIcon());
            return arrows;
        };
        // Builds four empty strings and fills in the marked one. For marked 1 and up true that is
        // no arrow, arrow_upward, no arrow, no arrow, so comparing whole lists also proves that
        // the other entries show nothing.
        const auto expected = [](int marked, bool up) {
            QStringList arrows(4);
            arrows[marked] = up ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward");
            return arrows;
        };
        QList<RecipeSortMenuEntry *> entries = openMenu();
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.at(1)->accessibleName(), QStringLiteral("Title"));
        for (RecipeSortMenuEntry *e : entries) QCOMPARE(e->height(), 48);
        QCOMPARE(arrowsOf(entries), expected(type, ascending));
        // A QPointer turns null when its object is destroyed, so the wait below is for the menu to
        // be deleted, not merely hidden. The entries belong to that menu and must not be used
        // afterwards.
        QPointer<QMenu> menu = panel->sortMenu();
        QTest::mouseClick(entries.at(chosen), Qt::LeftButton);
        QTRY_VERIFY(!menu);
        QCOMPARE(static_cast<int>(_container->read(recipeSortTypeProvider)), typeAfter);
        QCOMPARE(_container->read(recipeSortAscendingProvider), ascendingAfter);
        // Opened a second time to see that the arrow follows the new order, not just the
        // providers.
        entries = openMenu();
        QCOMPARE(arrowsOf(entries), expected(typeAfter, ascendingAfter));
        // Dismissing it changes nothing.
        menu = panel->sortMenu();
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu);
        QCOMPARE(_container->read(recipeSortAscendingProvider), ascendingAfter);
        _container->set(recipeSortTypeProvider, RecipeSortType::updatedAt);
        _container->set(recipeSortAscendingProvider, false);
    }

    // The view toggle shows the mode on show; its tooltip names the one a press leads to.
    void viewToggleShowsTheMode() {
        openPage();
        // Sets the mode outright, so the first icon and tooltip checks do not depend on which mode
        // the page opens in.
        _container->set(recipeViewModeProvider, RecipeViewMode::grid);
        RecipeLibraryPanel *panel = _page->library();
        auto *toggle = panel->findChild<QPushButton *>(QStringLiteral("viewToggle"));
        QCOMPARE(panel->viewToggleIcon(), QStringLiteral("grid_view"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("List view"));
        QVERIFY(panel->list()->gridMode());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(_container->read(recipeViewModeProvider) == RecipeViewMode::list);
        QCOMPARE(panel->viewToggleIcon(), QStringLiteral("view_list"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Grid view"));
        QVERIFY(!panel->list()->gridMode());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(_container->read(recipeViewModeProvider) == RecipeViewMode::grid);
        QCOMPARE(panel->viewToggleIcon(), QStringLiteral("grid_view"));
    }

    // Grid cards are squares at most 180 px wide, 12 px apart, filling the width, a favourite's
    // heart badge in the top right corner; list tiles hold an 80 px picture and end with the heart.
    void cardsAndTilesLaidOut() {
        openPage();
        _container->set(recipeViewModeProvider, RecipeViewMode::grid);
        RecipeLibraryPanel *panel = _page->library();
        QTRY_VERIFY(panel->list()->rows().size() > 3);
        // Collects the row widgets and sorts them by their recipe's place in the list, as the
        // order of rows() is not relied on. Without this, "first" and "second" below might not be
        // neighbours. The cast holds because the library's rows are recipe cards.
        const auto cards = [&] {
            QList<RecipeCard *> all;
            for (QWidget *row : panel->list()->rows()) all.append(static_cast<RecipeCard *>(row));
            std::sort(all.begin(), all.end(), [&](RecipeCard *a, RecipeCard *b) {
                return panel->list()->indexOf(a->recipe()->id()) < panel->list()->indexOf(b->recipe()->id());
            });
            return all;
        };
        QList<RecipeCard *> grid = cards();
        // cardRect() is in the card widget's own coordinates and leaves out the margin kept for
        // the shadow. Moving it by the widget's position lets the painted squares of two cards be
        // compared with each other.
        const QRect first = grid.at(0)->cardRect().translated(grid.at(0)->pos());
        const QRect second = grid.at(1)->cardRect().translated(grid.at(1)->pos());
        QCOMPARE(first.width(), first.height());
        QVERIFY(first.width() <= 180 && first.width() > 120);
        QCOMPARE(second.y(), first.y());
        // Uses x plus width because QRect::right() is one pixel less than that, which would make
        // the gap come out as 13.
        QCOMPARE(second.x() - (first.x() + first.width()), 12);
        // No room for one more card of the same size: the cards fill the line.
        const int columns = (panel->list()->viewport()->width() + 12) / (first.width() + 12);
        QVERIFY((columns + 1) * (first.width() + 12) - 12 > panel->list()->viewport()->width() - 2 * RecipeCard::kShadowMargin);
        bool sawFavourite = false;
        for (RecipeCard *card : grid) {
            QCOMPARE(card->look(), RecipeCard::Look::gridCard);
            const QRect badge = card->favoriteRect();
            // The badge rectangle is empty exactly when the recipe is not a favourite, so a
            // missing badge and a surplus one both fail.
            QCOMPARE(badge.isEmpty(), !card->recipe()->isFavorite());
            if (badge.isEmpty()) continue;
            sawFavourite = true;
            QCOMPARE(card->cardRect().right() - badge.right(), 6);
            QCOMPARE(badge.top() - card->cardRect().top(), 6);
        }
        // Without at least one favourite among the shown cards, the badge checks in the loop would
        // have passed without testing anything.
        QVERIFY(sawFavourite);

        _container->set(recipeViewModeProvider, RecipeViewMode::list);
        // Waits for the cards' look as well as the list's mode, so the measurements below are
        // taken on tiles and not on grid cards.
        QTRY_VERIFY(!panel->list()->gridMode() && cards().at(0)->look() == RecipeCard::Look::listTile);
        for (RecipeCard *tile : cards()) {
            QCOMPARE(tile->height(), RecipeCard::kListHeight);
            QCOMPARE(tile->pictureRect().size(), QSize(80, 80));
            if (tile->recipe()->isFavorite()) QVERIFY(tile->favoriteRect().x() > tile->width() / 2);
        }
        _container->set(recipeViewModeProvider, RecipeViewMode::grid);
    }

    // The library (grid and list, the sort menu open) and the recipe choice, each light, dark and
    // in Arabic.
    void recipeScreensLook_data() { addScreenshotVariantRows(); }
    void recipeScreensLook() {
        const ScreenshotVariant variant;
        // The sort menu is saved straight into this directory further down, so without one there
        // is nowhere to write and the test is skipped.
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        const QString suffix = variant.suffix();
        openPage();
        _container->set(recipeViewModeProvider, RecipeViewMode::grid);
        QVERIFY(waitForPictures());
        QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("meal_library_grid_") + suffix);
        RecipeLibraryPanel *panel = _page->library();
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("sortButton")), Qt::LeftButton);
        QTRY_VERIFY(panel->sortMenu() && panel->sortMenu()->isVisible());
        QTest::qWait(100); // the menu's paints settle before the screenshot
        // A QMenu is a window of its own and would not appear in a grab of the page's window, so
        // it is grabbed and saved separately.
        panel->sortMenu()->grab().save(variant.dir() + QStringLiteral("/meal_sort_menu_") + suffix + QStringLiteral(".png"));
        panel->sortMenu()->close();
        _container->set(recipeViewModeProvider, RecipeViewMode::list);
        QTRY_VERIFY(!panel->list()->gridMode());
        QTest::qWait(300); // the list's pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("meal_library_list_") + suffix);
        _container->set(recipeViewModeProvider, RecipeViewMode::grid);

        auto *dialog = new RecipeSelectDialog(*_container, monday(), MealSlot::dinner, _window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        dialog->showAllRecipes(true);
        QTRY_VERIFY(dialog->list()->rows().size() > 3);
        // Fetches the first row on each poll, since the list may replace its row widgets while it
        // is still loading or being laid out.
        const auto firstCard = [dialog] { return static_cast<RecipeCard *>(dialog->list()->rows().first()); };
        QTRY_COMPARE(firstCard()->look(), RecipeCard::Look::choiceCard);
        QTRY_COMPARE(firstCard()->cardRect().width(), firstCard()->cardRect().height());
        screenshot(_window.get(), QStringLiteral("meal_recipe_choice_") + suffix, 600); // the pictures
        dialog->reject();
    }

    // 45 recipes: a page of 20 whose load-more button ends the scrolling list (below the last
    // card or row, reached by scrolling), then 40, then all 45 and no button.
    void loadMoreEndsTheList_data() {
        QTest::addColumn<bool>("grid");
        QTest::newRow("grid") << true;
        QTest::newRow("list") << false;
    }
    void loadMoreEndsTheList() {
        QFETCH(bool, grid);
        const auto removeExtras = [this] {
            _fx->sql(QStringLiteral("delete from public.recipes where title like 'Extra dish %%'"));
        };
        // Run once up front for rows left by an interrupted run, and again by the guard however
        // the test ends, including an early return from a failed check. Extra rows would break the
        // tests that count on 20 recipes.
        removeExtras();
        const auto guard = qScopeGuard(removeExtras);
        // Adds 25 recipes to the seed's 20. Each is dated a year back and one minute older than
        // the one before, so the extras have distinct dates well in the past and their order by
        // date is fixed.
        _fx->sql(QStringLiteral("insert into public.recipes (id, group_id, title, updated_at) select gen_random_uuid(), "
                                "'%1', 'Extra dish ' || n, now() - interval '1 year' - n * interval '1 minute' "
                                "from generate_series(1, 25) n")
                     .arg(demo::kSato));
        openPage();
        _container->set(recipeViewModeProvider, grid ? RecipeViewMode::grid : RecipeViewMode::list);
        RecipeLibraryPanel *panel = _page->library();
        VirtualList *list = panel->list();
        QTRY_COMPARE_WITH_TIMEOUT(list->items().size(), RecipeLibraryPanel::kPageSize, 10000);
        auto *more = panel->findChild<QPushButton *>(QStringLiteral("loadMore"));
        QTRY_VERIFY(more->isVisible());
        // As a child of the viewport the button moves with the scrolled content and is not pinned
        // under the list.
        QCOMPARE(more->parentWidget(), list->viewport());
        QCOMPARE(more->text(), QStringLiteral("Load more (20/45)"));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // The list is virtual and makes widgets only for rows near the visible part, so the last
        // row's widget appears only after scrolling down and has to be awaited.
        QTRY_VERIFY(list->rowFor(list->items().last().id));
        // The content must really be taller than the viewport; otherwise the checks on the
        // button's place would hold without any scrolling.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        QVERIFY(more->geometry().top() >= list->rowFor(list->items().last().id)->geometry().bottom());
        QVERIFY(list->viewport()->rect().contains(more->geometry()));

        more->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->items().size(), 2 * RecipeLibraryPanel::kPageSize, 10000);
        QTRY_COMPARE(more->text(), QStringLiteral("Load more (40/45)"));
        // The third page raises the limit to 60, which is more than the 45 recipes there are, so
        // all are shown and the button goes away.
        more->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->items().size(), 45, 10000);
        QTRY_VERIFY(!more->isVisible());
        _container->set(recipeViewModeProvider, RecipeViewMode::grid);
    }

    // The list area and the week area show the shared loading and error views, and the library
    // its empty state with the line under it.
    void loadingErrorAndEmptyStates() {
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        // Compared at once and without polling: a wait would run the event loop and could let the
        // reads finish, and the loading views would be gone.
        QCOMPARE(panel->listAreaShown()->objectName(), QStringLiteral("recipeLibraryLoading"));
        QVERIFY(qobject_cast<LoadingView *>(_page->weekAreaShown()));
        QTRY_VERIFY_WITH_TIMEOUT(panel->listAreaShown() == panel->list(), 10000);
        // The week grid sits inside the widget shown in the area, so the test asks for an ancestor
        // and not for the grid itself.
        QTRY_VERIFY_WITH_TIMEOUT(_page->weekAreaShown()->isAncestorOf(_page->weekGrid()), 10000);

        _container->set(recipeSearchQueryProvider, QStringLiteral("no such dish"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->listAreaShown()->objectName(), QStringLiteral("recipeLibraryEmpty"), 10000);
        QCOMPARE(panel->listAreaShown()->findChild<QLabel *>(QStringLiteral("recipeLibraryEmptyLine"))->text(),
                 QStringLiteral("Create your first recipe"));
        QVERIFY(!panel->findChild<QPushButton *>(QStringLiteral("loadMore"))->isVisible());

        refuseLibraryReads(true);
        // The rows already loaded would not show the refusal, so a different search text is set to
        // make the library read again. The rights must be revoked before that.
        _container->set(recipeSearchQueryProvider, QStringLiteral("still no such dish"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ErrorView *>(panel->listAreaShown()), 10000);
        // Granted first, then the search is cleared: the read that follows the change is the one
        // that has to succeed.
        refuseLibraryReads(false);
        _container->set(recipeSearchQueryProvider, QString());
        QTRY_VERIFY_WITH_TIMEOUT(panel->listAreaShown() == panel->list(), 10000);

        _fx->sql(QStringLiteral("revoke select on public.meal_plans from authenticated"));
        // Moving to another week forces a read of the plans, which now fails. Only meal_plans is
        // refused here, so the library's reads are not touched.
        _container->notifier(mealPlanNotifierProvider).nextWeek();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ErrorView *>(_page->weekAreaShown()), 10000);
        _fx->sql(QStringLiteral("grant select on public.meal_plans to authenticated"));
        _container->notifier(mealPlanNotifierProvider).goToToday();
        QTRY_VERIFY_WITH_TIMEOUT(_page->weekAreaShown()->isAncestorOf(_page->weekGrid()), 10000);
    }

    // With every read failing, the week's failure stands in the grid area and the library's in its
    // list area; the week arrows, the library's create button, search, sort and view toggle stay
    // usable. Once the backend answers, the arrows read the week again.
    void controlsStayUsableWhileReadsFail_data() { addScreenshotVariantRows(); }
    void controlsStayUsableWhileReadsFail() {
        const ScreenshotVariant variant;
        // Set before the page opens, because the page's first reads start then and they are the
        // ones that have to fail.
        QCOMPARE(_fx->backend->failEveryAnswer(), 204);
        // Makes the backend answer again if a check below returns early; otherwise the tests after
        // this one would fail as well. It is dismissed further down, just before the same call is
        // made by hand.
        auto answerAgain = qScopeGuard([&] { _fx->backend->answerAgain(); });
        openPage();
        RecipeLibraryPanel *panel = _page->library();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ErrorView *>(_page->weekAreaShown()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ErrorView *>(panel->listAreaShown()), 15000);
        // The controls are found by object name, and the name is passed as the message, so a
        // failure tells which control was missing, hidden or disabled.
        for (const char *name : {"previousWeek", "nextWeek", "weekLabel", "createRecipe", "recipeSearch", "sortButton",
                                 "viewToggle"}) {
            auto *control = _page->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control && control->isVisible() && control->isEnabled(), name);
        }
        screenshot(_window.get(), QStringLiteral("meal_page_failed_") + variant.suffix());

        answerAgain.dismiss();
        _fx->backend->answerAgain();
        // One week forward and one back comes out at the current week but makes the page read
        // again, so the error view gives way to the grid on the same Monday as before.
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("nextWeek")), Qt::LeftButton);
        QTest::mouseClick(_page->findChild<QAbstractButton *>(QStringLiteral("previousWeek")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(_page->weekAreaShown()->isAncestorOf(_page->weekGrid()), 15000);
        QCOMPARE(_page->weekGrid()->monday(), monday());
    }

    void addsARecipeToWednesdayDinner() {
        openPage();
        QVERIFY(waitForPictures());
        MealWeekGrid *grid = _page->weekGrid();
        // Two days after Monday. The click below uses column 2 for the same day, as the grid's
        // columns count from Monday at 0.
        const QDate wednesday = monday().addDays(2);
        QCOMPARE(grid->plansAt(wednesday, MealSlot::dinner).size(), 1);
        // A filled cell opens its menu; its "Add" opens the select dialog for the same cell.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(2, MealSlot::dinner).center());
        MealCellMenu *menu = nullptr;
        // The assignment inside the condition is repeated on each poll, so the pointer is set as
        // soon as the menu exists. The dialog is awaited in the same way.
        QTRY_VERIFY((menu = _window->findChild<MealCellMenu *>()) != nullptr);
        QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("addPlan")), Qt::LeftButton);
        RecipeSelectDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = _window->findChild<RecipeSelectDialog *>()) != nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("allTab")), Qt::LeftButton);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("recipeSelectSearch")), QStringLiteral("panna"));
        // The "all" tab was chosen first so that the search covers every recipe. Being down to a
        // single hit makes it certain which recipe the click on the first row picks.
        QTRY_COMPARE(dialog->list()->items().size(), 1);
        QTRY_VERIFY(!dialog->list()->rows().isEmpty());
        QTest::qWait(200); // the list's pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("meal_recipe_select"));
        QTest::mouseClick(dialog->list()->rows().first(), Qt::LeftButton);
        // A click on a row is enough to choose the recipe. The cell held one plan, so two means
        // that the new one was added beside it and did not replace it.
        QTRY_COMPARE_WITH_TIMEOUT(grid->plansAt(wednesday, MealSlot::dinner).size(), 2, 10000);
        QStringList titles;
        for (const auto &plan : grid->plansAt(wednesday, MealSlot::dinner)) titles.append(plan.recipe()->title());
        QVERIFY(titles.contains(QStringLiteral("Panna cotta")));
        // Asks the database itself, so a plan that existed only in the page's own state would not
        // pass. Exactly one row that is not marked deleted may match; the query's output is text,
        // hence the trim and the comparison with "1".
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
        // Takes away both the new plan and the changed last use, so a later test finds one plan in
        // this cell again.
        _fx->restoreSeed();
    }

    // Builds the page afresh for light, dark and Arabic and drops the window before each change of
    // theme or locale, so no picture shows a page that was restyled while open.
    void screenshots() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            openPage();
            QVERIFY(waitForPictures());
            QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
            screenshot(_window.get(), dark ? QStringLiteral("meal_page_dark") : QStringLiteral("meal_page_light"));
            if (!dark) {
                _container->set(recipeViewModeProvider, RecipeViewMode::list);
                // In the grid the first two items share a line; once the second lies below the
                // first, the list layout is in place. An empty rectangle means the item has not
                // been laid out yet.
                QTRY_VERIFY(!_page->library()->list()->itemRect(1).isEmpty() &&
                            _page->library()->list()->itemRect(1).y() > _page->library()->list()->itemRect(0).y());
                QTest::qWait(300); // the list's pictures and paints settle before the screenshot
                screenshot(_window.get(), QStringLiteral("meal_library_list"));
                _container->set(recipeViewModeProvider, RecipeViewMode::grid);
            }
            _window.reset();
        }
        // Takes back the colours forced by the loop. They belong to a singleton that outlives the
        // page and would otherwise stay dark for the Arabic picture.
        AppTheme::instance().setColors(std::nullopt);
        // setLocale is a coroutine; waitFor runs the event loop until it has finished, so the page
        // is built with Arabic already in force.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::ar));
        openPage();
        QVERIFY(waitForPictures());
        // Right to left: Monday's column is at the right edge.
        QVERIFY(_page->weekGrid()->cellRect(0, MealSlot::dinner).x() > _page->weekGrid()->width() / 2);
        QTest::qWait(300); // the remaining pictures and paints settle before the screenshot
        screenshot(_window.get(), QStringLiteral("meal_page_arabic"));
        _window.reset();
        // Back to English, because other tests compare English texts such as "Sort" and "Load more
        // (20/45)", and the locale is kept for the whole process.
        QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    }
};

QTEST_MAIN(MealPageTest)
#include "meal_page_test.moc"
