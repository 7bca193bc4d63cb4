// Meals: search the recipe library, open a recipe, put it into this week's plan for today's
// dinner, and see the plan stored; sort the library by title both ways through the sort menu and
// switch it between grid and list; in light, dark and Arabic.

#include "journeys/journey.h"

#include "ui/widget/meal/recipe_library_panel.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

// This one id picks the row on screen and the recipe_id in the SQL, so both checks concern the
// same recipe.
const QString kMapoTofu = u"78300000-0000-4000-8000-000000000004"_s;

} // namespace

// QtTest calls each slot once for every row its _data partner adds, and each call builds a Journey
// of its own from that row.
class MealsJourney : public QObject {
    Q_OBJECT

private slots:
    void searchOpenAndPlan_data() { Journey::addVariantRows(); }
    void searchOpenAndPlan() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString today = Journey::today().toString(Qt::ISODate);
        // Registered before anything is stored, because a failing QVERIFY leaves the slot at once.
        // The same delete also runs right away: a dinner left from an earlier run would make the
        // stored check below read "dinner,dinner".
        journey.atEnd(u"delete from public.meal_plans where recipe_id = '%1' and date = '%2';"_s.arg(kMapoTofu, today));
        journey.sql(u"delete from public.meal_plans where recipe_id = '%1' and date = '%2';"_s.arg(kMapoTofu, today));
        QVERIFY(journey.openPage(DesktopPage::meal));

        QVERIFY(journey.typeInto(u"recipeSearch"_s, u"mapo"_s));
        auto *list = qobject_cast<VirtualList *>(journey.waitFind(u"recipeLibraryList"_s));
        QVERIFY(list);
        // A count of one could still be the wrong recipe, and the click below needs the row's
        // widget, so both are awaited.
        QVERIFY(journey.waitUntil([&] { return list->items().size() == 1 && list->rowFor(kMapoTofu); },
                                  u"the search leaves the one recipe"_s));
        journey.screenshot(u"search"_s);
        QVERIFY(journey.click(list->rowFor(kMapoTofu)));
        QVERIFY(journey.waitFind(u"recipeDetailDialog"_s));
        // The dialog being there does not prove that its title is filled in, so the text is
        // awaited separately.
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"recipeTitle"_s) == u"Mapo tofu"_s; },
                                  u"the recipe opens"_s));
        journey.screenshot(u"recipe"_s);

        QVERIFY(journey.click(u"addToMealPlan"_s));
        QVERIFY(journey.waitFind(u"addToMealPlanDialog"_s));
        // The stored check ties these indexes to their meaning: chip 0 must be today and slot 2
        // dinner.
        QVERIFY(journey.click(u"dayChip0"_s));
        QVERIFY(journey.click(u"slotButton2"_s));
        QVERIFY(journey.click(u"addButton"_s));
        // string_agg joins the slots of all matching rows, so a second planned slot would show up
        // as a longer text and not pass.
        QVERIFY(journey.waitStored(
            u"select string_agg(slot, ',') from public.meal_plans where recipe_id = '%1' and date = '%2'"_s.arg(
                kMapoTofu, today),
            u"dinner"_s, 15000));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"addToMealPlanDialog"_s) == nullptr; },
                                  u"the plan dialog closes"_s));
        // The recipe may or may not still be open once the plan dialog has gone, and Escape is
        // pressed only if it is.
        if (journey.find(u"recipeDetailDialog"_s)) QVERIFY(journey.press(Qt::Key_Escape));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"recipeDetailDialog"_s) == nullptr; },
                                  u"the recipe closes"_s));
        journey.screenshot(u"planned"_s);
    }

    void sortAndSwitchView_data() { Journey::addVariantRows(); }
    void sortAndSwitchView() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        QVERIFY(journey.openPage(DesktopPage::meal));
        auto *list = qobject_cast<VirtualList *>(journey.waitFind(u"recipeLibraryList"_s));
        QVERIFY(list);
        QVERIFY(journey.waitUntil([&] { return !list->items().isEmpty(); }, u"the library loads"_s));
        // The expected first recipe comes from the database, not from a fixed id. The direction is
        // spliced in as SQL text, so pass only asc or desc. Equal titles go by ascending id both
        // ways, and the list must break ties alike.
        const auto firstByTitle = [&](const QString &direction) {
            return journey.sql(u"select id from public.recipes where group_id = '%1' and deleted_at is null "
                               "order by title %2, id limit 1"_s.arg(demo::kSato, direction));
        };
        // A missing entry gives "(no entry)", which keeps it apart from an entry that is there but
        // has no arrow, whose text is empty.
        const auto entryArrow = [&](int type) {
            auto *entry = journey.find<RecipeSortMenuEntry>(u"sortEntry_%1"_s.arg(type));
            return entry ? entry->arrowIcon() : u"(no entry)"_s;
        };
        // The entries' object names end in the enum's number, hence the casts.
        const int updated = static_cast<int>(RecipeSortType::updatedAt);
        const int title = static_cast<int>(RecipeSortType::title);

        // The menu marks the order in force (newest first); "Title" sorts by title, descending.
        QVERIFY(journey.click(u"sortButton"_s));
        QVERIFY(journey.waitFind(u"sortEntry_%1"_s.arg(title)));
        QCOMPARE(entryArrow(updated), u"arrow_downward"_s);
        QCOMPARE(entryArrow(title), QString());
        journey.screenshot(u"sort_menu"_s);
        QVERIFY(journey.click(u"sortEntry_%1"_s.arg(title)));
        QVERIFY(journey.waitUntil([&] { return !QApplication::activePopupWidget(); }, u"the menu closes"_s));
        const QString last = firstByTitle(u"desc"_s);
        // The list may be empty while it reloads, and first() must not be called then, so
        // emptiness is tested first.
        QVERIFY(journey.waitUntil([&] { return !list->items().isEmpty() && list->items().first().id == last; },
                                  u"the titles run backwards"_s));
        // Again: the same entry turns the order round, its arrow up.
        QVERIFY(journey.click(u"sortButton"_s));
        QVERIFY(journey.waitFind(u"sortEntry_%1"_s.arg(title)));
        QCOMPARE(entryArrow(title), u"arrow_downward"_s);
        QCOMPARE(entryArrow(updated), QString());
        QVERIFY(journey.click(u"sortEntry_%1"_s.arg(title)));
        const QString firstTitle = firstByTitle(u"asc"_s);
        QVERIFY(journey.waitUntil([&] { return !list->items().isEmpty() && list->items().first().id == firstTitle; },
                                  u"the titles run forwards"_s));
        QVERIFY(journey.click(u"sortButton"_s));
        QVERIFY(journey.waitFind(u"sortEntry_%1"_s.arg(title)));
        QCOMPARE(entryArrow(title), u"arrow_upward"_s);
        // Escape leaves without choosing; another click on the title entry would turn the order
        // round once more.
        QVERIFY(journey.press(Qt::Key_Escape));
        QVERIFY(journey.waitUntil([&] { return !QApplication::activePopupWidget(); }, u"Escape closes the menu"_s));
        journey.screenshot(u"sorted"_s);

        // The toggle shows the grid while the grid shows; a press turns the library into a list.
        auto *toggle = journey.find<QPushButton>(u"viewToggle"_s);
        QVERIFY(toggle);
        QVERIFY(list->gridMode());
        // Tooltips are compared with each other, not with fixed words, since the variants change
        // the language.
        const QString gridTip = toggle->toolTip();
        QVERIFY(journey.click(toggle));
        QVERIFY(journey.waitUntil([&] { return !list->gridMode(); }, u"the library shows a list"_s));
        QVERIFY(toggle->toolTip() != gridTip);
        QVERIFY(!list->rows().isEmpty());
        // Tells a list row from a grid tile by shape: 600 by 100 passes, as 600 > 300, while 200
        // by 100 fails.
        QVERIFY(list->rows().first()->width() > list->rows().first()->height() * 3);
        journey.screenshot(u"list"_s);
        QVERIFY(journey.click(toggle));
        QVERIFY(journey.waitUntil([&] { return list->gridMode(); }, u"the library shows a grid again"_s));
        QCOMPARE(toggle->toolTip(), gridTip);
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(MealsJourney)
#include "meals_journey.moc"
