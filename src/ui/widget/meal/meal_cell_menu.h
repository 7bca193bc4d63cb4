#pragma once

#include "model/core/meal/meal_plan_with_recipe.h"
#include "model/core/meal/meal_slot.h"
#include "widgets/dialog_frame.h"

#include <QDate>
#include <QList>

#include <functional>

namespace kivelo {

// The menu of a filled cell of the week: one row per plan (its recipe's title or its memo) with a
// delete button, a row that adds another plan, and Close. Each action closes the menu first and
// then runs; a tap on a plan opens its recipe only when the plan has one.
class MealCellMenu : public DialogFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString &planId)> deletePlan;
        std::function<void(const QString &recipeId)> openRecipe;
        std::function<void()> add;
    };

    MealCellMenu(QDate day, MealSlot slot, const QList<MealPlanWithRecipe> &plans, Actions actions, QWidget *parent);

private:
    void closeThen(std::function<void()> action);

    Actions _actions;
};

} // namespace kivelo
