/*
 * Stores a single step or ingredient and has that recipe's list read again. Both notifiers follow
 * the same path: loading is set, the repository writes, the matching list is invalidated, and the
 * outcome becomes both the state and the answer. A failure is logged and kept as an exception
 * pointer, so the caller gets false instead of a throw.
 */
#include "state/meal/recipe_content_notifiers.h"

#include "foundation/core/exception.h"
#include "repository/meal_repository.h"
#include "state/meal/meal_state.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcRecipeContents, "kivelo.state.meal")

void logFailure(std::exception_ptr failure) {
    if (failure) {
        qCWarning(lcRecipeContents).noquote() << "write failed:" << Exception::textOf(failure);
    }
}
} // namespace

// A null pointer stands for success, so state and answer come from the same value and cannot
// disagree.
bool StepNotifier::finish(std::exception_ptr failure) {
    setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    return !failure;
}

bool IngredientNotifier::finish(std::exception_ptr failure) {
    setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    return !failure;
}

QCoro::Task<bool> StepNotifier::createStep(RecipeStep step) { return run(this, std::move(step)); }

QCoro::Task<bool> StepNotifier::run(StepNotifier *self, RecipeStep step) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    // Fetched before the first co_await, because self may be gone when the write returns.
    ProviderContainer *container = &self->ref().container();
    const auto repository = self->ref().read(mealRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->createStep(step);
        // Comes after the write, so that the reload finds the new row; a failed write skips it.
        container->invalidate(recipeStepsProvider(step.recipeId()));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    logFailure(failure);
    // Without the notifier there is no state to set, but the caller still learns the outcome.
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> IngredientNotifier::createIngredient(RecipeIngredient ingredient) {
    return run(this, std::move(ingredient));
}

QCoro::Task<bool> IngredientNotifier::run(IngredientNotifier *self, RecipeIngredient ingredient) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    ProviderContainer *container = &self->ref().container();
    const auto repository = self->ref().read(mealRepositoryProvider);
    std::exception_ptr failure;
    try {
        co_await repository->createIngredient(ingredient);
        container->invalidate(recipeIngredientsProvider(ingredient.recipeId()));
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    logFailure(failure);
    co_return guard ? self->finish(failure) : !failure;
}

} // namespace kivelo
