// Meals: search the recipe library, open a recipe, put it into this week's plan for today's
// dinner, and see the plan stored; in light, dark and Arabic.

#include "journeys/journey.h"

#include "widgets/virtual_list.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

namespace {

const QString kMapoTofu = u"78300000-0000-4000-8000-000000000004"_s;

} // namespace

class MealsJourney : public QObject {
    Q_OBJECT

private slots:
    void searchOpenAndPlan_data() { Journey::addVariantRows(); }
    void searchOpenAndPlan() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString today = Journey::today().toString(Qt::ISODate);
        journey.atEnd(u"delete from public.meal_plans where recipe_id = '%1' and date = '%2';"_s.arg(kMapoTofu, today));
        journey.sql(u"delete from public.meal_plans where recipe_id = '%1' and date = '%2';"_s.arg(kMapoTofu, today));
        QVERIFY(journey.openPage(DesktopPage::meal));

        QVERIFY(journey.typeInto(u"recipeSearch"_s, u"mapo"_s));
        auto *list = qobject_cast<VirtualList *>(journey.waitFind(u"recipeLibraryList"_s));
        QVERIFY(list);
        QVERIFY(journey.waitUntil([&] { return list->items().size() == 1 && list->rowFor(kMapoTofu); },
                                  u"the search leaves the one recipe"_s));
        journey.screenshot(u"search"_s);
        QVERIFY(journey.click(list->rowFor(kMapoTofu)));
        QVERIFY(journey.waitFind(u"recipeDetailDialog"_s));
        QVERIFY(journey.waitUntil([&] { return journey.textOf(u"recipeTitle"_s) == u"Mapo tofu"_s; },
                                  u"the recipe opens"_s));
        journey.screenshot(u"recipe"_s);

        QVERIFY(journey.click(u"addToMealPlan"_s));
        QVERIFY(journey.waitFind(u"addToMealPlanDialog"_s));
        QVERIFY(journey.click(u"dayChip0"_s));
        QVERIFY(journey.click(u"slotButton2"_s));
        QVERIFY(journey.click(u"addButton"_s));
        QVERIFY(journey.waitStored(
            u"select string_agg(slot, ',') from public.meal_plans where recipe_id = '%1' and date = '%2'"_s.arg(
                kMapoTofu, today),
            u"dinner"_s, 15000));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"addToMealPlanDialog"_s) == nullptr; },
                                  u"the plan dialog closes"_s));
        if (journey.find(u"recipeDetailDialog"_s)) QVERIFY(journey.press(Qt::Key_Escape));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"recipeDetailDialog"_s) == nullptr; },
                                  u"the recipe closes"_s));
        journey.screenshot(u"planned"_s);
    }
};

QTEST_MAIN(MealsJourney)
#include "meals_journey.moc"
