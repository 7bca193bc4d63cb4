#pragma once

#include "data/meal_data_source.h"
#include "model/core/meal/recipe.h"
#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// What the recipe form saves: the recipe row, its ingredients and steps in the form's order (ids
// made once by the form, so a retry writes the same rows), new step pictures by file, and what
// happens to the main picture.
struct RecipeDraft {
    enum class MainPicture { keep, replace, remove };
    struct Step {
        RecipeStep step;
        // A picture chosen in the form, uploaded at the save; the step's imageUrl is then its id.
        std::optional<QString> newImageFile;
    };

    Recipe recipe{Recipe::Fields{}};
    QList<RecipeIngredient> ingredients;
    QList<Step> steps;
    MainPicture mainPicture = MainPicture::keep;
    QString mainPictureFile;
};

// Saves a recipe from the form as one unit that can be retried. The recipe row is written under
// an id made once (so a second attempt never makes a second recipe), new pictures are uploaded
// once, then the ingredients and steps are replaced in one transaction and the main picture link
// set. A failure stops at once and is thrown; what was stored stays consistent: the old lists
// stay whole, and a new recipe whose save failed is set aside (soft-deleted) until a retry
// completes it. The object outlives its dialog: keep it in a shared pointer while saving.
class RecipeSave {
public:
    explicit RecipeSave(std::shared_ptr<MealDataSource> dataSource);

    // The stored recipe (with its id). Throws the first failure.
    QCoro::Task<Recipe> run(RecipeDraft draft);

    // The id a new recipe is stored under, fixed by the first run.
    const QString &recipeId() const { return _state->recipeId; }

private:
    struct State {
        std::shared_ptr<MealDataSource> dataSource;
        QString recipeId;
        QHash<QString, QString> uploadedStepImages; // file → app_images id
        QString uploadedMainFile;
        QString mainLinkId;
    };
    static QCoro::Task<Recipe> runSave(std::shared_ptr<State> state, RecipeDraft draft);
    std::shared_ptr<State> _state;
};

} // namespace kivelo
