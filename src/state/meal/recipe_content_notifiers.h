#pragma once

#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"
#include "reactive/reactive.h"

#include <exception>

#include <qcoro/qcorotask.h>

namespace kivelo {

// Writes one step row and reloads the recipe's steps. Sets loading, then done or the error, and
// answers whether the write went through; it never throws.
class StepNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> createStep(RecipeStep step);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    bool finish(std::exception_ptr failure);
    static QCoro::Task<bool> run(StepNotifier *self, RecipeStep step);
};

// Writes one ingredient row and reloads the recipe's ingredients; same outcome rules.
class IngredientNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> createIngredient(RecipeIngredient ingredient);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    bool finish(std::exception_ptr failure);
    static QCoro::Task<bool> run(IngredientNotifier *self, RecipeIngredient ingredient);
};

inline const NotifierProvider<StepNotifier> stepNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("stepNotifierProvider")}};
inline const NotifierProvider<IngredientNotifier> ingredientNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("ingredientNotifierProvider")}};

} // namespace kivelo
