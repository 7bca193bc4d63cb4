#pragma once

#include "model/core/meal/meal_plan.h"
#include "model/core/meal/recipe.h"

#include <QString>

#include <optional>

namespace kivelo {

// A planned meal with its recipe, when it has one that is still in the library.
class MealPlanWithRecipe {
public:
    MealPlanWithRecipe(MealPlan mealPlan, std::optional<Recipe> recipe);

    const MealPlan &mealPlan() const { return _mealPlan; }
    const std::optional<Recipe> &recipe() const { return _recipe; }
    const QString &id() const { return _mealPlan.id(); }

    // A copy with the given fields replaced; `recipe` set to an empty optional removes the recipe.
    MealPlanWithRecipe copyWith(std::optional<MealPlan> mealPlan,
                                std::optional<std::optional<Recipe>> recipe = std::nullopt) const;

    QString toString() const;
    bool operator==(const MealPlanWithRecipe &other) const;

private:
    MealPlan _mealPlan;
    std::optional<Recipe> _recipe;
};

size_t qHash(const MealPlanWithRecipe &value, size_t seed = 0);

} // namespace kivelo
