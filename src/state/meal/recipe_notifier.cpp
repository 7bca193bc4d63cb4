/*
 * Carries out the writes on recipes and decides which loaded values are read again afterwards. The
 * four public writes go through one coroutine, which sets the state, calls the repository,
 * invalidates what the operation touched and answers with an optional recipe. The two static
 * helpers write nothing: they do the reloading for saves of the recipe form made elsewhere.
 */
#include "state/meal/recipe_notifier.h"

#include "foundation/core/exception.h"
#include "repository/meal_repository.h"
#include "state/meal/meal_state.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcRecipes, "kivelo.state.meal")
} // namespace

void RecipeNotifier::invalidateRecipe(ProviderContainer &container, const QString &id) {
    container.invalidate(recipesProvider);
    container.invalidate(favoriteRecipesProvider);
    container.invalidate(recentlyUsedRecipesProvider);
    // Named without a limit, this means the whole family, not the list of one limit.
    container.invalidate(tabRecipesProvider);
    container.invalidate(tabRecipesCountProvider);
    container.invalidate(recipeListImagesProvider);
    // The week's entries carry their recipes. The week's pictures are loaded from this value, so
    // they are not named here.
    container.invalidate(weekMealPlansProvider);
    // Without an id there is no single recipe to name, and only the shared lists are reloaded.
    if (!id.isEmpty()) {
        container.invalidate(recipeByIdProvider(id));
        container.invalidate(recipeStepsProvider(id));
        container.invalidate(recipeIngredientsProvider(id));
        container.invalidate(recipeDetailImagesProvider(id));
    }
}

// An update with ingredients but no steps reloads five values: the recipe list, the tab lists, the
// count, the recipe and its ingredients. A create with steps alone reloads two.
void RecipeNotifier::invalidateSavedRecipe(ProviderContainer &container, const QString &id, bool created,
                                           bool ingredients, bool steps) {
    container.invalidate(recipesProvider);
    if (!created) {
        container.invalidate(tabRecipesProvider);
        container.invalidate(tabRecipesCountProvider);
        container.invalidate(recipeByIdProvider(id));
    }
    if (ingredients) container.invalidate(recipeIngredientsProvider(id));
    if (steps) container.invalidate(recipeStepsProvider(id));
}

namespace {

// What each write reloads: the lists it changes, and the recipe itself where it is still shown.
void invalidateAfter(ProviderContainer &container, bool library, bool favorites, const QString &recipeId) {
    container.invalidate(recipesProvider);
    if (favorites) container.invalidate(favoriteRecipesProvider);
    if (library) {
        container.invalidate(tabRecipesProvider);
        container.invalidate(tabRecipesCountProvider);
    }
    if (!recipeId.isEmpty()) container.invalidate(recipeByIdProvider(recipeId));
}

} // namespace

QCoro::Task<std::optional<Recipe>> RecipeNotifier::createRecipe(Recipe recipe) {
    return run(this, Op::create, std::move(recipe), QString(), false);
}

QCoro::Task<bool> RecipeNotifier::updateRecipe(Recipe recipe) {
    // Copied first, because the recipe is moved from in the next call.
    const QString id = recipe.id();
    const auto task = run(this, Op::update, std::move(recipe), id, false);
    co_return (co_await task).has_value();
}

QCoro::Task<bool> RecipeNotifier::deleteRecipe(QString id) {
    const auto task = run(this, Op::remove, std::nullopt, std::move(id), false);
    co_return (co_await task).has_value();
}

QCoro::Task<bool> RecipeNotifier::toggleFavorite(QString id, bool isFavorite) {
    const auto task = run(this, Op::favorite, std::nullopt, std::move(id), isFavorite);
    co_return (co_await task).has_value();
}

// `recipe` must be set for create and update, which dereference it; remove and favorite work from
// `id` alone, and only favorite reads `flag`.
QCoro::Task<std::optional<Recipe>> RecipeNotifier::run(RecipeNotifier *self, Op op, std::optional<Recipe> recipe,
                                                       QString id, bool flag) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    ProviderContainer *container = &self->ref().container();
    const auto repository = self->ref().read(mealRepositoryProvider);
    std::exception_ptr failure;
    std::optional<Recipe> result;
    try {
        switch (op) {
        case Op::create: result = co_await repository->createRecipe(*recipe); break;
        case Op::update:
            co_await repository->updateRecipe(*recipe);
            result = recipe;
            break;
        case Op::remove:
            co_await repository->deleteRecipe(id);
            // There is no recipe to hand back, so a blank one marks success; deleteRecipe tests
            // only has_value().
            result = Recipe(Recipe::Fields{});
            break;
        case Op::favorite:
            co_await repository->toggleFavorite(id, flag);
            result = Recipe(Recipe::Fields{});
            break;
        }
        // Reached only once the write has returned. Remove passes no id, so the deleted recipe
        // itself is not read again, while favorite is the one case that also reloads the
        // favourites.
        switch (op) {
        case Op::create: invalidateAfter(*container, false, false, QString()); break;
        case Op::update: invalidateAfter(*container, true, false, id); break;
        case Op::remove: invalidateAfter(*container, true, false, QString()); break;
        case Op::favorite: invalidateAfter(*container, true, true, id); break;
        }
    } catch (const std::exception &e) {
        failure = std::current_exception();
        qCWarning(lcRecipes).noquote() << "[RecipeNotifier] write failed:" << Exception::textOf(e);
        // An exception raised after the write would find a result already set; clearing it keeps
        // the answer in line with the error state.
        result.reset();
    }
    // The notifier may be gone by now; the result is returned either way.
    if (guard) {
        self->setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    co_return result;
}

} // namespace kivelo
