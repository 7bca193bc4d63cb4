/*
 * Declares the meal calls over one shared data source and the provider that makes the repository
 * available. The repository keeps no recipes or plans of its own, so two calls in a row ask the
 * source twice.
 */
#pragma once

#include "data/meal_data_source.h"
#include "reactive/provider.h"

#include <memory>

namespace kivelo {

// A thin layer over MealDataSource that the meal state uses: every call is forwarded unchanged.
class MealRepository {
public:
    // The pointer must not be null; the calls do not check it.
    explicit MealRepository(std::shared_ptr<MealDataSource> dataSource);

    QCoro::Task<MealPlan> createMealPlan(MealPlan plan);
    QCoro::Task<QList<MealPlan>> fetchMealPlans(QDate first, QDate last);
    QCoro::Task<void> deleteMealPlan(QString id);
    // The default is a default-constructed query. For a total that belongs to a filtered list,
    // pass fetchRecipesCount the same query, because the two calls share no state.
    QCoro::Task<QList<Recipe>> fetchRecipesPaginated(bool ascending, int limit, QString sortColumn, RecipeQuery query = {});
    QCoro::Task<int> fetchRecipesCount(RecipeQuery query = {});
    QCoro::Task<std::optional<Recipe>> fetchRecipeById(QString id);
    QCoro::Task<Recipe> createRecipe(Recipe recipe);
    QCoro::Task<void> updateRecipe(Recipe recipe);
    QCoro::Task<void> deleteRecipe(QString id);
    QCoro::Task<void> toggleFavorite(QString id, bool isFavorite);
    QCoro::Task<void> updateLastUsedAt(QString id);
    QCoro::Task<QList<RecipeCuisine>> fetchCuisines();
    QCoro::Task<QList<RecipeRole>> fetchRoles();
    QCoro::Task<QList<RecipeStep>> fetchSteps(QString recipeId);
    QCoro::Task<QList<RecipeIngredient>> fetchIngredients(QString recipeId);
    QCoro::Task<QStringList> fetchImageUrlsForRecipe(QString recipeId);
    QCoro::Task<QHash<QString, QString>> fetchPrimaryImagesForRecipes(QStringList recipeIds);
    QCoro::Task<RecipeStep> createStep(RecipeStep step);
    QCoro::Task<RecipeIngredient> createIngredient(RecipeIngredient ingredient);

    // A reference to the member, valid only while the repository lives; copy the pointer to hold
    // it longer.
    const std::shared_ptr<MealDataSource> &dataSource() const { return _dataSource; }

private:
    std::shared_ptr<MealDataSource> _dataSource;
};

// A rebuild makes a new repository at a new address, so listeners are told of a change even when
// the data source is the same.
inline const Provider<std::shared_ptr<MealRepository>> mealRepositoryProvider{
    [](Ref &ref) { return std::make_shared<MealRepository>(ref.watch(mealDataSourceProvider)); },
    {.keepAlive = true, .name = QStringLiteral("mealRepositoryProvider")}};

} // namespace kivelo
