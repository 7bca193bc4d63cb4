// The meal data source and the recipe save against the stand-in: the library's filters, sort,
// paging and count (search text that looks like query syntax included), the week's plans, the
// household boundary, and a recipe with steps, ingredients and pictures created, edited and
// saved through an injected failure without being lost, half made or duplicated.

#include "foundation/core/household_zone.h"
#include "meal_backend_fixture.h"
#include "common/optional_rpc_path.h"
#include "data/recipe_library_read.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "state/meal/recipe_save.h"
#include "foundation/core/app_clock.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace kivelo::test::meals;

namespace {

// Keeps the order of the list, so comparing the result checks the sort as well as the rows found.
QStringList titles(const QList<Recipe> &recipes) {
    QStringList out;
    for (const Recipe &r : recipes) out.append(r.title());
    return out;
}

// The id is made here and not by the database, so a draft that is sent twice carries the same ids
// both times. An ingredient can have a quantity with a unit, a free text amount, or neither.
RecipeIngredient ingredient(const QString &name, std::optional<double> quantity, std::optional<QString> unit,
                            std::optional<QString> amount = std::nullopt) {
    RecipeIngredient::Fields f;
    f.id = Uuid::v4();
    f.name = name;
    f.quantity = quantity;
    f.unit = std::move(unit);
    f.amount = std::move(amount);
    return RecipeIngredient(std::move(f));
}

// The picture is the path of a local file still to be uploaded. No step number is set: the tests
// expect the numbers to follow the position in the draft's list.
RecipeDraft::Step step(const QString &text, std::optional<QString> picture = std::nullopt) {
    RecipeStep::Fields f;
    f.id = Uuid::v4();
    f.instruction = text;
    return {RecipeStep(std::move(f)), std::move(picture)};
}

// The write of a recipe's contents that a test makes fail: the server function, or without it the
// insert of the new steps (after the ingredients were written, before anything is deleted).
QString contentsWrite() {
    return backendLacksOptionalFunctions() ? QStringLiteral("/rest/v1/recipe_steps")
                                           : QStringLiteral("/rest/v1/rpc/replace_recipe_contents");
}

} // namespace

// Each test signs in afresh, works through data() or a RecipeSave, and checks the outcome by
// reading back or with plain SQL. Qt Test runs the slots in the order they are declared, and that
// order matters: the first test counts the seed's recipes exactly, while the save tests near the
// end leave their recipes in place until cleanupTestCase restores the seed.
class MealDataSourceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MealBackendFixture> _fx;
    // Drafts hold only the paths of their pictures, so this folder has to outlive every save,
    // retries included.
    QTemporaryDir _files;

    // Makes a new data source on each call, so it uses the client the fixture holds at that
    // moment. The static pointer keeps it alive while the caller awaits a task. The next call
    // replaces it, so fetch it anew for each request and don't store the reference.
    MealDataSource &data() {
        static std::shared_ptr<MealDataSource> source;
        source = _fx->dataSource();
        return *source;
    }

    // Gives lines such as "1 Brown", so one comparison covers the stored numbers, the texts and
    // the order in which the steps are returned.
    QStringList stepTexts(const QString &recipeId) {
        QStringList out;
        for (const RecipeStep &s : awaitTask(data().fetchSteps(recipeId))) {
            out.append(QString::number(s.stepNumber()) + u' ' + s.instruction());
        }
        return out;
    }

    // Rows with deleted_at set are left out, so a recipe that was saved halfway and then marked as
    // deleted counts as 0. The title goes into the SQL literal as it is and must not contain a
    // single quote.
    int liveRecipesTitled(const QString &title) {
        return _fx->sql(QStringLiteral("select count(*) from public.recipes where title = '%1' and deleted_at is null")
                            .arg(title))
            .trimmed()
            .toInt();
    }

private slots:
    // A skip in initTestCase skips all the tests, so a machine without the backend reports no
    // failures. The seed is restored first because the tests compare exact counts and an
    // interrupted run may have left rows behind.
    void initTestCase() {
        QString error;
        _fx = std::make_unique<MealBackendFixture>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _fx->restoreSeed();
    }
    // Runs before every data row as well, and so undoes the sign-in without a household that
    // noHouseholdAsksNothing makes.
    void init() { _fx->signInAlice(); }
    // Runs after a failed test too. A fault that was set but never reached would otherwise hit a
    // request of the next test.
    void cleanup() { _fx->control("DELETE", QStringLiteral("/test/v1/faults")); }
    void cleanupTestCase() {
        if (_fx) _fx->restoreSeed();
    }

    // The numbers here are the seed's own, so this test has to run before any that leave recipes
    // behind.
    void libraryFiltersSortAndPages() {
        QCOMPARE(awaitTask(data().fetchRecipesCount()), kSeedRecipes);
        const auto byTitle = awaitTask(data().fetchRecipesPaginated(true, 5, QStringLiteral("title")));
        QCOMPARE(titles(byTitle), (QStringList{QStringLiteral("Beef stew"), QStringLiteral("Caesar salad"),
                                               QStringLiteral("Chicken teriyaki"), QStringLiteral("Corn soup"),
                                               QStringLiteral("Egg drop soup")}));
        // A larger limit starts again from the first row: the first page, then the next.
        const auto ten = awaitTask(data().fetchRecipesPaginated(true, 10, QStringLiteral("title")));
        QCOMPARE(titles(ten.mid(0, 5)), titles(byTitle));
        QCOMPARE(ten.size(), 10);

        RecipeQuery soups;
        soups.roleId = kSoup;
        QCOMPARE(awaitTask(data().fetchRecipesCount(soups)), 4);
        // Two filters narrow each other: a recipe must have both the role and the cuisine to be
        // found.
        RecipeQuery japaneseMains;
        japaneseMains.roleId = kMainDish;
        japaneseMains.cuisineId = kJapanese;
        QCOMPARE(titles(awaitTask(data().fetchRecipesPaginated(true, 20, QStringLiteral("title"), japaneseMains))),
                 (QStringList{QStringLiteral("Chicken teriyaki"), QStringLiteral("Ginger pork")}));
        RecipeQuery favorites;
        favorites.isFavorite = true;
        QCOMPARE(awaitTask(data().fetchRecipesCount(favorites)), 7);
        // Recently used: newest use first, never-used recipes left out.
        RecipeQuery used;
        used.recentlyUsedOnly = true;
        const auto recent = awaitTask(data().fetchRecipesPaginated(false, 3, QStringLiteral("last_used_at"), used));
        QCOMPARE(titles(recent), (QStringList{QStringLiteral("Miso soup"), QStringLiteral("Chicken teriyaki"),
                                              QStringLiteral("Ginger pork")}));
        // The count ignores the page size: 10 recipes have been used, though the page above
        // stopped at 3.
        QCOMPARE(awaitTask(data().fetchRecipesCount(used)), 10);
        // Cooking time descending, nulls last.
        const auto longest = awaitTask(data().fetchRecipesPaginated(false, 1, QStringLiteral("cooking_time_minutes")));
        // PostgreSQL puts nulls first in a descending sort unless told otherwise, so without that
        // a recipe with no cooking time could take this place.
        QCOMPARE(longest.first().title(), QStringLiteral("Beef stew"));
        // The other household's recipe never shows.
        QVERIFY(!titles(awaitTask(data().fetchRecipesPaginated(true, 100, QStringLiteral("title"))))
                     .contains(QStringLiteral("Green curry")));
        // An id from another household gives an empty result, not an error.
        QVERIFY(!awaitTask(data().fetchRecipeById(kGreenCurry)));
    }

    void searchTextIsMatchedAsText_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("case-insensitive") << "SOUP" << QStringList{"Corn soup", "Egg drop soup", "Miso soup"};
        QTest::newRow("comma and brackets") << "x, (y)" << QStringList{"Odd, (tricky) \"name\" 50%"};
        QTest::newRow("double quote") << "\"name\"" << QStringList{"Odd, (tricky) \"name\" 50%"};
        QTest::newRow("percent") << "50%" << QStringList{"Odd, (tricky) \"name\" 50%"};
        QTest::newRow("backslash") << "a\\b" << QStringList{};
        // Blanks must reach the query as search text. If they were trimmed away as an empty
        // search, every recipe would come back instead of none.
        QTest::newRow("spaces are a filter") << "   " << QStringList{};
    }
    // One extra recipe with awkward characters in its title is added, searched for and removed
    // again in each row.
    void searchTextIsMatchedAsText() {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        // The arg call fills in the household first, then the doubled percent sign becomes a
        // single one. A row left by an earlier failure is kept by "on conflict do nothing" and
        // gets its title from the update below.
        _fx->sql(QStringLiteral("insert into public.recipes (id, group_id, title) values ('78300000-0000-4000-8000-"
                                "000000000901', '%1', 'Odd, (tricky) \"name\" 50%%') on conflict do nothing")
                     .arg(demo::kSato)
                     .replace(QStringLiteral("%%"), QStringLiteral("%")));
        _fx->sql(QStringLiteral("update public.recipes set title = 'Odd, x, (y) \"name\" 50%' where id = "
                                "'78300000-0000-4000-8000-000000000901'"));
        RecipeQuery query;
        query.searchQuery = search;
        auto result = titles(awaitTask(data().fetchRecipesPaginated(true, 100, QStringLiteral("title"), query)));
        // The data rows name the title as it was inserted, so it is changed here to the one the
        // update gave it. That title contains "x, (y)", which the row with comma and brackets
        // looks for.
        for (QString &t : found) t.replace(QStringLiteral("Odd, (tricky) \"name\" 50%"), QStringLiteral("Odd, x, (y) \"name\" 50%"));
        QCOMPARE(result, found);
        QCOMPARE(awaitTask(data().fetchRecipesCount(query)), found.size());
        _fx->sql(QStringLiteral("delete from public.recipes where id = '78300000-0000-4000-8000-000000000901'"));
    }

    // The library's page and count as the data source reads them: the rows of the table read with
    // the asked filters in the asked order, a longer page starting with the same rows and as long as
    // the count, for search text full of pattern and quoting characters, the filters and every sort.
    void libraryPageAndCount_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("filters"); // 1 soup role, 2 Japanese cuisine, 4 favourites, 8 recently used
        QTest::addColumn<QStringList>("found"); // when given, the titles in order
        const QString t = QStringLiteral("title");
        // A null string means no search at all, while an empty or blank one would be set as search
        // text. The body tells them apart with isNull.
        QTest::newRow("no search, newest first") << QString() << "updated_at" << false << 0 << QStringList{};
        // The last title shows the sort order: capitals come before small letters, so "back\slash
        // soup" follows "Miso soup".
        QTest::newRow("case-insensitive") << "SOUP" << t << true << 0
                                          << QStringList{"Corn soup", "Egg drop soup", "Miso soup", "back\\slash soup"};
        QTest::newRow("percent is a wildcard") << "50%" << t << true << 0 << QStringList{"50 plums", "50% off pie"};
        // The underscore stands for exactly one character: "Matcha" matches through "atc" and
        // "Panna cotta" through "a c", with the blank in the middle.
        QTest::newRow("underscore is a wildcard") << "a_c" << t << true << 0
                                                  << QStringList{"Matcha ice cream", "Panna cotta", "a_c stew", "abc stew"};
        // The star may also stand for nothing, which is why "starfish" is found along with "starry
        // fish".
        QTest::newRow("star stands for percent") << "star*fish" << t << true << 0
                                                 << QStringList{"star*fish", "starfish", "starry fish"};
        // With the backslash in front, the underscore matches only itself, so "abc stew" drops out
        // of the result.
        QTest::newRow("backslash takes the next as written") << "a\\_c" << t << true << 0 << QStringList{"a_c stew"};
        // Nothing is found although the title "back\slash soup" begins with exactly this text.
        QTest::newRow("trailing backslash") << "back\\" << t << true << 0 << QStringList{};
        QTest::newRow("quotes") << "O'Brien's \"best\"" << t << true << 0
                                << QStringList{"O'Brien's \"best\" bread"};
        QTest::newRow("query syntax") << ",(y).eq" << t << true << 0 << QStringList{"Odd,(y).eq=1&x"};
        QTest::newRow("spaces") << "   " << t << true << 0 << QStringList{};
        // The filters are bits that add up: 3 is 1 + 2 and sets both the role and the cuisine.
        QTest::newRow("role and cuisine") << QString() << t << false << 3 << QStringList{};
        QTest::newRow("favourites by cooking time") << QString() << "cooking_time_minutes" << true << 4 << QStringList{};
        QTest::newRow("cooking time, nulls last") << "s" << "cooking_time_minutes" << false << 0 << QStringList{};
        QTest::newRow("recently used") << QString() << "last_used_at" << false << 8 << QStringList{};
    }
    void libraryPageAndCount() {
        QFETCH(QString, search);
        QFETCH(QString, sort);
        QFETCH(bool, ascending);
        QFETCH(int, filters);
        QFETCH(QStringList, found);
        // The ten titles are numbered from 1, which gives ids ending in 901 to 910. The $t$
        // quoting lets quotes and backslashes stand in the SQL as they are. The delete at the end
        // matches every id ending in 900 to 999, and so also clears rows left by an earlier
        // failure.
        _fx->sql(QStringLiteral(R"(insert into public.recipes (id, group_id, title) select
            format('78300000-0000-4000-8000-%s', lpad((900 + n)::text, 12, '0'))::uuid, '%1', title
            from unnest(array[$t$50% off pie$t$, $t$50 plums$t$, $t$a_c stew$t$, $t$abc stew$t$, $t$star*fish$t$,
              $t$starfish$t$, $t$starry fish$t$, $t$back\slash soup$t$, $t$O'Brien's "best" bread$t$,
              $t$Odd,(y).eq=1&x$t$]) with ordinality as u(title, n) on conflict do nothing)")
                     .arg(demo::kSato));
        RecipeQuery query;
        if (!search.isNull()) query.searchQuery = search;
        if (filters & 1) query.roleId = kMainDish;
        if (filters & 2) query.cuisineId = kJapanese;
        query.isFavorite = filters & 4;
        query.recentlyUsedOnly = filters & 8;
        // The limit of 7 has to equal the one passed to fetchRecipesPaginated below, or the two
        // pages could differ in length.
        recipe_library::PageRequest request{demo::kSato, query, sort, ascending, 7};

        SupabaseClient *client = _fx->client.get();
        // The direct table reads are the yardstick: the data source must return equal recipes in
        // the same order, and the same count.
        const QJsonArray fromTable = awaitTask(recipe_library::pageFromTable(client, request));
        const int countFromTable = awaitTask(recipe_library::countFromTable(client, demo::kSato, query));
        const QList<Recipe> page = awaitTask(data().fetchRecipesPaginated(ascending, 7, sort, query));
        QCOMPARE(page, JsonReader::rows(fromTable, &Recipe::fromJson));
        QCOMPARE(awaitTask(data().fetchRecipesCount(query)), countFromTable);
        // A larger limit starts from the same rows.
        const QList<Recipe> longer = awaitTask(data().fetchRecipesPaginated(ascending, 50, sort, query));
        // Fewer than 7 recipes may match, so the longer list is cut to the size the first page
        // really had.
        QCOMPARE(longer.mid(0, page.size()), page);
        // Holds only while the limit of 50 exceeds the number of recipes: 20 from the seed and 10
        // added here make 30.
        QCOMPARE(longer.size(), countFromTable);
        // An empty list in the data means "nothing found" only for a plain search sorted by title.
        // For the other rows it means that no titles were given, and the comparison with the table
        // has to do.
        if (!found.isEmpty() || (query.searchQuery && filters == 0 && sort == u"title"))
            QCOMPARE(titles(longer), found);
        _fx->sql(QStringLiteral("delete from public.recipes where id::text like '78300000-0000-4000-8000-0000000009%'"));
    }

    // The account is signed in but no household or member is saved. Reads then answer with
    // nothing, while an upload, which can't go on without them, throws.
    void noHouseholdAsksNothing() {
        _fx->signIn(QStringLiteral("alice@kivelo.test"), QString(), QString());
        QVERIFY(awaitTask(data().fetchRecipesPaginated(true, 20, QStringLiteral("title"))).isEmpty());
        QCOMPARE(awaitTask(data().fetchRecipesCount()), 0);
        QVERIFY(awaitTask(data().fetchMealPlans(QDate(2025, 1, 1), QDate(2030, 1, 1))).isEmpty());
        QVERIFY(awaitTask(data().fetchCuisines()).isEmpty());
        // Turns the exception into its text. If nothing is thrown, the empty string returned fails
        // the comparison below. The file doesn't exist either, so the expected message also shows
        // that the household is checked before the file is reported missing.
        const QString error = [&] {
            try {
                awaitTask(data().uploadStepImage(QStringLiteral("/nonexistent.png"), kTeriyaki));
            } catch (const std::exception &e) {
                return Exception::textOf(e);
            }
            return QString();
        }();
        QCOMPARE(error, QStringLiteral("Exception: Group or User not found"));
    }

    void weekPlansByCalendarDay() {
        // Qt counts Monday as day 1 and Sunday as day 7, so a Wednesday goes back 1 - 3 = -2 days
        // and a Monday stays where it is.
        const QDate monday = AppClock::today().addDays(1 - AppClock::today().dayOfWeek());
        const auto plans = awaitTask(data().fetchMealPlans(monday, monday.addDays(6)));
        QCOMPARE(plans.size(), 12);
        // Sunday is the last day asked for, so finding it here also shows that the end of the
        // range is included.
        QCOMPARE(plans.first().date().date(), monday.addDays(6)); // newest day first
        // A plan for a day is stored as that calendar day and read back as its local midnight.
        MealPlan::Fields f;
        f.groupId = demo::kSato;
        // A date years ahead keeps the seed's plans out of the way: the week of 3 to 9 March 2031
        // holds only this plan, and is empty again after the delete.
        f.date = Timestamp::local(2031, 3, 7);
        f.slot = MealSlot::lunch;
        f.memo = QStringLiteral("Picnic");
        const MealPlan stored = awaitTask(data().createMealPlan(MealPlan(f)));
        // No id was set in the fields, so it must come back with the stored plan. The select and
        // the delete below depend on it.
        QVERIFY(!stored.id().isEmpty());
        QCOMPARE(_fx->sql(QStringLiteral("select date from public.meal_plans where id = '%1'").arg(stored.id())).trimmed(),
                 QStringLiteral("2031-03-07"));
        const auto week = awaitTask(data().fetchMealPlans(QDate(2031, 3, 3), QDate(2031, 3, 9)));
        QCOMPARE(week.size(), 1);
        // Midnight is taken in the household's time zone, so the check doesn't depend on the zone
        // of the machine.
        QCOMPARE(week.first().date().toDateTime(), HouseholdZone::at(QDate(2031, 3, 7), QTime(0, 0)));
        awaitTask(data().deleteMealPlan(stored.id()));
        QVERIFY(awaitTask(data().fetchMealPlans(QDate(2031, 3, 3), QDate(2031, 3, 9))).isEmpty());
    }

    void primaryPicturesOfManyRecipes() {
        const auto urls = awaitTask(data().fetchPrimaryImagesForRecipes({kTeriyaki, kGreenCurry}));
        // The other household's recipe is missing from the map altogether; it has no entry with an
        // empty address.
        QCOMPARE(urls.keys(), QList<QString>{kTeriyaki});
        QVERIFY(urls.value(kTeriyaki).startsWith(QStringLiteral("http")));
        QVERIFY(awaitTask(data().fetchPrimaryImagesForRecipes({})).isEmpty());

        // A grid paged out to 250 recipes: more ids than one query string takes. Each recipe has a
        // picture of its own (rows over a demo file), and every one comes back.
        _fx->sql(QStringLiteral(
            "insert into public.recipes (id, group_id, title) select format('78940000-0000-4000-8000-%s', "
            "lpad(n::text, 12, '0'))::uuid, '%1', 'Paged ' || n from generate_series(1, 250) n;"
            "insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, "
            "storage_provider, storage_bucket, r2_object_key, mime_type) select format('78950000-0000-4000-8000-%s', "
            "lpad(n::text, 12, '0'))::uuid, i.group_id, i.file_path, i.size, i.type, i.uploaded_at, "
            "i.uploaded_by_user_id, i.storage_provider, i.storage_bucket, i.r2_object_key, i.mime_type from "
            "generate_series(1, 250) n cross join (select * from public.app_images where id::text like '78600000-%' "
            "order by id limit 1) i;"
            "insert into public.recipe_images (id, recipe_id, image_id, sort_order) select gen_random_uuid(), "
            "format('78940000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, "
            "format('78950000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, 0 from generate_series(1, 250) n;")
                     .arg(demo::kSato));
        // With the 250 paged recipes this makes 251 ids, and the map must end up with as many
        // entries.
        QStringList ids{kTeriyaki};
        // Pads the number to 12 digits as lpad does in the SQL above: 7 becomes 000000000007.
        for (int n = 1; n <= 250; ++n) ids.append(QStringLiteral("78940000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        const auto many = awaitTask(data().fetchPrimaryImagesForRecipes(ids));
        // Cleared before the comparisons, because a failed QCOMPARE leaves the function at once
        // and the 250 recipes would disturb later tests.
        _fx->sql(QStringLiteral("delete from public.recipes where id::text like '78940000-%';"
                                "delete from public.app_images where id::text like '78950000-%';"));
        QCOMPARE(many.size(), ids.size());
        // Only the paths are compared, so a query part that differs between the two fetches does
        // no harm.
        QCOMPARE(QUrl(many.value(kTeriyaki)).path(), QUrl(urls.value(kTeriyaki)).path());
    }

    // A recipe with 3 steps, 5 ingredients and pictures is created, then edited (a step removed,
    // one added, the main picture replaced by one Qt cannot decode, which still uploads).
    void recipeIsCreatedAndEdited() {
        RecipeSave save(_fx->dataSource());
        Recipe::Fields f;
        f.groupId = demo::kSato;
        f.title = QStringLiteral("Test omelette");
        f.servings = 2;
        f.createdById = demo::kAliceInSato;
        RecipeDraft draft;
        draft.recipe = Recipe(f);
        // The five cover the kinds of amount: a quantity with a unit, free text only (Salt) and
        // nothing at all (Chives).
        draft.ingredients = {ingredient(QStringLiteral("Eggs"), 3, QStringLiteral("個")),
                             ingredient(QStringLiteral("Milk"), 50, QStringLiteral("ml")),
                             ingredient(QStringLiteral("Salt"), std::nullopt, std::nullopt, QStringLiteral("適量")),
                             ingredient(QStringLiteral("Butter"), 10, QStringLiteral("g")),
                             ingredient(QStringLiteral("Chives"), std::nullopt, std::nullopt)};
        draft.steps = {step(QStringLiteral("Beat the eggs")),
                       step(QStringLiteral("Melt the butter"),
                            MealBackendFixture::writePicture(_files, QStringLiteral("butter.png"), Qt::yellow)),
                       step(QStringLiteral("Fold and serve"))};
        draft.mainPicture = RecipeDraft::MainPicture::replace;
        draft.mainPictureFile = MealBackendFixture::writePicture(_files, QStringLiteral("omelette.png"), Qt::red);
        const Recipe stored = awaitTask(save.run(draft));
        // The save object knows the id of the recipe it wrote, which is what lets a retry continue
        // with the same one.
        QCOMPARE(stored.id(), save.recipeId());
        QCOMPARE(stepTexts(stored.id()),
                 (QStringList{"1 Beat the eggs", "2 Melt the butter", "3 Fold and serve"}));
        const auto ingredients = awaitTask(data().fetchIngredients(stored.id()));
        QCOMPARE(ingredients.size(), 5);
        // Free text has no number to scale and stays as it is. The eggs go from 2 servings to 4,
        // so 3 becomes 6 and keeps its unit.
        QCOMPARE(ingredients.at(2).getScaledAmount(2, 4), QStringLiteral("適量"));
        QCOMPARE(ingredients.at(0).getScaledAmount(2, 4), QStringLiteral("6個"));
        const auto steps = awaitTask(data().fetchSteps(stored.id()));
        // The step's stored value is not used as an address directly: getImageUrl has to turn it
        // into one, and must find the picture.
        QVERIFY(steps.at(1).imageUrl().has_value());
        QVERIFY(awaitTask(data().getImageUrl(*steps.at(1).imageUrl())).has_value());
        // Only the main picture belongs to the recipe itself; the picture of step 2 is not counted
        // here.
        QCOMPARE(awaitTask(data().fetchImageUrlsForRecipe(stored.id())).size(), 1);

        // Edit: the first step removed, one added at the end, the picture replaced.
        RecipeDraft edit = draft;
        // The copy keeps the stored id, so the save changes this recipe and doesn't add another.
        edit.recipe = stored.copyWith([](Recipe::Fields &r) { r.title = QStringLiteral("Test omelette 2"); });
        // Kept steps go back in with their stored ids. No file beside them means there is nothing
        // new to upload, and the picture they have must stay, as the checks below show. Their
        // numbers move up: the old step 2 becomes step 1.
        edit.steps = {RecipeDraft::Step{steps.at(1), std::nullopt}, RecipeDraft::Step{steps.at(2), std::nullopt},
                      step(QStringLiteral("Garnish"))};
        edit.ingredients = ingredients;
        // The draft was copied with its main picture already set to replace, so only the file has
        // to change.
        edit.mainPictureFile =
            MealBackendFixture::writePicture(_files, QStringLiteral("photo.heic"), Qt::black, false);
        RecipeSave editSave(_fx->dataSource());
        awaitTask(editSave.run(edit));
        QCOMPARE(stepTexts(stored.id()), (QStringList{"1 Melt the butter", "2 Fold and serve", "3 Garnish"}));
        // The kept step kept its id and picture.
        QCOMPARE(awaitTask(data().fetchSteps(stored.id())).first().id(), steps.at(1).id());
        QCOMPARE(awaitTask(data().fetchSteps(stored.id())).first().imageUrl(), steps.at(1).imageUrl());
        const auto images = awaitTask(data().fetchImages(stored.id()));
        // Still one picture: the new one took the place of the old and was not added next to it.
        QCOMPARE(images.size(), 1);
        // The file is a 12 byte header and 500 filler bytes, 512 in all. Converting or shrinking
        // it would have changed the size or the type.
        QCOMPARE(_fx->sql(QStringLiteral("select mime_type || ' ' || size from public.app_images where id = '%1'")
                              .arg(images.first().imageId()))
                     .trimmed(),
                 QStringLiteral("image/heif 512")); // the bytes went as they are
        QCOMPARE(liveRecipesTitled(QStringLiteral("Test omelette 2")), 1);
    }

    // A failure in the middle of a new recipe's save: nothing half made shows in the library, the
    // form's lists are what a retry sends, and the retry finishes the same recipe.
    void failedSaveLeavesAConsistentRecipe_data() {
        QTest::addColumn<QString>("failingPath");
        QTest::addColumn<QString>("method");
        QTest::newRow("contents") << contentsWrite() << "POST";
        QTest::newRow("picture link") << "/rest/v1/recipe_images" << "POST";
    }
    void failedSaveLeavesAConsistentRecipe() {
        QFETCH(QString, failingPath);
        QFETCH(QString, method);
        // The row's name is part of the title, as in "Retry stew contents", so the two rows don't
        // count each other's recipes.
        const QString title = QStringLiteral("Retry stew ") + QTest::currentDataTag();
        RecipeSave save(_fx->dataSource());
        Recipe::Fields f;
        f.groupId = demo::kSato;
        f.title = title;
        RecipeDraft draft;
        draft.recipe = Recipe(f);
        draft.ingredients = {ingredient(QStringLiteral("Beef"), 500, QStringLiteral("g")),
                             ingredient(QStringLiteral("Wine"), 200, QStringLiteral("ml"))};
        draft.steps = {step(QStringLiteral("Brown")), step(QStringLiteral("Simmer"))};
        draft.mainPicture = RecipeDraft::MainPicture::replace;
        draft.mainPictureFile = MealBackendFixture::writePicture(_files, QStringLiteral("stew.png"), Qt::darkRed);

        // The fault has to be in place before the save starts. It fails a single matching request,
        // so the second run below gets through without clearing it.
        _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                     QJsonObject{{"path", failingPath}, {"status", 500}, {"method", method}});
        // The failure is caught and noted, because the point of the test is the state it leaves
        // behind and the retry that follows.
        bool failed = false;
        try {
            awaitTask(save.run(draft));
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(liveRecipesTitled(title), 0);
        RecipeQuery query;
        query.searchQuery = title;
        QCOMPARE(awaitTask(data().fetchRecipesCount(query)), 0);

        // The same save object and the same draft are used again. A new RecipeSave would not know
        // the id of the first try.
        awaitTask(save.run(draft));
        // Checks which of the two ways the contents were written, the server function or the
        // separate table requests, against what this backend is expected to offer.
        QCOMPARE(OptionalRpc::of(_fx->client.get()).lastPath(QStringLiteral("replace_recipe_contents")),
                 expectedOptionalPath());
        QCOMPARE(liveRecipesTitled(title), 1);
        // Unlike liveRecipesTitled, this counts deleted rows too, so a first try that was
        // abandoned and replaced by a second recipe would show up as 2.
        QCOMPARE(_fx->sql(QStringLiteral("select count(*) from public.recipes where title = '%1'").arg(title)).trimmed(),
                 QStringLiteral("1"));
        QCOMPARE(stepTexts(save.recipeId()), (QStringList{"1 Brown", "2 Simmer"}));
        QCOMPARE(awaitTask(data().fetchIngredients(save.recipeId())).size(), 2);
        // One picture after two runs: the retry must not link the main picture a second time.
        QCOMPARE(awaitTask(data().fetchImages(save.recipeId())).size(), 1);
    }

    // An edit whose contents fail keeps the stored lists whole.
    void failedEditKeepsTheOldLists() {
        const auto before = stepTexts(kTeriyaki);
        RecipeDraft draft;
        draft.recipe = *awaitTask(data().fetchRecipeById(kTeriyaki));
        // The draft has one step and no ingredients, so if any part of the new contents were
        // stored, the steps or the five ingredients checked below would differ.
        draft.steps = {step(QStringLiteral("Only step"))};
        _fx->control("POST", QStringLiteral("/test/v1/faults/fail-once"),
                     QJsonObject{{"path", contentsWrite()}, {"status", 500}, {"method", "POST"}});
        RecipeSave save(_fx->dataSource());
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(save.run(draft)));
        QCOMPARE(stepTexts(kTeriyaki), before);
        QCOMPARE(awaitTask(data().fetchIngredients(kTeriyaki)).size(), 5);
        // A failed edit must leave the recipe visible, whereas a new recipe whose save fails has
        // to stay hidden.
        QVERIFY(awaitTask(data().fetchRecipeById(kTeriyaki)).has_value());
    }
};

QTEST_MAIN(MealDataSourceTest)
#include "meal_data_source_test.moc"
