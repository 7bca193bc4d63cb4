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

    // Reloads every list, count and detail value that shows recipe `id`: the recipe form's save,
    // which may have stored part of a recipe, reads all of it again.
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
