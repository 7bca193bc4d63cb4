#pragma once

#include "model/core/meal/meal_plan_with_recipe.h"
#include "model/core/meal/recipe.h"
#include "model/core/meal/recipe_label.h"
#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

// How the library is ordered; each has one column of `recipes`.
enum class RecipeSortType { updatedAt, title, cookingTime, lastUsedAt };
enum class RecipeLibraryTab { all, favorites, recentlyUsed };
enum class RecipeViewMode { grid, list };

QString sortColumnOf(RecipeSortType type);
// Monday of the week that holds `day`.
QDate weekStartOf(QDate day);

// The holders below live as long as the container: the shown week, the library's filters, sort,
// tab and view survive leaving the page.

// The Monday of the shown week. A calendar date, so that moving by weeks never drifts by an hour
// across a daylight-saving change.
extern const StateProvider<QDate> mealPlanWeekStartProvider;
extern const StateProvider<QString> recipeSearchQueryProvider;
extern const StateProvider<std::optional<QString>> selectedRoleIdProvider;
extern const StateProvider<std::optional<QString>> selectedCuisineIdProvider;
extern const StateProvider<RecipeSortType> recipeSortTypeProvider;
extern const StateProvider<bool> recipeSortAscendingProvider;
extern const StateProvider<QString> recipeSortByProvider;
extern const StateProvider<bool> showFavoritesOnlyProvider;
extern const StateProvider<RecipeLibraryTab> recipeLibraryTabProvider;
extern const StateProvider<RecipeViewMode> recipeViewModeProvider;

// The shown week's plans (Monday to Sunday), each with its recipe when it is still in the library.
extern const FutureProvider<QList<MealPlanWithRecipe>> weekMealPlansProvider;
// Recipe id → main picture URL of the recipes planned in the shown week.
extern const FutureProvider<QHash<QString, QString>> mealPlanRecipeImagesProvider;
// Up to 100 recipes with a last use, newest use first.
extern const FutureProvider<QList<Recipe>> recentlyUsedRecipesProvider;
// Up to 100 favourites, latest change first.
extern const FutureProvider<QList<Recipe>> favoriteRecipesProvider;
// Up to 1000 recipes by the library's search, labels and direction (the select dialog's list).
extern const FutureProvider<QList<Recipe>> recipesProvider;
// The size of the current tab's filtered list.
extern const FutureProvider<int> tabRecipesCountProvider;
extern const FutureProvider<QList<RecipeCuisine>> recipeCuisinesProvider;
extern const FutureProvider<QList<RecipeRole>> recipeRolesProvider;

// The current tab's list, its first `limit` rows.
extern const FutureProviderFamily<QList<Recipe>, int> tabRecipesProvider;
// Recipe id → main picture URL for these recipes (an empty list asks nothing).
extern const FutureProviderFamily<QHash<QString, QString>, QStringList> recipeListImagesProvider;
extern const FutureProviderFamily<QStringList, QString> recipeDetailImagesProvider;
extern const FutureProviderFamily<QList<RecipeStep>, QString> recipeStepsProvider;
extern const FutureProviderFamily<QList<RecipeIngredient>, QString> recipeIngredientsProvider;
extern const FutureProviderFamily<std::optional<Recipe>, QString> recipeByIdProvider;

} // namespace kivelo
