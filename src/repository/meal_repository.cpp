/*
 * Connects the meal calls to the shared data source. Each function moves its larger arguments on
 * and returns the source's task without awaiting it, so failures inside the task reach the
 * caller's own await. Recipes, their steps, ingredients and images are separate calls, and nothing
 * here joins them or runs one after another.
 */
#include "repository/meal_repository.h"

namespace kivelo {

MealRepository::MealRepository(std::shared_ptr<MealDataSource> dataSource) : _dataSource(std::move(dataSource)) {}

QCoro::Task<MealPlan> MealRepository::createMealPlan(MealPlan plan) { return _dataSource->createMealPlan(std::move(plan)); }

// Both dates go on unchanged, with no check that `first` is not after `last`.
QCoro::Task<QList<MealPlan>> MealRepository::fetchMealPlans(QDate first, QDate last) { return _dataSource->fetchMealPlans(first, last); }

QCoro::Task<void> MealRepository::deleteMealPlan(QString id) { return _dataSource->deleteMealPlan(std::move(id)); }

// No offset is among the arguments, so any position in the list has to come from the query.
QCoro::Task<QList<Recipe>> MealRepository::fetchRecipesPaginated(bool ascending, int limit, QString sortColumn, RecipeQuery query) { return _dataSource->fetchRecipesPaginated(ascending, limit, std::move(sortColumn), std::move(query)); }

QCoro::Task<int> MealRepository::fetchRecipesCount(RecipeQuery query) { return _dataSource->fetchRecipesCount(std::move(query)); }

// The result is optional, so callers must test it before use.
QCoro::Task<std::optional<Recipe>> MealRepository::fetchRecipeById(QString id) { return _dataSource->fetchRecipeById(std::move(id)); }

// Makes no call to createStep or createIngredient; a caller that uses those has to order them
// itself.
QCoro::Task<Recipe> MealRepository::createRecipe(Recipe recipe) { return _dataSource->createRecipe(std::move(recipe)); }

QCoro::Task<void> MealRepository::updateRecipe(Recipe recipe) { return _dataSource->updateRecipe(std::move(recipe)); }

QCoro::Task<void> MealRepository::deleteRecipe(QString id) { return _dataSource->deleteRecipe(std::move(id)); }

// Despite the name, nothing is flipped here: the caller gives the state it wants, so repeating the
// call passes the same value again.
QCoro::Task<void> MealRepository::toggleFavorite(QString id, bool isFavorite) { return _dataSource->toggleFavorite(std::move(id), isFavorite); }

QCoro::Task<void> MealRepository::updateLastUsedAt(QString id) { return _dataSource->updateLastUsedAt(std::move(id)); }

QCoro::Task<QList<RecipeCuisine>> MealRepository::fetchCuisines() { return _dataSource->fetchCuisines(); }

QCoro::Task<QList<RecipeRole>> MealRepository::fetchRoles() { return _dataSource->fetchRoles(); }

QCoro::Task<QList<RecipeStep>> MealRepository::fetchSteps(QString recipeId) { return _dataSource->fetchSteps(std::move(recipeId)); }

QCoro::Task<QList<RecipeIngredient>> MealRepository::fetchIngredients(QString recipeId) { return _dataSource->fetchIngredients(std::move(recipeId)); }

QCoro::Task<QStringList> MealRepository::fetchImageUrlsForRecipe(QString recipeId) { return _dataSource->fetchImageUrlsForRecipe(std::move(recipeId)); }

// Takes the whole list in one call and answers with a hash. Look ids up with a fallback, since
// nothing here makes sure that each one has an entry.
QCoro::Task<QHash<QString, QString>> MealRepository::fetchPrimaryImagesForRecipes(QStringList recipeIds) { return _dataSource->fetchPrimaryImagesForRecipes(std::move(recipeIds)); }

// Returns a RecipeStep of its own; use that result rather than the argument, which has been moved
// away.
QCoro::Task<RecipeStep> MealRepository::createStep(RecipeStep step) { return _dataSource->createStep(std::move(step)); }

QCoro::Task<RecipeIngredient> MealRepository::createIngredient(RecipeIngredient ingredient) { return _dataSource->createIngredient(std::move(ingredient)); }

} // namespace kivelo
