#pragma once

#include "model/core/meal/recipe.h"
#include "reactive/reactive.h"

#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// Writes recipes and reloads what shows them. Each write sets loading, then done or the error,
// and answers whether it went through; it never throws.
class RecipeNotifier : public Notifier<AsyncStatus> {
public:
    // The stored recipe, or nothing when the write failed.
    QCoro::Task<std::optional<Recipe>> createRecipe(Recipe recipe);
    QCoro::Task<bool> updateRecipe(Recipe recipe);
    QCoro::Task<bool> deleteRecipe(QString id);
    QCoro::Task<bool> toggleFavorite(QString id, bool isFavorite);

    // What a stored save of the recipe form reloads: what its writes of the recipe row, the
    // ingredients and the steps reload (create: the recipe list; update: the lists, the count and
    // the recipe itself; the ingredients and steps of recipe `id` when the form held any). The
    // form's opener reloads its own values on top.
    static void invalidateSavedRecipe(ProviderContainer &container, const QString &id, bool created,
                                      bool ingredients, bool steps);
    // Reloads every list, count and detail value that shows recipe `id`: a save of the recipe
    // form that failed may have stored part of the recipe, and all of it is read again.
    static void invalidateRecipe(ProviderContainer &container, const QString &id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    enum class Op { create, update, remove, favorite };
    static QCoro::Task<std::optional<Recipe>> run(RecipeNotifier *self, Op op, std::optional<Recipe> recipe,
                                                  QString id, bool flag);
};

inline const NotifierProvider<RecipeNotifier> recipeNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("recipeNotifierProvider")}};

} // namespace kivelo
