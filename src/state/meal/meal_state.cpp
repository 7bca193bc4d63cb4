/*
 * Answers the meal pages' reads: the shown week with its recipes and pictures, the recipe
 * library's lists and counts, and the parts of a single recipe. State holders keep the week,
 * search, labels, sort and tab; the loaders watch those they need and turn them into one
 * repository query. The week's pictures build on the loaded week instead of asking for the plans
 * again. The tab's list and its count share one filter builder, so that both speak of the same
 * recipes.
 */
#include "state/meal/meal_state.h"

#include "repository/meal_repository.h"
#include "foundation/core/app_clock.h"

#include <QSet>

namespace kivelo {

// There is no default case, so a compiler can warn when a new sort type is left without a column.
QString sortColumnOf(RecipeSortType type) {
    switch (type) {
    case RecipeSortType::updatedAt: return QStringLiteral("updated_at");
    case RecipeSortType::title: return QStringLiteral("title");
    case RecipeSortType::cookingTime: return QStringLiteral("cooking_time_minutes");
    case RecipeSortType::lastUsedAt: return QStringLiteral("last_used_at");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it then
    // sorts as updatedAt does.
    return QStringLiteral("updated_at");
}

// Qt numbers the days from 1 for Monday to 7 for Sunday. A Wednesday (3) moves by 1 - 3 = -2 days
// and a Sunday by -6, so Sunday closes its week; a Monday stays where it is. An invalid date gives
// an invalid date back.
QDate weekStartOf(QDate day) { return day.addDays(1 - day.dayOfWeek()); }

namespace {

// An empty search box means no search filter at all, not a search for empty text. Text of blanks
// alone is not empty and passes through unchanged.
std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The library's filters as the holders say, for `tab`.
RecipeQuery libraryQuery(Ref &ref, RecipeLibraryTab tab) {
    RecipeQuery query;
    query.searchQuery = nonEmpty(ref.watch(recipeSearchQueryProvider));
    // These holders are already optional, so no choice passes straight through as no filter.
    query.roleId = ref.watch(selectedRoleIdProvider);
    query.cuisineId = ref.watch(selectedCuisineIdProvider);
    // At most one of the two flags is set; the tab `all` leaves both false.
    query.isFavorite = tab == RecipeLibraryTab::favorites;
    query.recentlyUsedOnly = tab == RecipeLibraryTab::recentlyUsed;
    return query;
}

// Gives each planned recipe once, in the order of its first plan; plans without a recipe are
// skipped. Plans for A, a memo, B and A again give [A, B]. The set only answers whether an id was
// seen, while the list keeps the order.
QStringList plannedRecipeIds(const QList<MealPlan> &plans) {
    QStringList ids;
    QSet<QString> seen;
    for (const MealPlan &plan : plans) {
        if (plan.recipeId() && !seen.contains(*plan.recipeId())) {
            seen.insert(*plan.recipeId());
            ids.append(*plan.recipeId());
        }
    }
    return ids;
}

// Works in three passes: the plans, then each distinct recipe, then the pairing. A recipe planned
// on three days is fetched once and shared by its three entries.
QCoro::Task<QList<MealPlanWithRecipe>> loadWeek(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    // Six days on from a Monday is the Sunday of the same week: a start on the 3rd asks for the
    // 3rd to the 9th. The start is read once, so one answer never mixes two weeks.
    const QDate start = ref.watch(mealPlanWeekStartProvider);
    const QList<MealPlan> plans = co_await repository->fetchMealPlans(start, start.addDays(6));
    QHash<QString, Recipe> recipes;
    for (const QString &id : plannedRecipeIds(plans)) {
        // A recipe that is not found is just left out of the hash; a fetch that throws ends the
        // whole load.
        if (auto recipe = co_await repository->fetchRecipeById(id)) recipes.insert(id, *recipe);
    }
    QList<MealPlanWithRecipe> out;
    out.reserve(plans.size());
    for (const MealPlan &plan : plans) {
        // Stays empty for a plan without a recipe and for one whose recipe was not found. The plan
        // is still listed, so the result has one entry for each plan, in the fetched order.
        std::optional<Recipe> recipe;
        if (plan.recipeId()) {
            const auto it = recipes.constFind(*plan.recipeId());
            if (it != recipes.cend()) recipe = it.value();
        }
        out.append(MealPlanWithRecipe(plan, recipe));
    }
    co_return out;
}

QCoro::Task<QHash<QString, QString>> loadWeekImages(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    const QList<MealPlanWithRecipe> week = co_await ref.future(weekMealPlansProvider);
    QList<MealPlan> plans;
    for (const auto &entry : week) plans.append(entry.mealPlan());
    // Taken from the plans, not from the recipes found, so an id whose recipe is missing is asked
    // for too.
    const QStringList ids = plannedRecipeIds(plans);
    // A week without planned recipes needs no picture query.
    if (ids.isEmpty()) co_return QHash<QString, QString>{};
    co_return co_await repository->fetchPrimaryImagesForRecipes(ids);
}

// Takes none of the library's filters or its sort, so searching there does not narrow this list.
// The arguments are direction (false is descending), row limit, column and filters.
QCoro::Task<QList<Recipe>> loadRecentlyUsed(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    RecipeQuery query;
    query.recentlyUsedOnly = true;
    co_return co_await repository->fetchRecipesPaginated(false, 100, QStringLiteral("last_used_at"), query);
}

QCoro::Task<QList<Recipe>> loadFavorites(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    RecipeQuery query;
    query.isFavorite = true;
    co_return co_await repository->fetchRecipesPaginated(false, 100, QStringLiteral("updated_at"), query);
}

// The filters are built for the tab `all`, so the open tab does not narrow this list; the
// favourites switch then sets isFavorite in its place. The column comes from recipeSortByProvider,
// not from the sort type that orders the tabs.
QCoro::Task<QList<Recipe>> loadRecipes(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    RecipeQuery query = libraryQuery(ref, RecipeLibraryTab::all);
    query.isFavorite = ref.watch(showFavoritesOnlyProvider);
    const bool ascending = ref.watch(recipeSortAscendingProvider);
    const QString column = ref.watch(recipeSortByProvider);
    co_return co_await repository->fetchRecipesPaginated(ascending, 1000, column, query);
}

QCoro::Task<QList<Recipe>> loadTabRecipes(Ref ref, int limit) {
    auto repository = ref.watch(mealRepositoryProvider);
    const RecipeLibraryTab tab = ref.watch(recipeLibraryTabProvider);
    const RecipeQuery query = libraryQuery(ref, tab);
    const RecipeSortType sort = ref.watch(recipeSortTypeProvider);
    const bool ascending = ref.watch(recipeSortAscendingProvider);
    if (tab == RecipeLibraryTab::recentlyUsed) {
        // Newest use first whatever the sort says.
        co_return co_await repository->fetchRecipesPaginated(false, limit, QStringLiteral("last_used_at"), query);
    }
    co_return co_await repository->fetchRecipesPaginated(ascending, limit, sortColumnOf(sort), query);
}

// Must build its query just as loadTabRecipes does, or the count would no longer match the list.
// It takes no limit: with 250 matches and a limit of 50, the list holds 50 and the count says 250.
QCoro::Task<int> loadTabCount(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    const RecipeQuery query = libraryQuery(ref, ref.watch(recipeLibraryTabProvider));
    co_return co_await repository->fetchRecipesCount(query);
}

QCoro::Task<QList<RecipeCuisine>> loadCuisines(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    co_return co_await repository->fetchCuisines();
}

QCoro::Task<QList<RecipeRole>> loadRoles(Ref ref) {
    auto repository = ref.watch(mealRepositoryProvider);
    co_return co_await repository->fetchRoles();
}

// The ids are taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle once it suspends.
QCoro::Task<QHash<QString, QString>> loadListImages(Ref ref, QStringList ids) {
    auto repository = ref.watch(mealRepositoryProvider);
    if (ids.isEmpty()) co_return QHash<QString, QString>{};
    co_return co_await repository->fetchPrimaryImagesForRecipes(ids);
}

QCoro::Task<QStringList> loadDetailImages(Ref ref, QString id) {
    auto repository = ref.watch(mealRepositoryProvider);
    co_return co_await repository->fetchImageUrlsForRecipe(id);
}

QCoro::Task<QList<RecipeStep>> loadSteps(Ref ref, QString id) {
    auto repository = ref.watch(mealRepositoryProvider);
    co_return co_await repository->fetchSteps(id);
}

QCoro::Task<QList<RecipeIngredient>> loadIngredients(Ref ref, QString id) {
    auto repository = ref.watch(mealRepositoryProvider);
    co_return co_await repository->fetchIngredients(id);
}

// An empty answer means that no such recipe was found, which readers can tell apart from a failed
// fetch.
QCoro::Task<std::optional<Recipe>> loadRecipe(Ref ref, QString id) {
    auto repository = ref.watch(mealRepositoryProvider);
    co_return co_await repository->fetchRecipeById(id);
}

} // namespace

// The label must be a string literal, as QStringLiteral requires. Both macros are undefined after
// the holders.
#define KIVELO_KEPT(label) {.keepAlive = true, .name = QStringLiteral(label)}
// The page's own choices last as long as the client: another household or account keeps them.
// The role and cuisine chosen name labels of one household and go with it.
#define KIVELO_LASTING(label) {.keepAlive = true, .appWide = true, .name = QStringLiteral(label)}

// Worked out when first read, not at start-up: the week is that of the day the page opens on.
const StateProvider<QDate> mealPlanWeekStartProvider{[](Ref &) { return weekStartOf(AppClock::today()); },
                                                     KIVELO_LASTING("mealPlanWeekStartProvider")};
// Starts empty, which nonEmpty turns into no search.
const StateProvider<QString> recipeSearchQueryProvider{QString(), KIVELO_LASTING("recipeSearchQueryProvider")};
const StateProvider<std::optional<QString>> selectedRoleIdProvider{std::optional<QString>(),
                                                                   KIVELO_KEPT("selectedRoleIdProvider")};
const StateProvider<std::optional<QString>> selectedCuisineIdProvider{std::optional<QString>(),
                                                                      KIVELO_KEPT("selectedCuisineIdProvider")};
const StateProvider<RecipeSortType> recipeSortTypeProvider{RecipeSortType::updatedAt,
                                                           KIVELO_LASTING("recipeSortTypeProvider")};
const StateProvider<bool> recipeSortAscendingProvider{false, KIVELO_LASTING("recipeSortAscendingProvider")};
// Holds a column name as it goes into the query, without passing through sortColumnOf; any value
// set here must be a real column.
const StateProvider<QString> recipeSortByProvider{QStringLiteral("updated_at"), KIVELO_LASTING("recipeSortByProvider")};
const StateProvider<bool> showFavoritesOnlyProvider{false, KIVELO_LASTING("showFavoritesOnlyProvider")};
const StateProvider<RecipeLibraryTab> recipeLibraryTabProvider{RecipeLibraryTab::all,
                                                               KIVELO_LASTING("recipeLibraryTabProvider")};
// No loader here watches this, so switching between grid and list fetches nothing.
const StateProvider<RecipeViewMode> recipeViewModeProvider{RecipeViewMode::grid, KIVELO_LASTING("recipeViewModeProvider")};

#undef KIVELO_KEPT
#undef KIVELO_LASTING

const FutureProvider<QList<MealPlanWithRecipe>> weekMealPlansProvider{
    &loadWeek, {.name = QStringLiteral("weekMealPlansProvider")}};
const FutureProvider<QHash<QString, QString>> mealPlanRecipeImagesProvider{
    &loadWeekImages, {.name = QStringLiteral("mealPlanRecipeImagesProvider")}};
const FutureProvider<QList<Recipe>> recentlyUsedRecipesProvider{
    &loadRecentlyUsed, {.name = QStringLiteral("recentlyUsedRecipesProvider")}};
const FutureProvider<QList<Recipe>> favoriteRecipesProvider{&loadFavorites,
                                                            {.name = QStringLiteral("favoriteRecipesProvider")}};
const FutureProvider<QList<Recipe>> recipesProvider{&loadRecipes, {.name = QStringLiteral("recipesProvider")}};
const FutureProvider<int> tabRecipesCountProvider{&loadTabCount, {.name = QStringLiteral("tabRecipesCountProvider")}};
const FutureProvider<QList<RecipeCuisine>> recipeCuisinesProvider{&loadCuisines,
                                                                  {.name = QStringLiteral("recipeCuisinesProvider")}};
const FutureProvider<QList<RecipeRole>> recipeRolesProvider{&loadRoles, {.name = QStringLiteral("recipeRolesProvider")}};

// Each family hands its argument to the loader after the Ref. A single value can thus be named, as
// in recipeStepsProvider(id), and reloaded for one recipe alone.
const FutureProviderFamily<QList<Recipe>, int> tabRecipesProvider{&loadTabRecipes,
                                                                  {.name = QStringLiteral("tabRecipesProvider")}};
const FutureProviderFamily<QHash<QString, QString>, QStringList> recipeListImagesProvider{
    &loadListImages, {.name = QStringLiteral("recipeListImagesProvider")}};
const FutureProviderFamily<QStringList, QString> recipeDetailImagesProvider{
    &loadDetailImages, {.name = QStringLiteral("recipeDetailImagesProvider")}};
const FutureProviderFamily<QList<RecipeStep>, QString> recipeStepsProvider{
    &loadSteps, {.name = QStringLiteral("recipeStepsProvider")}};
const FutureProviderFamily<QList<RecipeIngredient>, QString> recipeIngredientsProvider{
    &loadIngredients, {.name = QStringLiteral("recipeIngredientsProvider")}};
const FutureProviderFamily<std::optional<Recipe>, QString> recipeByIdProvider{
    &loadRecipe, {.name = QStringLiteral("recipeByIdProvider")}};

} // namespace kivelo
