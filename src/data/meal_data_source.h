#pragma once

#include "data/preferences_service.h"
#include "data/service/media_url_service.h"
#include "data/service/r2_storage_service.h"
#include "model/core/meal/meal_plan.h"
#include "model/core/meal/recipe.h"
#include "model/core/meal/recipe_label.h"
#include "model/core/meal/recipe_image.h"
#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"
#include "reactive/provider.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// The filters of a recipe list; an empty search, a null role or cuisine and false flags add none.
struct RecipeQuery {
    std::optional<QString> searchQuery;
    std::optional<QString> roleId;
    std::optional<QString> cuisineId;
    bool isFavorite = false;
    bool recentlyUsedOnly = false;
    bool operator==(const RecipeQuery &) const = default;
};

// The meal feature's only access to the backend: the group's recipes with their steps,
// ingredients and picture links, its cuisine and dish-role labels, the week plan, and recipe and
// step pictures through the media worker. Group-scoped reads take the current group from the
// preferences when they run and answer empty without one; single rows are addressed by id.
class MealDataSource {
public:
    // Recipe pictures live in this media worker bucket.
    static inline const QString kBucket = QStringLiteral("recipes");

    explicit MealDataSource(PreferencesService preferences = {}, std::shared_ptr<MediaUrlService> urls = {},
                            std::shared_ptr<R2StorageService> storage = {}, SupabaseClient *client = nullptr);

    // Plans of the days first … last (local calendar days, both included), newest day first.
    QCoro::Task<QList<MealPlan>> fetchMealPlans(QDate first, QDate last);
    // Rows 0 … limit − 1 of the filtered list ordered by `sortColumn` (nulls last). The search is
    // a case-insensitive title pattern as the backend's `ilike` filter reads it: % and _ keep their
    // wildcard meaning, * stands for %, a backslash takes the next character as written; quotes,
    // commas and brackets are matched as written. Read from the table (recipe_library_read.h).
    QCoro::Task<QList<Recipe>> fetchRecipesPaginated(bool ascending, int limit, QString sortColumn,
                                                     RecipeQuery query = {});
    // The size of the whole filtered list (a counted table read).
    QCoro::Task<int> fetchRecipesCount(RecipeQuery query = {});
    // The live recipe, or nothing (also on any error).
    QCoro::Task<std::optional<Recipe>> fetchRecipeById(QString id);
    QCoro::Task<QList<RecipeCuisine>> fetchCuisines();
    QCoro::Task<QList<RecipeRole>> fetchRoles();
    QCoro::Task<QList<RecipeStep>> fetchSteps(QString recipeId);
    QCoro::Task<QList<RecipeIngredient>> fetchIngredients(QString recipeId);
    // The recipe's picture links, main picture (lowest sort order) first.
    QCoro::Task<QList<RecipeImage>> fetchImages(QString recipeId);
    // The URLs of the recipe's pictures, main picture first; a picture that cannot be resolved is left out.
    QCoro::Task<QStringList> fetchImageUrlsForRecipe(QString recipeId);
    // Recipe id → URL of its main picture, for the recipes that have one: one link query and
    // one batch URL lookup.
    QCoro::Task<QHash<QString, QString>> fetchPrimaryImagesForRecipes(QStringList recipeIds);
    // The URL of one picture id (a URL comes back unchanged); nothing on any error.
    QCoro::Task<std::optional<QString>> getImageUrl(QString imageId);

    // Stores the plan (a new id when its id is empty); the day goes as its local calendar date.
    QCoro::Task<MealPlan> createMealPlan(MealPlan plan);
    QCoro::Task<void> deleteMealPlan(QString id);
    // Stores the recipe under its id (a new one when empty). Sending the same recipe again
    // (after a later step of a save failed) stores it once and makes it live again.
    QCoro::Task<Recipe> createRecipe(Recipe recipe);
    QCoro::Task<void> updateRecipe(Recipe recipe);
    // Soft delete: plans, steps, ingredients and pictures stay.
    QCoro::Task<void> deleteRecipe(QString id);
    QCoro::Task<void> toggleFavorite(QString id, bool isFavorite);
    QCoro::Task<void> updateLastUsedAt(QString id);
    QCoro::Task<RecipeStep> createStep(RecipeStep step);
    QCoro::Task<RecipeIngredient> createIngredient(RecipeIngredient ingredient);
    // Makes the recipe's ingredients and steps exactly these (matched by id) in one transaction:
    // a failure changes nothing, and the same call again finishes a save whose answer was lost. A
    // backend without that function gets the new and changed rows first and the deletions last.
    QCoro::Task<void> replaceRecipeContents(QString recipeId, QList<RecipeIngredient> ingredients,
                                            QList<RecipeStep> steps);
    QCoro::Task<void> deleteAllSteps(QString recipeId);
    QCoro::Task<void> deleteAllIngredients(QString recipeId);
    // Removes the recipe's picture links (the pictures stay), except `keepLinkId` when given.
    QCoro::Task<void> deleteAllImages(QString recipeId, std::optional<QString> keepLinkId = std::nullopt);
    // Uploads the file as a recipe picture and links it with sort order 0. Fails with
    // "Group or User not found" or "File not found: <path>" before anything is sent.
    QCoro::Task<RecipeImage> uploadRecipeImage(QString filePath, QString recipeId);
    // Uploads the file as a step picture; the answer is its `app_images` id.
    QCoro::Task<QString> uploadStepImage(QString filePath, QString recipeId);

    // The local calendar date of a day as the backend's date text ("2025-03-07").
    static QString dayText(QDate day);

private:
    struct Uploaded {
        QString imageId;
        QString objectKey;
        QString now;
    };
    static QCoro::Task<QList<MealPlan>> runFetchMealPlans(MealDataSource self, QDate first, QDate last);
    static QCoro::Task<QList<Recipe>> runFetchRecipes(MealDataSource self, bool ascending, int limit,
                                                      QString sortColumn, RecipeQuery query);
    static QCoro::Task<int> runCount(MealDataSource self, RecipeQuery query);
    static QCoro::Task<std::optional<Recipe>> runFetchRecipe(MealDataSource self, QString id);
    static QCoro::Task<QList<RecipeCuisine>> runFetchCuisines(MealDataSource self);
    static QCoro::Task<QList<RecipeRole>> runFetchRoles(MealDataSource self);
    static QCoro::Task<QList<RecipeStep>> runFetchSteps(MealDataSource self, QString recipeId);
    static QCoro::Task<QList<RecipeIngredient>> runFetchIngredients(MealDataSource self, QString recipeId);
    static QCoro::Task<QList<RecipeImage>> runFetchImages(MealDataSource self, QString recipeId);
    static QCoro::Task<QStringList> runFetchImageUrls(MealDataSource self, QString recipeId);
    static QCoro::Task<QHash<QString, QString>> runPrimaryImages(MealDataSource self, QStringList recipeIds);
    static QCoro::Task<std::optional<QString>> runGetImageUrl(MealDataSource self, QString imageId);
    static QCoro::Task<MealPlan> runCreateMealPlan(MealDataSource self, MealPlan plan);
    static QCoro::Task<void> runPatch(MealDataSource self, QString table, QString id, QJsonObject patch);
    static QCoro::Task<Recipe> runCreateRecipe(MealDataSource self, Recipe recipe);
    static QCoro::Task<RecipeStep> runCreateStep(MealDataSource self, RecipeStep step);
    static QCoro::Task<RecipeIngredient> runCreateIngredient(MealDataSource self, RecipeIngredient ingredient);
    static QCoro::Task<void> runReplaceContents(MealDataSource self, QString recipeId, QJsonObject arguments);
    static QCoro::Task<void> runDeleteChildren(MealDataSource self, QString table, QString recipeId,
                                               std::optional<QString> keepId);
    static QCoro::Task<Uploaded> runUpload(MealDataSource self, QString filePath, QString recipeId, QString what);
    static QCoro::Task<RecipeImage> runUploadRecipeImage(MealDataSource self, QString filePath, QString recipeId);
    static QCoro::Task<QString> runUploadStepImage(MealDataSource self, QString filePath, QString recipeId);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    std::shared_ptr<MediaUrlService> _urls;
    std::shared_ptr<R2StorageService> _storage;
    SupabaseClient *_client;
};

inline const Provider<std::shared_ptr<MealDataSource>> mealDataSourceProvider{
    [](Ref &ref) {
        return std::make_shared<MealDataSource>(ref.watch(preferencesServiceProvider), ref.watch(mediaUrlServiceProvider),
                                                ref.watch(r2StorageServiceProvider), nullptr);
    },
    {.keepAlive = true, .name = QStringLiteral("mealDataSourceProvider")}};

} // namespace kivelo
