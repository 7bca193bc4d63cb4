// Meal records: the readers' rules (defaults, enumerations, date-only days, strict types), the
// writer's key order and nulls, equality and hash, and the ingredient amount scaling as a table.

#include "foundation/core/household_zone.h"
#include "foundation/core/record_format_exception.h"
#include "model/core/meal/meal_plan.h"
#include "model/core/meal/meal_plan_with_recipe.h"
#include "model/core/meal/recipe.h"
#include "model/core/meal/recipe_label.h"
#include "model/core/meal/recipe_image.h"
#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;

namespace {

// QJsonDocument::fromJson gives a null document for malformed text, and object() then returns an
// empty object. A typo in a literal therefore shows up as missing keys, not as a parse error.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The row mixes the cases the tests below rely on: a fractional count, an explicit null, no
// source_type at all, and two timestamps that differ in offset style and in digits.
const char *kRecipe = R"({"id":"r1","group_id":"g","title":"Curry","description":null,"servings":2.9,
  "is_favorite":true,"last_used_at":"2025-01-30T12:34:56.789Z","created_at":"2025-01-30T12:34:56.789012+00:00"})";

// Builds the record directly from Fields, bypassing the JSON reader, so a case can leave out any
// mix of quantity, unit and amount. The three required texts are fillers that the scaling test
// does not look at.
RecipeIngredient ingredient(std::optional<double> quantity, std::optional<QString> unit,
                            std::optional<QString> amount) {
    RecipeIngredient::Fields f;
    f.id = QStringLiteral("i");
    f.recipeId = QStringLiteral("r");
    f.name = QStringLiteral("n");
    f.quantity = quantity;
    f.unit = std::move(unit);
    f.amount = std::move(amount);
    return RecipeIngredient(std::move(f));
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name. That one then runs once per row.
class MealRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void recipeReadsDefaultsAndCutsFractions() {
        const Recipe r = Recipe::fromJson(parse(kRecipe));
        // The fraction is cut, not rounded: 2.9 gives 2, where rounding would give 3.
        QCOMPARE(r.servings(), 2);
        QVERIFY(r.sourceType() == RecipeSourceType::original);
        QVERIFY(!r.description());
        QVERIFY(r.isFavorite());
        QVERIFY(r.lastUsedAt()->isUtc());
        // Only the digits below the millisecond count here: .789012 is 789 milliseconds and 12
        // microseconds.
        QCOMPARE(r.createdAt()->microsecond(), 12);

        QJsonObject noServings = parse(kRecipe);
        noServings.remove(QStringLiteral("servings"));
        QCOMPARE(Recipe::fromJson(noServings).servings(), 2);

        // Two reads of one row are equal and hash alike; a copy that changes nothing is equal.
        QCOMPARE(Recipe::fromJson(parse(kRecipe)), r);
        // Equal records must hash alike, or a lookup in a hash container could miss a key it
        // holds.
        QCOMPARE(qHash(Recipe::fromJson(parse(kRecipe))), qHash(r));
        QCOMPARE(r.copyWith([](Recipe::Fields &) {}), r);
        // Changing memo alone must break equality, which shows that this field takes part in the
        // comparison.
        QVERIFY(r.copyWith([](Recipe::Fields &f) { f.memo = QStringLiteral("m"); }) != r);
    }

    void writerKeepsEveryKeyInOrder() {
        const auto json = Recipe::fromJson(parse(kRecipe)).toJson().toJsonObject();
        QVERIFY(json.contains(QStringLiteral("description")));
        QVERIFY(json.value(QStringLiteral("description")).isNull());
        // The source row has no source_type, so this shows that the default filled in by the
        // reader is written out like a given value.
        QCOMPARE(json.value(QStringLiteral("source_type")).toString(), QStringLiteral("original"));
        QCOMPARE(json.value(QStringLiteral("last_used_at")).toString(), QStringLiteral("2025-01-30T12:34:56.789Z"));
        // QJsonObject sorts its keys, so order cannot be seen through it. The order of the leading
        // fields is checked on the text form instead.
        const QString text = Recipe::fromJson(parse(kRecipe)).toString();
        QVERIFY2(text.startsWith(QStringLiteral("Recipe(id: r1, groupId: g, title: Curry, description: null")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("sourceType: RecipeSourceType.original")));
    }

    // Each row carries one fault, and key names the JSON key the reader must blame. With two
    // faults in a row, the key reported would depend on the order in which the reader checks them.
    void readerFailures_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("recipe without title") << "Recipe" << R"({"id":"r","group_id":"g"})" << "title";
        // An unknown value is an error, while an absent source_type falls back to original, as the
        // first test shows.
        QTest::newRow("recipe unknown source")
            << "Recipe" << R"({"id":"r","group_id":"g","title":"t","source_type":"URL"})" << "source_type";
        // Text holding a number is not converted, although a real number with a fraction is
        // accepted and cut.
        QTest::newRow("recipe servings text")
            << "Recipe" << R"({"id":"r","group_id":"g","title":"t","servings":"2"})" << "servings";
        QTest::newRow("step without number")
            << "RecipeStep" << R"({"id":"s","recipe_id":"r","instruction":"x"})" << "step_number";
        QTest::newRow("plan without slot") << "MealPlan" << R"({"id":"p","group_id":"g","date":"2025-01-31"})"
                                           << "slot";
        QTest::newRow("plan bad slot")
            << "MealPlan" << R"({"id":"p","group_id":"g","date":"2025-01-31","slot":"brunch"})" << "slot";
        QTest::newRow("plan bad date")
            << "MealPlan" << R"({"id":"p","group_id":"g","date":"31/01/2025","slot":"lunch"})" << "date";
        QTest::newRow("image without picture") << "RecipeImage" << R"({"id":"i","recipe_id":"r"})" << "image_id";
        QTest::newRow("cuisine without name") << "RecipeCuisine" << R"({"id":"c","group_id":"g"})" << "name";
        QTest::newRow("role bool name") << "RecipeRole" << R"({"id":"c","group_id":"g","name":true})" << "name";
        QTest::newRow("ingredient quantity text")
            << "RecipeIngredient" << R"({"id":"i","recipe_id":"r","name":"n","quantity":"1/2"})" << "quantity";
    }

    void readerFailures() {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QString, key);
        const QJsonObject row = QJsonDocument::fromJson(json.toUtf8()).object();
        try {
            // The chosen reader's result is dropped, since only the exception matters. A name not
            // listed falls through to RecipeIngredient, so rows for a new record type need their
            // own branch.
            if (record == u"Recipe") Recipe::fromJson(row);
            else if (record == u"RecipeStep") RecipeStep::fromJson(row);
            else if (record == u"MealPlan") MealPlan::fromJson(row);
            else if (record == u"RecipeImage") RecipeImage::fromJson(row);
            else if (record == u"RecipeCuisine") RecipeCuisine::fromJson(row);
            else if (record == u"RecipeRole") RecipeRole::fromJson(row);
            else RecipeIngredient::fromJson(row);
            // QFAIL records the failure and returns from the slot; it is reached only when the
            // reader threw nothing.
            QFAIL("the row was read");
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.key(), key);
            QVERIFY2(e.problem().contains(record), qPrintable(e.problem()));
            // Two rows blame slot. Only the one that supplies a value can have it quoted back,
            // along with the permitted names; the row with no slot skips this check.
            if (key == u"slot" && row.contains(QStringLiteral("slot"))) {
                QVERIFY2(e.problem().contains(QStringLiteral("brunch")) &&
                             e.problem().contains(QStringLiteral("breakfast, lunch, dinner")),
                         qPrintable(e.problem()));
            }
        }
    }

    void planDayReadsAsLocalMidnight() {
        const MealPlan plan =
            MealPlan::fromJson(parse(R"({"id":"p","group_id":"g","date":"2025-01-31","slot":"dinner"})"));
        QVERIFY(!plan.date().isUtc());
        // A date without a time becomes 00:00 in the household's zone, not in UTC, so the stored
        // calendar day stays the same day for the household.
        QCOMPARE(plan.date().toDateTime(), HouseholdZone::at(QDate(2025, 1, 31), QTime(0, 0)));
        QVERIFY(plan.slot() == MealSlot::dinner);
        const MealPlanWithRecipe withRecipe(plan, std::nullopt);
        QVERIFY(withRecipe.toString().startsWith(QStringLiteral("MealPlanWithRecipe(mealPlan: MealPlan(")));
        QCOMPARE(withRecipe.id(), QStringLiteral("p"));
        QCOMPARE(MealPlanWithRecipe(plan, std::nullopt), withRecipe);
        // An empty first argument keeps the current plan, and leaving out the second keeps the
        // current recipe.
        QCOMPARE(withRecipe.copyWith(std::nullopt), withRecipe);
        const Recipe recipe = Recipe::fromJson(parse(R"({"id":"r","group_id":"g","title":"Curry"})"));
        const MealPlanWithRecipe planned = withRecipe.copyWith(std::nullopt, recipe);
        QCOMPARE(planned.recipe(), recipe);
        QCOMPARE(planned.mealPlan(), plan);
        // Passing an empty optional explicitly differs from omitting the argument: it clears the
        // recipe that planned holds.
        QCOMPARE(planned.copyWith(std::nullopt, std::optional<Recipe>()).recipe(), std::nullopt);
    }

    void integralQuantityReadsAsReal() {
        const auto i = RecipeIngredient::fromJson(parse(R"({"id":"i","recipe_id":"r","name":"n","quantity":2})"));
        QCOMPARE(*i.quantity(), 2.0);
        QCOMPARE(i.sortOrder(), 0);
    }

    // The columns are QVariant so that an invalid one can stand for an absent value, which differs
    // from an empty string. The quantity is scaled by target / base, then written as a whole
    // number, a fraction or one decimal, followed by the unit.
    void scaledAmount_data() {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        const auto u = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
        QTest::newRow("half more") << QVariant(1.0) << u("個") << none << 2 << 3 << "1と1/2個";
        QTest::newRow("whole") << QVariant(200.0) << u("g") << none << 2 << 3 << "300g";
        QTest::newRow("third") << QVariant(1.0) << u("カップ") << none << 3 << 1 << "1/3カップ";
        QTest::newRow("two thirds") << QVariant(2.0) << u("個") << none << 3 << 1 << "2/3個";
        QTest::newRow("quarter") << QVariant(1.0) << u("個") << none << 4 << 1 << "1/4個";
        QTest::newRow("half doubled") << QVariant(0.5) << u("個") << none << 2 << 4 << "1個";
        // 1.5 * 3 / 2 is exactly 2.25, which rounds up to 2.3. A quarter after a whole number is
        // not written as a fraction, unlike the half in the next row.
        QTest::newRow("tie rounds up") << QVariant(1.5) << u("個") << none << 2 << 3 << "2.3個";
        QTest::newRow("two and a half") << QVariant(1.0) << u("本") << none << 2 << 5 << "2と1/2本";
        QTest::newRow("one decimal") << QVariant(100.0) << u("ml") << none << 3 << 2 << "66.7ml";
        // A base of zero or less gives no usable ratio, so the quantity is shown as it stands.
        QTest::newRow("base zero unscaled") << QVariant(1.0) << u("個") << none << 0 << 3 << "1個";
        QTest::newRow("base negative unscaled") << QVariant(1.0) << u("個") << none << -2 << 3 << "1個";
        QTest::newRow("ratio first") << QVariant(6.0) << u("g") << none << 9 << 3 << "2g";
        // The order of arithmetic is visible here. 10 / 3 computed first and then multiplied by
        // 2.1 lands just above 7, so it prints as a decimal; 2.1 * 10 / 3 would give exactly 7 and
        // print "7g".
        QTest::newRow("ratio first hair above") << QVariant(2.1) << u("g") << none << 3 << 10 << "7.0g";
        // Being within 0.01 of 3/4 is not close enough for the fraction form, so this falls to one
        // decimal.
        QTest::newRow("0.74 not 3/4") << QVariant(0.74) << u("g") << none << 1 << 1 << "0.7g";
        QTest::newRow("0.76 not 3/4") << QVariant(0.76) << u("g") << none << 1 << 1 << "0.8g";
        QTest::newRow("1.004") << QVariant(1.004) << u("g") << none << 1 << 1 << "1.0g";
        // The double nearest 2.35 lies slightly above it, so it rounds up to 2.4.
        QTest::newRow("2.35 above") << QVariant(2.35) << u("g") << none << 1 << 1 << "2.4g";
        QTest::newRow("target zero") << QVariant(100.0) << u("g") << none << 2 << 0 << "0g";
        QTest::newRow("large target") << QVariant(1.0) << u("g") << none << 1 << 2000000000 << "2000000000g";
        // 1e308 * 10 overflows to infinity, for which no number is written and only the unit
        // remains.
        QTest::newRow("beyond the largest number") << QVariant(1e308) << u("g") << none << 1 << 10 << "g";
        // Free text is returned unchanged, even though the servings grow fourfold.
        QTest::newRow("free text half") << none << none << u("1/2") << 2 << 8 << "1/2";
        QTest::newRow("free text to taste") << none << none << u("適量") << 2 << 8 << "適量";
        QTest::newRow("free text empty") << none << none << u("") << 2 << 8 << "";
        QTest::newRow("unit without quantity") << none << u("g") << u("少々") << 2 << 4 << "少々";
        QTest::newRow("nothing") << none << none << none << 2 << 4 << "";
        QTest::newRow("quantity without unit shows nothing") << QVariant(3.0) << none << none << 3 << 6 << "";
        // Without a unit the quantity is ignored and the text is used as is, so doubling the
        // servings still shows 3 eggs.
        QTest::newRow("bare count with text") << QVariant(3.0) << none << u("3 eggs") << 3 << 6 << "3 eggs";
    }

    void scaledAmount() {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, unit);
        QFETCH(QVariant, amount);
        QFETCH(int, base);
        QFETCH(int, target);
        QFETCH(QString, expected);
        // Only an invalid variant becomes nullopt; an empty string stays a present value, as the
        // "free text empty" row needs.
        const auto text = [](const QVariant &v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        const auto i = ingredient(quantity.isValid() ? std::optional<double>(quantity.toDouble()) : std::nullopt,
                                  text(unit), text(amount));
        QCOMPARE(i.getScaledAmount(base, target), expected);
    }
};

// The guiless main starts a QCoreApplication, so no display is needed. The moc include must follow
// the class, because Q_OBJECT is used in a source file and the generated code needs the full
// definition.
QTEST_GUILESS_MAIN(MealRecordsTest)
#include "meal_records_test.moc"
