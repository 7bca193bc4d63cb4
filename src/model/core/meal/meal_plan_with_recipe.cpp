/*
 * Pairs a meal plan with its recipe, if there is one, and derives copying, text, equality and hash
 * from those two parts.
 */
#include "model/core/meal/meal_plan_with_recipe.h"

#include <QHashFunctions>

namespace kivelo {

MealPlanWithRecipe::MealPlanWithRecipe(MealPlan mealPlan, std::optional<Recipe> recipe)
    : _mealPlan(std::move(mealPlan)), _recipe(std::move(recipe)) {}

// Leaving recipe out keeps the present one; an engaged outer optional holding none removes it.
// Both arguments are by value, so moving from them leaves the caller's objects alone.
MealPlanWithRecipe MealPlanWithRecipe::copyWith(std::optional<MealPlan> mealPlan,
                                                std::optional<std::optional<Recipe>> recipe) const {
    return MealPlanWithRecipe(mealPlan ? std::move(*mealPlan) : _mealPlan, recipe ? std::move(*recipe) : _recipe);
}

QString MealPlanWithRecipe::toString() const {
    return QStringLiteral("MealPlanWithRecipe(mealPlan: %1, recipe: %2)")
        .arg(_mealPlan.toString(), _recipe ? _recipe->toString() : QStringLiteral("null"));
}

bool MealPlanWithRecipe::operator==(const MealPlanWithRecipe &other) const {
    // Two missing recipes count as equal; a missing and a present one do not.
    return _mealPlan == other._mealPlan && _recipe == other._recipe;
}

size_t qHash(const MealPlanWithRecipe &value, size_t seed) {
    // The plan's hash becomes the seed for the recipe step, so both parts shape the result.
    seed = qHashMulti(seed, QStringLiteral("MealPlanWithRecipe"), value.mealPlan());
    return value.recipe() ? qHash(*value.recipe(), seed) : qHashMulti(seed, 0);
}

} // namespace kivelo
