// The meal dialogs against the stand-in, driven headless: the recipe detail (scaling, pictures,
// not found, the shopping list hand-off), adding a recipe to the plan (stored, and a failure that
// keeps the dialog), the week cell's menu, and the recipe form (create with pictures, edit, bad
// input, a failed save that keeps what was typed and is retried without a second recipe, a refused
// insert, the ingredient rows' amounts, and the detail after a failed edit was cancelled).
// Screenshots of each dialog in light and dark, the edit form also in Arabic.

#include "common/markup_shown.h"
#include "common/screenshot.h"
#include "common/screenshot_variants.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "meal_backend_fixture.h"
#include "state/meal/meal_plan_notifier.h"
#include "state/meal/meal_state.h"
#include "state/meal/recipe_notifier.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/widget/meal/add_to_meal_plan_dialog.h"
#include "ui/widget/meal/meal_cell_menu.h"
#include "ui/widget/meal/meal_picture.h"
#include "ui/widget/meal/meal_texts.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "ui/widget/meal/recipe_detail_dialog.h"
#include "ui/widget/meal/recipe_form_dialog.h"
#include "ui/widget/meal/recipe_select_dialog.h"
#include "widgets/snack_bar.h"
#include "foundation/color_util.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using kivelo::test::screenshot;
using kivelo::test::addScreenshotVariantRows;
using kivelo::test::ScreenshotVariant;

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::meals;
using namespace Qt::StringLiterals;

namespace {


QString amountText(QWidget *dialog, int row) {
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("ingredientAmount%1").arg(row));
    return label ? label->text() : QStringLiteral("<none>");
}

// Takes the last bar in child order, so that of several messages in one test the latest addition
// is the one compared. Null when the window holds no bar yet, so it is meant for the point after
// an action that reports something.
SnackBar *lastSnackBar(QWidget *window) {
    const auto bars = window->findChildren<SnackBar *>();
    return bars.isEmpty() ? nullptr : bars.last();
}

// The seeded plan that the cell menu test deletes through the grid and then looks up by id in the
// table.
const QString kTeriyakiMondayDinner = QStringLiteral("78800000-0000-4000-8000-000000000001");
const QString kCarbonara = QStringLiteral("78300000-0000-4000-8000-000000000003");

} // namespace

// The backend behind the fixture is shared by the whole run, while the container and the window
// are made anew by openWindow and dropped in cleanup. Rows written by one test are therefore
// visible to the next: a test that writes puts the data back itself, and cleanup does not do it. A
// failed check returns from the test function at once, so a restore that must happen in any case
// has to stand before the last check or in a scope guard.
class MealDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MealBackendFixture> _fx;
    // Declared before the window, so that on destruction the window goes first and takes its child
    // dialogs along while the container they were given still exists.
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    QTemporaryDir _files;

    // A new container means that no provider value from an earlier test or loop pass carries over.
    // The storage service gets its base URL before a dialog exists that could ask for a picture.
    void openWindow() {
        _container = std::make_unique<ProviderContainer>();
        const QString base = _fx->backend->env().mediaWorkerUrl;
        // The URL is captured by value, because the source function is kept by the service and
        // called after this function has returned.
        _container->read(r2StorageServiceProvider)->setBaseUrlSource([base] { return base; });
        _window = std::make_unique<QWidget>();
        _window->resize(1200, 860);
        _window->show();
    }

    // Cuts the blanks and the line end around the answer, so that a single value compares equal to
    // a plain string or converts with toInt.
    QString sql(const QString &query) { return _fx->sql(query).trimmed(); }

private slots:
    void initTestCase() {
        AppStyle::install();
        QString error;
        _fx = std::make_unique<MealBackendFixture>(&error);
        // The fixture reports a failed setup through the string. A skip at this point makes Qt
        // Test pass over the test functions as well, so a backend that cannot be set up gives a
        // skipped run and not a row of failures.
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        // Starts from the seed even when an earlier run stopped before it had put its changes
        // back.
        _fx->restoreSeed();
    }
    // Qt Test calls this before each test function and each data row, so a test starts signed in
    // whatever the one before it did.
    void init() { _fx->signInAlice(); }
    // Runs after a failed test too, and undoes what outlives a test: faults waiting in the
    // backend, the form's static file picker and the colours of the theme singleton. The window is
    // dropped before the container because its dialogs were given a reference to it.
    void cleanup() {
        // A fail-once fault that its test did not use up would otherwise hit a request of the next
        // test.
        _fx->control("DELETE", QStringLiteral("/test/v1/faults"));
        // The picker set by the form test captures a local list by reference, so it must not stay
        // installed once that test has returned.
        RecipeFormDialog::setFilePicker({});
        _window.reset();
        _container.reset();
        AppTheme::instance().setColors(std::nullopt);
    }
    // Rows left by a test that stopped at a failed check are taken back here. The pointer is
    // checked because this function can run without the fixture having been made.
    void cleanupTestCase() {
        if (_fx) _fx->restoreSeed();
    }

    // A recipe's source link that looks like markup is shown as written, in its label and tool tip.
    void detailShowsAHostileSourceLinkAsWritten() {
        // A QLabel left to detect its format would take a text with such a tag for rich text and
        // try to render the picture. The 200 letters after the 30 characters of the tag make a
        // link of 230 characters.
        sql(QStringLiteral("update public.recipes set source_url = '<img src=\"//host/share/x.png\">' || repeat('x', 200)"
                           " where id = '%1'").arg(kCarbonara));
        // Opened after the update, so the new container reads the changed row.
        openWindow();
        auto *dialog = showRecipeDetailDialog(_window.get(), *_container, kCarbonara);
        // The label appears once the recipe has loaded. Scanning earlier would look at a dialog
        // that does not hold the link yet and find nothing wrong.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QLabel *>(QStringLiteral("sourceText")), 10000);
        // The findings are kept in a list and checked last, since QVERIFY2 returns on failure and
        // the changed link would then stay in the table for the tests that follow.
        const QStringList problems = kivelo::test::markupShown(dialog);
        dialog->reject();
        _fx->restoreSeed();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // Both passes check the amounts and pictures as opened, but the dark one ends after its
    // screenshot, so the scaling is checked once, in light. The amounts follow the ratio to the
    // two servings the recipe opens with: 200g for two is 100g a person, which gives 400g for
    // four, 100g for one and 100100g for 1001.
    void detailScalesTheIngredientsAndShowsThePictures() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            openWindow();
            auto *dialog = showRecipeDetailDialog(_window.get(), *_container, kTeriyaki);
            // Row 4 is the last row read below. Its amount is empty, so the wait asks whether the
            // label exists and not what it says.
            QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QLabel *>(QStringLiteral("ingredientAmount4")), 10000);
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("recipeTitle"))->text(), QStringLiteral("Chicken teriyaki"));
            QCOMPARE(dialog->targetServings(), 2);
            QCOMPARE(amountText(dialog, 0), QStringLiteral("200g"));
            // The step's stored picture id resolves to a URL; the main picture shows in the carousel.
            QTRY_COMPARE_WITH_TIMEOUT(dialog->stepPictureUrls().size(), 1, 10000);
            // The state is part of the condition, because the picture widget can be there while
            // its file is still loading. The null check comes first as the whole expression is
            // evaluated again on each try.
            QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<MealPicture *>(QStringLiteral("pictureCarousel")) &&
                                         dialog->findChild<MealPicture *>(QStringLiteral("pictureCarousel"))->state() ==
                                             MealPicture::State::loaded,
                                     10000);
            QTest::qWait(200); // the dialog's paints settle before the screenshot
            screenshot(dialog->window(), dark ? QStringLiteral("meal_recipe_detail_dark") : QStringLiteral("meal_recipe_detail_light"));
            if (dark) {
                dialog->reject();
                continue;
            }
            // For four: numbers scale, free text stays, nothing stays nothing.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("servingsPlus")), Qt::LeftButton);
            // The button is looked up again for each click, so the test does not depend on the
            // same widget surviving a change of the servings.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("servingsPlus")), Qt::LeftButton);
            QTRY_COMPARE(amountText(dialog, 0), QStringLiteral("400g"));
            auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("recipeDetailScroll"));
            // The ingredients lie further down the scrolled contents, so the view goes to its end
            // before the second picture is taken.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(100); // the scrolled view's paints settle before the screenshot
            screenshot(dialog->window(), QStringLiteral("meal_recipe_detail_ingredients"));
            // This ingredient reads 1個 at two servings, as the test of the failed edit shows, and
            // so doubles to 2個 here.
            QCOMPARE(amountText(dialog, 1), QStringLiteral("2個"));
            QCOMPARE(amountText(dialog, 2), QStringLiteral("2 tbsp"));
            QCOMPARE(amountText(dialog, 3), QStringLiteral("適量"));
            QCOMPARE(amountText(dialog, 4), QString());
            // Down to one, then the minus is off.
            for (int i = 0; i < 3; ++i) {
                // Three clicks take four servings to three, two and one. One is the lower bound,
                // where the button is disabled and not merely without effect.
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("servingsMinus")), Qt::LeftButton);
            }
            QTRY_COMPARE(dialog->targetServings(), 1);
            QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("servingsMinus"))->isEnabled());
            QCOMPARE(amountText(dialog, 0), QStringLiteral("100g"));
            // Up has no ceiling: past a thousand people the plus still adds one and the amounts scale.
            dialog->setTargetServings(1000);
            // The count was set straight to 1000, so a single click is enough to pass it.
            auto *plus = dialog->findChild<QPushButton *>(QStringLiteral("servingsPlus"));
            QVERIFY(plus->isEnabled());
            QTest::mouseClick(plus, Qt::LeftButton);
            QTRY_COMPARE(dialog->targetServings(), 1001);
            QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("servingsPlus"))->isEnabled());
            // 100g a person times 1001 is 100100g, written without a thousands separator.
            QCOMPARE(amountText(dialog, 0), QStringLiteral("100100g"));
            dialog->reject();
        }
    }

    void detailOfADeletedRecipeSaysNotFound() {
        openWindow();
        auto *dialog = showRecipeDetailDialog(_window.get(), *_container, QStringLiteral("78300000-0000-4000-8000-00000000dead"));
        // The label's text is read on the first try already, so the label has to exist as soon as
        // the dialog is shown. The text may still be another one then, and the check repeats until
        // the not-found message stands there.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->findChild<QLabel *>(QStringLiteral("recipeDetailMessage"))->text(),
                                  t().meal().recipe().notFound(), 10000);
    }

    // Names and amounts reach the shopping list as they are, commas and question marks included.
    void ingredientsGoToTheShoppingListWhole() {
        openWindow();
        QList<RecipeIngredient> ingredients;
        // Sets the free-text amount and leaves quantity and unit unset, so what arrives in the
        // memo column can be compared with the text given here.
        const auto make = [](const QString &name, std::optional<QString> amount) {
            RecipeIngredient::Fields f;
            f.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            f.name = name;
            f.amount = std::move(amount);
            return RecipeIngredient(f);
        };
        // The comma in a name, the comma in an amount and the question mark are characters at
        // which a joined list or a query string would be cut. The last ingredient has no amount
        // and is the one unticked below.
        ingredients = {make(QStringLiteral("Salt, pepper"), QStringLiteral("1 tsp")),
                       make(QStringLiteral("Flour"), QStringLiteral("1,000g")),
                       make(QStringLiteral("A?B"), QStringLiteral("1")), make(QStringLiteral("Unwanted"), std::nullopt)};
        QPointer<AddToShoppingListDialog> dialog = new AddToShoppingListDialog(*_container, ingredients, 2, 2, _window.get());
        dialog->open();
        // The checks stand in the order of the ingredients, so the last one belongs to "Unwanted".
        dialog->checks().last()->setChecked(false);
        // Clears rows of the same names first, since the query below joins every row that matches
        // and older ones would appear in its result.
        sql(QStringLiteral("delete from public.shopping_list_todo_items where content in ('Salt, pepper','Flour','A?B')"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        // The closed dialog may have been deleted already, which the guarded pointer shows as
        // null. Either state counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        // The query also asks for "Unwanted", which would show up as "Unwanted|-" if the unticked
        // ingredient had been stored. The order by makes the joined text independent of the order
        // of insertion.
        QCOMPARE(sql(QStringLiteral("select string_agg(content || '|' || coalesce(memo, '-'), ';' order by content) "
                                    "from public.shopping_list_todo_items where content in ('Salt, pepper','Flour','A?B','Unwanted')")),
                 QStringLiteral("A?B|1;Flour|1,000g;Salt, pepper|1 tsp"));
        QCOMPARE(lastSnackBar(_window.get())->text(), t().meal().recipe().addedToShoppingList(3));
        sql(QStringLiteral("delete from public.shopping_list_todo_items where content in ('Salt, pepper','Flour','A?B')"));
    }

    // The loop takes the pictures and rejects each dialog, so it stores nothing. The checks run
    // afterwards in a window and container of their own: first a refused insert, then the same
    // dialog again with success.
    void addToPlanStoresAPlanOrKeepsTheDialog() {
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            openWindow();
            auto *dialog = new AddToMealPlanDialog(*_container, kCarbonara, QStringLiteral("Spaghetti carbonara"), _window.get());
            dialog->open();
            QTest::qWait(100); // the dialog's paints settle before the screenshot
            screenshot(dialog->window(), dark ? QStringLiteral("meal_add_to_plan_dark") : QStringLiteral("meal_add_to_plan_light"));
            dialog->reject();
        }
        openWindow();
        // The date comes from the app's clock, the same source the provider tests use, so that the
        // query and the dialog mean the same day.
        const QDate today = AppClock::today();
        // The seed may plan this recipe for today's dinner itself (on Saturdays it does): only the
        // rows added here count.
        const QString todaysDinners = QStringLiteral("select count(*) from public.meal_plans where recipe_id = '%1' and "
                                                     "date = '%2' and slot = 'dinner' and deleted_at is null")
                                          .arg(kCarbonara, today.toString(Qt::ISODate));
        // Taken before the dialog opens. The later comparison with this number plus one shows two
        // things at once: the second click stored a plan, and the refused first one left none
        // behind.
        const int dinnersBefore = sql(todaysDinners).toInt();
        // The dialog deletes itself once closed: held by a guarded pointer.
        QPointer<AddToMealPlanDialog> dialog =
            new AddToMealPlanDialog(*_container, kCarbonara, QStringLiteral("Spaghetti carbonara"), _window.get());
        dialog->open();
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("dayChip0"))->text(), t().common().today());
        // The chips count on from today, so chip 6 is six days ahead.
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("dayChip6"))->text(),
                 MealTexts::planChipText(today.addDays(6)));
        // No slot is clicked in this test, so this preselection is the reason why the queries look
        // for dinner.
        QVERIFY(dialog->selectedSlot() == MealSlot::dinner);
        // A failed insert: the dialog stays, with the reason in red.
        _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                     QJsonObject{{"path", "/rest/v1/meal_plans"}, {"status", 500}, {"method", "POST"}});
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        // After a refused insert there is no closing to wait for, so the end of the save is the
        // signal.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSaving(), 10000);
        QVERIFY(dialog->isVisible());
        // Filling in an empty reason leaves the fixed beginning of the message. Comparing just
        // that part keeps the test independent of the wording of the error behind it.
        QVERIFY(lastSnackBar(_window.get())->text().startsWith(t().meal().recipe().addFailed(QString())));
        // Again: stored for today's dinner, once.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        QCOMPARE(sql(todaysDinners).toInt(), dinnersBefore + 1);
        QCOMPARE(lastSnackBar(_window.get())->text(), t().meal().recipe().addedToMealPlan(QStringLiteral("夕食")));
        _fx->restoreSeed();
    }

    // A plan stored whose recipe's last use could not be stamped counts as added: the dialog closes
    // with its message and the week shows the plan, stored once.
    void aFailedLastUseStampStillAddsThePlan() {
        openWindow();
        const QDate today = AppClock::today();
        // Pins the shown week to the one with today in it before the plans are first read, since
        // the counts below come from that week's list.
        _container->set(mealPlanWeekStartProvider, weekStartOf(today));
        // The subscription is held to the end of the test so that the provider stays in use and
        // loads again after the write. The values are read directly, so the callback has nothing
        // to do.
        auto week = _container->listen(weekMealPlansProvider, [] {});
        QTRY_VERIFY_WITH_TIMEOUT(_container->read(weekMealPlansProvider).hasValue(), 10000);
        // Counts in the week list what the query below counts in the table: this recipe, today,
        // dinner. The plan's date is brought to local time before its day is compared. A list that
        // has not loaded or has failed counts as 0.
        const auto plannedToday = [this, today] {
            int count = 0;
            if (const auto *plans = _container->read(weekMealPlansProvider).valueOrNull()) {
                for (const MealPlanWithRecipe &p : *plans) {
                    if (p.mealPlan().recipeId() == kCarbonara && p.mealPlan().date().toLocal().toDateTime().date() == today &&
                        p.mealPlan().slot() == MealSlot::dinner) {
                        ++count;
                    }
                }
            }
            return count;
        };
        // The seed's own plan for today, if any, is not the test's.
        const int plannedBefore = plannedToday();
        const QString todaysDinners = QStringLiteral("select count(*) from public.meal_plans where recipe_id = '%1' and "
                                                     "date = '%2' and slot = 'dinner' and deleted_at is null")
                                          .arg(kCarbonara, today.toString(Qt::ISODate));
        // A recipe that was never used reads as "-", so the value before and after can be compared
        // as text in either case.
        const QString lastUse = QStringLiteral("select coalesce(last_used_at::text, '-') from public.recipes where id = '%1'")
                                    .arg(kCarbonara);
        const QString lastUseBefore = sql(lastUse);
        QPointer<AddToMealPlanDialog> dialog =
            new AddToMealPlanDialog(*_container, kCarbonara, QStringLiteral("Spaghetti carbonara"), _window.get());
        dialog->open();
        // Only the PATCH on recipes is refused. Storing the plan is a POST to another path and
        // goes through, which separates the two steps of the same action.
        _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                     QJsonObject{{"path", "/rest/v1/recipes"}, {"status", 500}, {"method", "PATCH"}});
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("addButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        QCOMPARE(lastSnackBar(_window.get())->text(), t().meal().recipe().addedToMealPlan(QStringLiteral("夕食")));
        // The refused stamp must not leave the notifier in an error state either, as the plan
        // itself was stored.
        QVERIFY(!_container->read(mealPlanNotifierProvider).hasError());
        // The list loads again in the background after the dialog has closed, hence the repeated
        // check. The table is read once below, because its row was written before the dialog
        // closed.
        QTRY_COMPARE_WITH_TIMEOUT(plannedToday(), plannedBefore + 1, 10000);
        QCOMPARE(sql(todaysDinners).toInt(), plannedBefore + 1);
        // The stamp itself was refused.
        QCOMPARE(sql(lastUse), lastUseBefore);
        _fx->restoreSeed();
    }

    // The meal page's week, search, sort, tab and view outlast another household; the role and
    // cuisine chosen, labels of the household left, do not.
    void mealChoicesAcrossAHouseholdSwitch() {
        // Works on a container of its own, with no window or backend request needed.
        // forgetHouseholdValues is called directly in place of a real change of household.
        ProviderContainer container;
        // Two weeks ahead, so that a fall back to the current week would be noticed.
        const QDate week = weekStartOf(AppClock::today()).addDays(14);
        container.set(mealPlanWeekStartProvider, week);
        container.set(recipeSearchQueryProvider, u"curry"_s);
        container.set(recipeSortTypeProvider, RecipeSortType::title);
        container.set(recipeSortAscendingProvider, true);
        container.set(recipeLibraryTabProvider, RecipeLibraryTab::favorites);
        container.set(recipeViewModeProvider, RecipeViewMode::list);
        container.set(selectedRoleIdProvider, std::optional<QString>(kMainDish));
        container.set(selectedCuisineIdProvider, std::optional<QString>(kJapanese));
        container.forgetHouseholdValues();
        QCOMPARE(container.read(mealPlanWeekStartProvider), week);
        QCOMPARE(container.read(recipeSearchQueryProvider), u"curry"_s);
        QVERIFY(container.read(recipeSortTypeProvider) == RecipeSortType::title);
        QVERIFY(container.read(recipeSortAscendingProvider));
        QVERIFY(container.read(recipeLibraryTabProvider) == RecipeLibraryTab::favorites);
        QVERIFY(container.read(recipeViewModeProvider) == RecipeViewMode::list);
        QCOMPARE(container.read(selectedRoleIdProvider), std::optional<QString>());
        QCOMPARE(container.read(selectedCuisineIdProvider), std::optional<QString>());
    }

    // Each recipe write reloads the lists it changes and the recipe where it stays shown, and
    // nothing else: not the week, the recently used list, the steps, or a deleted recipe. The
    // recipe form's save reloads what its writes of the row, the ingredients and the steps do; a
    // new recipe only the recipe list (the library reloads its own lists once the form is closed).
    void recipeWritesReloadWhatTheyChange_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("reloaded");
        // The names here must match those given to the listeners in the test function, as the two
        // sets are compared as text. These three lists are expected from each row but the last.
        const QStringList library{u"recipes"_s, u"tab"_s, u"count"_s};
        QTest::newRow("update") << u"update"_s << (library + QStringList{u"byId"_s});
        QTest::newRow("delete") << u"delete"_s << library;
        QTest::newRow("favourite") << u"favorite"_s << (library + QStringList{u"favorites"_s, u"byId"_s});
        QTest::newRow("form: edit") << u"form edit"_s
                                    << (library + QStringList{u"byId"_s, u"ingredients"_s, u"steps"_s});
        QTest::newRow("form: new recipe") << u"form new"_s << QStringList{u"recipes"_s};
    }
    // Listens to ten providers and waits until all have loaded, then forgets the calls made so
    // far, performs one write and waits again. The names whose listener was called since then are
    // compared with the row's list, so a reload too many fails the test just as a missing one
    // does.
    void recipeWritesReloadWhatTheyChange() {
        QFETCH(QString, write);
        QFETCH(QStringList, reloaded);
        openWindow();
        QHash<QString, int> changes;
        // Declared after the counters, so the subscriptions end first and no listener can write to
        // a map that is gone. Holding them also keeps the providers in use, without which a reload
        // would not be seen.
        std::vector<ProviderSubscription> subscriptions;
        // Returns a listener for one name. The inner function copies the name, which is a
        // parameter here, and refers to the shared counters.
        const auto count = [&changes](const QString &name) { return [&changes, name] { ++changes[name]; }; };
        subscriptions.push_back(_container->listen(recipesProvider, count(u"recipes"_s)));
        subscriptions.push_back(_container->listen(tabRecipesProvider(20), count(u"tab"_s)));
        subscriptions.push_back(_container->listen(tabRecipesCountProvider, count(u"count"_s)));
        subscriptions.push_back(_container->listen(favoriteRecipesProvider, count(u"favorites"_s)));
        subscriptions.push_back(_container->listen(recentlyUsedRecipesProvider, count(u"recent"_s)));
        subscriptions.push_back(_container->listen(recipeByIdProvider(kCarbonara), count(u"byId"_s)));
        subscriptions.push_back(_container->listen(recipeStepsProvider(kCarbonara), count(u"steps"_s)));
        subscriptions.push_back(_container->listen(recipeIngredientsProvider(kCarbonara), count(u"ingredients"_s)));
        subscriptions.push_back(_container->listen(recipeDetailImagesProvider(kCarbonara), count(u"pictures"_s)));
        subscriptions.push_back(_container->listen(weekMealPlansProvider, count(u"week"_s)));
        // A provider that loads again can still hold its former value, so hasValue alone would be
        // true in the middle of a reload.
        const auto settled = [this](const auto &provider) {
            const auto &value = _container->read(provider);
            return value.hasValue() && !value.isLoading();
        };
        const auto allLoaded = [&] {
            return settled(recipesProvider) && settled(tabRecipesProvider(20)) && settled(tabRecipesCountProvider) &&
                   settled(favoriteRecipesProvider) && settled(recentlyUsedRecipesProvider) &&
                   settled(recipeByIdProvider(kCarbonara)) && settled(recipeStepsProvider(kCarbonara)) &&
                   settled(recipeIngredientsProvider(kCarbonara)) && settled(recipeDetailImagesProvider(kCarbonara)) &&
                   settled(weekMealPlansProvider);
        };
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 10000);
        // Two layers: the pointer is set because the provider has loaded, and the optional behind
        // it is empty when there is no such recipe. The check below covers the second.
        const std::optional<Recipe> recipe = *_container->read(recipeByIdProvider(kCarbonara)).valueOrNull();
        QVERIFY(recipe);
        // The first load calls the listeners too. Counting starts afresh here, so that what
        // remains comes from the write.
        changes.clear();
        auto &notifier = _container->notifier(recipeNotifierProvider);
        bool ok = false;
        if (write.startsWith(u"form"_s)) {
            const bool editing = write == u"form edit"_s;
            auto *form = new RecipeFormDialog(*_container, editing ? std::optional<QString>(kCarbonara) : std::nullopt,
                                              _window.get());
            QList<int> finished;
            // Each result is collected, so the comparison with a list of one Accepted also fails
            // when the form is rejected or reports its end twice.
            connect(form, &QDialog::finished, this, [&finished](int result) { finished.append(result); });
            form->open();
            QTRY_VERIFY_WITH_TIMEOUT(form->isLoaded(), 15000);
            // The edit is saved as loaded, without a change. The new recipe has to be given a
            // title, since the form does not send a blank one.
            if (!editing) {
                form->findChild<QLineEdit *>(QStringLiteral("titleInput"))->setText(QStringLiteral("Reload check"));
                RecipeIngredient::Fields f;
                f.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                f.name = QStringLiteral("Rice");
                form->applyIngredient(std::nullopt, RecipeIngredient(f));
            }
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(finished, QList<int>{QDialog::Accepted}, 15000);
            ok = true;
        } else if (write == u"update"_s) {
            // The recipe goes back as it was read, so the expected reloads follow from the write
            // itself and not from a changed value. waitFor runs the event loop until the task is
            // done.
            ok = QCoro::waitFor(notifier.updateRecipe(*recipe));
        } else if (write == u"delete"_s) {
            ok = QCoro::waitFor(notifier.deleteRecipe(kCarbonara));
        } else {
            ok = QCoro::waitFor(notifier.toggleFavorite(kCarbonara, !recipe->isFavorite()));
        }
        QVERIFY(ok);
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 10000);
        // Delivers notifications that are still queued, so that a reload too many is counted and
        // not missed by a moment.
        QCoreApplication::processEvents();
        QStringList seen;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            if (it.value() > 0) seen.append(it.key());
        }
        // A hash has no fixed order, so both lists are sorted before they are compared.
        seen.sort();
        reloaded.sort();
        // Listening ends and the seed goes back before the comparison, which would return on
        // failure and leave the changed recipe behind.
        subscriptions.clear();
        _fx->restoreSeed();
        QCOMPARE(seen, reloaded);
    }

    void cellMenuDeletesAPlanAndAddsAnother() {
        openWindow();
        // The layout gives the page the window's size. The clicks below aim at positions inside
        // the grid, so its cells need a real geometry.
        auto *layout = new QVBoxLayout(_window.get());
        auto *page = new DesktopMealPage(*_container, _window.get());
        layout->addWidget(page);
        const QDate monday = weekStartOf(AppClock::today());
        MealWeekGrid *grid = page->weekGrid();
        QTRY_COMPARE_WITH_TIMEOUT(grid->plansAt(monday, MealSlot::dinner).size(), 1, 10000);
        // The click goes to the grid itself at the middle of a cell, here day 0, the Monday, at
        // dinner.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, MealSlot::dinner).center());
        MealCellMenu *menu = nullptr;
        // The assignment is part of the condition and runs again on each try, so the pointer is
        // set as soon as the menu exists.
        QTRY_VERIFY((menu = _window->findChild<MealCellMenu *>()) != nullptr);
        QCOMPARE(menu->findChild<QLabel *>(QStringLiteral("mealCellMenuTitle"))->text(),
                 MealTexts::dayTitle(monday) + QStringLiteral(" 夕食"));
        screenshot(menu->window(), QStringLiteral("meal_cell_menu"));
        // "Add" closes the menu and opens the select dialog for the same cell.
        QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("addPlan")), Qt::LeftButton);
        QPointer<RecipeSelectDialog> select;
        QTRY_VERIFY((select = _window->findChild<RecipeSelectDialog *>()) != nullptr && select->isVisible());
        select->reject();
        QTRY_VERIFY(!select || !select->isVisible());
        // Delete: no question, the plan goes.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0, MealSlot::dinner).center());
        // findChild returns the first match, which can be the closed menu if it has not been
        // deleted yet. Asking for a visible one makes the check repeat until the new menu is
        // found.
        QTRY_VERIFY((menu = _window->findChild<MealCellMenu *>()) != nullptr && menu->isVisible());
        QTest::mouseClick(menu->findChild<QPushButton *>(QStringLiteral("deletePlan")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(grid->plansAt(monday, MealSlot::dinner).size(), 0, 10000);
        // Deleting marks the row and keeps it. An unset deleted_at would come back as an empty
        // string.
        QVERIFY(!sql(QStringLiteral("select deleted_at from public.meal_plans where id = '%1'").arg(kTeriyakiMondayDinner))
                     .isEmpty());
        _fx->restoreSeed();
    }

    // The select dialog opens on the recently used recipes with its subtitle, searches in lower
    // case across both tabs with its empty messages, and plans a memo typed in its memo dialog.
    void selectDialogSearchesAndPlansAMemo() {
        openWindow();
        auto *layout = new QVBoxLayout(_window.get());
        auto *page = new DesktopMealPage(*_container, _window.get());
        layout->addWidget(page);
        // Nine days after the Monday is the Wednesday of the next week. The later query for this
        // date expects no plan, so what is found after that was stored by this test.
        const QDate day = weekStartOf(AppClock::today()).addDays(9);
        RecipeSelectDialog *select = page->openRecipeSelect(day, MealSlot::lunch);
        QCOMPARE(select->subtitle(), QStringLiteral("Select recipe to add to meal plan"));
        QVERIFY(!select->showsAllRecipes());
        // An empty message means that the recently used list has something to show.
        QTRY_VERIFY_WITH_TIMEOUT(select->emptyMessage().isEmpty(), 10000);
        // "Register with memo" reads on the dialog in both themes, switched while it is shown.
        auto *memoButton = select->findChild<QPushButton *>(QStringLiteral("registerWithMemo"));
        // Dark comes first and light last, so the rest of the test runs in light. The button's
        // text must take on the new primary colour while the dialog stays open, and 3.0 is the
        // least contrast accepted against the background.
        for (const bool dark : {true, false}) {
            const AppColors colors = AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light);
            AppTheme::instance().setColors(colors);
            QTRY_COMPARE(memoButton->palette().color(QPalette::ButtonText), colors.primary());
            QVERIFY(contrastRatio(colors.primary(), colors.background()) >= 3.0);
        }
        QTest::keyClicks(select->searchField(), QStringLiteral("PANNA"));
        QTRY_COMPARE(select->list()->items().size(), 0); // never used yet
        QCOMPARE(select->emptyMessage(), QStringLiteral("No search results"));
        select->showAllRecipes(true);
        // The search text stays when the tab changes, so the same "PANNA" now finds its one recipe
        // among all of them.
        QTRY_COMPARE_WITH_TIMEOUT(select->list()->items().size(), 1, 10000);
        select->searchField()->setText(QStringLiteral("panna  "));
        QCOMPARE(select->emptyMessage(), QStringLiteral("No search results")); // spaces count
        select->searchField()->clear();
        QVERIFY(select->list()->items().size() > 1);

        // Memo: blanks are not taken; Cancel leaves the select dialog open.
        QTest::mouseClick(select->findChild<QPushButton *>(QStringLiteral("registerWithMemo")), Qt::LeftButton);
        QPointer<DialogFrame> memo = _window->findChild<DialogFrame *>(QStringLiteral("mealMemoDialog"));
        QVERIFY(memo && memo->isVisible());
        auto *field = memo->findChild<QPlainTextEdit *>(QStringLiteral("mealMemoField"));
        QTRY_VERIFY(field->hasFocus());
        // Spaces and a line break alone: the add button must leave both dialogs open.
        field->setPlainText(QStringLiteral("  \n "));
        QTest::mouseClick(memo->findChild<QPushButton *>(QStringLiteral("mealMemoAdd")), Qt::LeftButton);
        QVERIFY(memo->isVisible() && select->isVisible());
        QTest::mouseClick(memo->findChild<QPushButton *>(QStringLiteral("mealMemoCancel")), Qt::LeftButton);
        // Waits until the dialog is deleted and not just hidden, because the next one is looked up
        // by the same object name and an old one could be found in its place.
        QTRY_VERIFY(!memo);
        QVERIFY(select->isVisible());
        // Counts deleted plans as well, so it shows that neither the blank memo nor the cancel
        // wrote anything.
        QCOMPARE(sql(QStringLiteral("select count(*) from public.meal_plans where date = '%1'").arg(day.toString(Qt::ISODate))),
                 QStringLiteral("0"));

        // Three lines with blanks around: stored trimmed, line breaks kept.
        QPointer<RecipeSelectDialog> guard(select);
        QTest::mouseClick(select->findChild<QPushButton *>(QStringLiteral("registerWithMemo")), Qt::LeftButton);
        memo = _window->findChild<DialogFrame *>(QStringLiteral("mealMemoDialog"));
        memo->findChild<QPlainTextEdit *>(QStringLiteral("mealMemoField"))->setPlainText(QStringLiteral(" Eat out\nSushi\nbar  "));
        QTest::mouseClick(memo->findChild<QPushButton *>(QStringLiteral("mealMemoAdd")), Qt::LeftButton);
        QTRY_VERIFY(!guard || !guard->isVisible());
        // The dash stands for a missing recipe id, so the expected text also says that the plan
        // holds a memo and no recipe.
        QTRY_COMPARE_WITH_TIMEOUT(sql(QStringLiteral("select concat_ws('/', slot, coalesce(recipe_id::text, '-'), memo) from "
                                                     "public.meal_plans where date = '%1' and deleted_at is null")
                                          .arg(day.toString(Qt::ISODate))),
                                  QStringLiteral("lunch/-/Eat out\nSushi\nbar"), 10000);

        // A group that never planned a recipe: the recently used tab reads "No recipes".
        sql(QStringLiteral("update public.recipes set last_used_at = null"));
        _container->invalidate(recentlyUsedRecipesProvider);
        select = page->openRecipeSelect(day, MealSlot::dinner);
        QTRY_COMPARE_WITH_TIMEOUT(select->emptyMessage(), QStringLiteral("No recipes"), 10000);
        select->reject();
        _fx->restoreSeed();
    }

    // The light pass saves, with one failure on the way, and the dark pass ends after its
    // screenshot without saving. One recipe is therefore expected in the table after the loop, and
    // the second half opens that recipe for editing.
    void formCreatesAndEditsARecipeWithPictures() {
        const QString title = QStringLiteral("Form omelette");
        const QString main = MealBackendFixture::writePicture(_files, QStringLiteral("main.heic"), Qt::black, false);
        const QString stepPicture = MealBackendFixture::writePicture(_files, QStringLiteral("step.png"), Qt::yellow);
        for (const bool dark : {false, true}) {
            AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
            openWindow();
            // The order is the order of use: the main picture first, then one for each of the two
            // steps that get a picture. An empty list answers like a picker that was closed
            // without a choice. The list is filled again for each pass.
            QStringList picks = {main, stepPicture, stepPicture};
            RecipeFormDialog::setFilePicker([&picks](QWidget *) -> std::optional<QString> {
                if (picks.isEmpty()) return std::nullopt;
                return picks.takeFirst();
            });
            auto *form = new RecipeFormDialog(*_container, std::nullopt, _window.get());
            form->open();
            // Bad input first: a blank title sends nothing; letters never enter the numbers.
            auto *titleInput = form->findChild<QLineEdit *>(QStringLiteral("titleInput"));
            QTest::keyClicks(titleInput, QStringLiteral("   "));
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
            QVERIFY(!form->isSaving());
            QCOMPARE(lastSnackBar(_window.get())->text(), t().validation().enterRecipeName());
            auto *servings = form->findChild<QLineEdit *>(QStringLiteral("servingsInput"));
            servings->clear();
            // Typed key by key and not set with setText, because a line edit applies its validator
            // to typing and not to setText. The letter is dropped and the digits around it stay,
            // so 12a3 becomes 123.
            QTest::keyClicks(servings, QStringLiteral("12a3"));
            QCOMPARE(servings->text(), QStringLiteral("123"));
            servings->clear();
            QTest::keyClicks(servings, QStringLiteral("3"));
            // The blanks around the title test the trimming: the queries below look for the exact
            // title without them.
            titleInput->setText(QStringLiteral("  ") + title + QStringLiteral(" "));

            // The main picture Qt cannot decode shows the broken picture and still goes up.
            form->pickMainImage();
            // Read straight after the pick, so the failed state has to be set by then.
            QCOMPARE(form->findChild<MealPicture *>(QStringLiteral("mainPicture"))->state(), MealPicture::State::failed);
            // One ingredient through its dialog, four more directly; three steps, two with pictures.
            auto *ingredientDialog = qobject_cast<IngredientDialog *>(form->showIngredientDialog(std::nullopt));
            ingredientDialog->nameInput()->setText(QStringLiteral("Eggs"));
            ingredientDialog->amountInput()->setText(QStringLiteral("3"));
            QTest::mouseClick(ingredientDialog->findChild<QPushButton *>(QStringLiteral("confirmIngredient")),
                              Qt::LeftButton);
            for (const QString &name : {QStringLiteral("Milk"), QStringLiteral("Salt"), QStringLiteral("Butter"),
                                        QStringLiteral("Chives")}) {
                // These go in past the dialog, through the call that takes a finished ingredient.
                // No index means that it is appended, which gives five together with the eggs.
                RecipeIngredient::Fields f;
                f.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                f.name = name;
                f.amount = QStringLiteral("1/2");
                form->applyIngredient(std::nullopt, RecipeIngredient(f));
            }
            for (const QString &text : {QStringLiteral("Beat the eggs"), QStringLiteral("Melt the butter"),
                                        QStringLiteral("Fold and serve")}) {
                auto *stepDialog = qobject_cast<StepDialog *>(form->showStepDialogWithImage(std::nullopt));
                stepDialog->instructionInput()->setPlainText(text);
                // The first step stays without a picture, so two files are expected for three
                // steps.
                if (text != QStringLiteral("Beat the eggs")) stepDialog->pickImage();
                stepDialog->confirm();
            }
            QCOMPARE(form->ingredients().size(), 5);
            QCOMPARE(form->steps().size(), 3);
            QCOMPARE(form->stepImageFiles().size(), 2);
            QTest::qWait(100); // the dialog's paints settle before the screenshot
            screenshot(form->window(), dark ? QStringLiteral("meal_recipe_form_dark") : QStringLiteral("meal_recipe_form_light"));
            if (dark) {
                form->done(QDialog::Rejected);
                continue;
            }

            // The contents fail once: the form stays with everything typed, nothing shows in the library.
            _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                         QJsonObject{{"path", "/rest/v1/rpc/replace_recipe_contents"}, {"status", 500}, {"method", "POST"}});
            form->saveRecipe();
            QTRY_VERIFY_WITH_TIMEOUT(!form->isSaving(), 15000);
            QVERIFY(form->isVisible());
            QVERIFY(lastSnackBar(_window.get())->text().startsWith(t().error().saveFailed(QString())));
            QCOMPARE(titleInput->text().trimmed(), title);
            QCOMPARE(form->ingredients().size(), 5);
            // Looks at recipes not marked as deleted, so a row left over from the failed save
            // passes as long as it is hidden. The count after the loop drops that condition and
            // still expects 1, which shows that the retry did not add a second row.
            QCOMPARE(sql(QStringLiteral("select count(*) from public.recipes where title = '%1' and deleted_at is null").arg(title)),
                     QStringLiteral("0"));
            // Saving again finishes the same recipe.
            QSignalSpy finished(form, &QDialog::finished);
            form->saveRecipe();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        }
        QCOMPARE(sql(QStringLiteral("select count(*) from public.recipes where title = '%1'").arg(title)),
                 QStringLiteral("1"));
        const QString id = sql(QStringLiteral("select id from public.recipes where title = '%1'").arg(title));
        QCOMPARE(sql(QStringLiteral("select servings from public.recipes where id = '%1'").arg(id)), QStringLiteral("3"));
        // The sort order counts from zero in the order of entry, the one from the dialog before
        // the four added directly.
        QCOMPARE(sql(QStringLiteral("select string_agg(name || sort_order, ',' order by sort_order) from "
                                    "public.recipe_ingredients where recipe_id = '%1'").arg(id)),
                 QStringLiteral("Eggs0,Milk1,Salt2,Butter3,Chives4"));
        // count on a column leaves out nulls, so this is the number of steps with a picture: two
        // of three.
        QCOMPARE(sql(QStringLiteral("select count(image_url) from public.recipe_steps where recipe_id = '%1'").arg(id)),
                 QStringLiteral("2"));
        QCOMPARE(sql(QStringLiteral("select count(*) from public.recipe_images where recipe_id = '%1'").arg(id)),
                 QStringLiteral("1"));

        // Edit: the first step removed, one added; the stored favourite mark and source stay.
        sql(QStringLiteral("update public.recipes set is_favorite = true, source_type = 'url', "
                           "source_url = 'https://example.com/omelette' where id = '%1'").arg(id));
        openWindow();
        auto *edit = new RecipeFormDialog(*_container, id, _window.get());
        edit->open();
        // Checked before the event loop has run and so before the recipe can have loaded. Saving
        // at that point would write an empty form over the stored recipe.
        QVERIFY(!edit->findChild<QPushButton *>(QStringLiteral("saveButton"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(edit->isLoaded(), 15000);
        QCOMPARE(edit->steps().size(), 3);
        edit->removeStep(0);
        // Removing a step numbers the rest again from 1, so the former second step is now the
        // first.
        QCOMPARE(edit->steps().first().stepNumber(), 1);
        auto *stepDialog = qobject_cast<StepDialog *>(edit->showStepDialogWithImage(std::nullopt));
        stepDialog->instructionInput()->setPlainText(QStringLiteral("Garnish"));
        stepDialog->confirm();
        QSignalSpy finished(edit, &QDialog::finished);
        edit->saveRecipe();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QCOMPARE(sql(QStringLiteral("select string_agg(step_number || ' ' || instruction, ',' order by step_number) "
                                    "from public.recipe_steps where recipe_id = '%1'").arg(id)),
                 QStringLiteral("1 Melt the butter,2 Fold and serve,3 Garnish"));
        QCOMPARE(sql(QStringLiteral("select is_favorite || ' ' || source_type || ' ' || source_url from public.recipes "
                                    "where id = '%1'").arg(id)),
                 QStringLiteral("true url https://example.com/omelette"));
        // Still one picture: a save that does not touch the main picture neither drops its link
        // nor adds another.
        QCOMPARE(sql(QStringLiteral("select count(*) from public.recipe_images where recipe_id = '%1'").arg(id)),
                 QStringLiteral("1"));
        _fx->restoreSeed();
    }

    // The second line of an ingredient's row in the form.
    void formRowShowsTheStoredAmount_data() {
        // An invalid QVariant stands for a field that is not set, which a plain double or string
        // column could not express.
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        const auto u = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
        QTest::newRow("whole number keeps .0") << QVariant(200.0) << u("g") << none << "200.0g";
        QTest::newRow("fraction in shortest form") << QVariant(0.1) << u("カップ") << none << "0.1カップ";
        QTest::newRow("no rounding to a tenth") << QVariant(1.25) << u("個") << none << "1.25個";
        QTest::newRow("huge as a power of ten") << QVariant(1e300) << u("g") << none << "1e+300g";
        QTest::newRow("free text first") << QVariant(200.0) << u("g") << u("2 pieces") << "2 pieces";
        QTest::newRow("quantity without unit") << QVariant(3.0) << none << none << "";
        QTest::newRow("unit without quantity") << none << u("g") << none << "";
        QTest::newRow("nothing") << none << none << none << "";
    }
    void formRowShowsTheStoredAmount() {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, unit);
        QFETCH(QVariant, amount);
        QFETCH(QString, expected);
        RecipeIngredient::Fields f;
        f.name = QStringLiteral("x");
        // Only valid values are copied, so the others stay unset and are not turned into 0 or an
        // empty text.
        if (quantity.isValid()) f.quantity = quantity.toDouble();
        if (unit.isValid()) f.unit = unit.toString();
        if (amount.isValid()) f.amount = amount.toString();
        QCOMPARE(RecipeFormDialog::ingredientRowAmount(RecipeIngredient(f)), expected);
    }

    // A recipe insert that fails says so in the member's words and keeps the form as typed.
    void aFailedRecipeInsertKeepsTheForm() {
        openWindow();
        auto *form = new RecipeFormDialog(*_container, std::nullopt, _window.get());
        form->open();
        auto *titleInput = form->findChild<QLineEdit *>(QStringLiteral("titleInput"));
        titleInput->setText(QStringLiteral("Insert refused"));
        _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                     QJsonObject{{"path", "/rest/v1/recipes"}, {"status", 500}, {"method", "POST"}});
        form->saveRecipe();
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSaving(), 15000);
        QVERIFY(form->isVisible());
        // Here the whole message is compared, reason included, and not just its beginning as in
        // the test of the contents.
        QCOMPARE(lastSnackBar(_window.get())->text(), QStringLiteral("Failed to save: Exception: Failed to create recipe"));
        QCOMPARE(titleInput->text(), QStringLiteral("Insert refused"));
        QCOMPARE(sql(QStringLiteral("select count(*) from public.recipes where title = 'Insert refused' and deleted_at is null")),
                 QStringLiteral("0"));
        form->done(QDialog::Rejected);
        _fx->restoreSeed();
    }

    // An edit whose save fails after the lists were stored, then cancelled: the detail behind it
    // reads the recipe again and shows what is stored.
    void detailShowsWhatAFailedEditStored() {
        // A guard instead of a call at the end, because the lists really are changed here and a
        // failed check in between returns at once.
        const auto restore = qScopeGuard([this] { _fx->restoreSeed(); });
        openWindow();
        auto *detail = showRecipeDetailDialog(_window.get(), *_container, kTeriyaki);
        QTRY_VERIFY_WITH_TIMEOUT(detail->findChild<QLabel *>(QStringLiteral("ingredientAmount4")), 10000);
        detail->editRecipe();
        QPointer<RecipeFormDialog> form;
        // The form may hang below the detail's window or below the test's own, so both are
        // searched on each try.
        QTRY_VERIFY_WITH_TIMEOUT((form = detail->window()->findChild<RecipeFormDialog *>()) ||
                                     (form = _window->findChild<RecipeFormDialog *>()),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->isLoaded(), 15000);
        // Two changes that are saved in different steps: the shorter ingredient list is to go in,
        // and the removal of the picture is to fail after it.
        form->removeIngredient(0);
        form->removeMainImage();
        // The main picture's links cannot be removed: the save fails after the lists went in.
        _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                     QJsonObject{{"path", "/rest/v1/recipe_images"}, {"status", 500}, {"method", "DELETE"}});
        form->saveRecipe();
        QTRY_VERIFY_WITH_TIMEOUT(!form->isSaving(), 15000);
        QVERIFY(form->isVisible());
        // Five ingredients were stored, rows 0 to 4, so four means that the removal went in
        // although the save as a whole failed.
        QCOMPARE(sql(QStringLiteral("select count(*) from public.recipe_ingredients where recipe_id = '%1'").arg(kTeriyaki)),
                 QStringLiteral("4"));
        form->reject();
        // With four ingredients there is no row 4, so its label disappears once the detail has
        // read the recipe again.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->findChild<QLabel *>(QStringLiteral("ingredientAmount4")), 10000);
        QCOMPARE(amountText(detail, 0), QStringLiteral("1個")); // the onion, first now
        detail->reject();
    }

    // The edit form of a stored recipe, its ingredient rows as stored, light, dark and in Arabic.
    void editFormLooks_data() { addScreenshotVariantRows(); }
    void editFormLooks() {
        const ScreenshotVariant variant;
        // This test has nothing to check but the pictures, so without a folder for them it is
        // skipped.
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        openWindow();
        auto *form = new RecipeFormDialog(*_container, kTeriyaki, _window.get());
        form->open();
        QTRY_VERIFY_WITH_TIMEOUT(form->isLoaded(), 15000);
        auto *scroll = form->findChild<QScrollArea *>();
        // Brings the first ingredient row into view. Both lookups may give null, in which case the
        // form is pictured as it opened.
        if (auto *row = form->findChild<QWidget *>(QStringLiteral("ingredientRow0")); scroll && row) scroll->ensureWidgetVisible(row);
        QTest::qWait(300); // the scrolled view's paints settle before the screenshot
        screenshot(form->window(), QStringLiteral("meal_recipe_edit_form_") + variant.suffix());
        form->done(QDialog::Rejected);
    }

    // An ingredient stored as a number and a unit keeps them through its dialog unless the amount
    // is changed there.
    void editedIngredientKeepsItsQuantity() {
        openWindow();
        auto *form = new RecipeFormDialog(*_container, kTeriyaki, _window.get());
        form->open();
        QTRY_VERIFY_WITH_TIMEOUT(form->isLoaded(), 15000);
        // The label is looked up inside its row and not in the whole form, as its object name
        // carries no row number.
        QCOMPARE(form->findChild<QWidget *>(QStringLiteral("ingredientRow0"))
                     ->findChild<QLabel *>(QStringLiteral("ingredientAmount"))
                     ->text(),
                 QStringLiteral("200.0g"));
        auto *dialog = qobject_cast<IngredientDialog *>(form->showIngredientDialog(0));
        // The dialog writes the quantity without the ".0" that the row shows, so the two texts
        // differ for the same stored 200 and g.
        QCOMPARE(dialog->amountInput()->text(), QStringLiteral("200g"));
        dialog->nameInput()->setText(QStringLiteral("Chicken thighs"));
        dialog->confirm();
        // Only the name was changed. The untouched text "200g" must not come back as free text,
        // which would lose the number that scaling needs.
        QCOMPARE(form->ingredients().first().quantity(), std::optional<double>(200));
        QCOMPARE(form->ingredients().first().unit(), std::optional<QString>(QStringLiteral("g")));
        dialog = qobject_cast<IngredientDialog *>(form->showIngredientDialog(0));
        dialog->amountInput()->setText(QStringLiteral("2 pieces"));
        dialog->confirm();
        // A changed text replaces the number: the quantity is cleared and the words are kept in
        // the amount.
        QCOMPARE(form->ingredients().first().quantity(), std::nullopt);
        QCOMPARE(form->ingredients().first().amount(), std::optional<QString>(QStringLiteral("2 pieces")));
        // Closed without saving, so the table is unchanged and needs no restore.
        form->done(QDialog::Rejected);
    }
};

// Makes the application object and runs the private slots of the class as tests. The moc file is
// included below it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(MealDialogsTest)
#include "meal_dialogs_test.moc"
