#include "state/meal/recipe_save.h"

#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcRecipeSave, "kivelo.state.meal")
} // namespace

RecipeSave::RecipeSave(std::shared_ptr<MealDataSource> dataSource) : _state(std::make_shared<State>()) {
    _state->dataSource = std::move(dataSource);
}

QCoro::Task<Recipe> RecipeSave::run(RecipeDraft draft) { return runSave(_state, std::move(draft)); }

QCoro::Task<Recipe> RecipeSave::runSave(std::shared_ptr<State> state, RecipeDraft draft) {
    const bool isNew = draft.recipe.id().isEmpty();
    if (isNew && state->recipeId.isEmpty()) {
        state->recipeId = Uuid::v4();
    }
    const QString id = isNew ? state->recipeId : draft.recipe.id();
    const Recipe recipe = draft.recipe.copyWith([&](Recipe::Fields &f) { f.id = id; });
    MealDataSource &data = *state->dataSource;
    // Whether the recipe row may be stored: a new one counts from its insert on, since an insert
    // whose answer was lost may still have been stored.
    bool rowWritten = false;
    std::exception_ptr failure;
    Recipe stored = recipe;
    try {
        if (isNew) {
            bool created = false;
            rowWritten = true;
            try {
                stored = co_await data.createRecipe(recipe);
                created = true;
            } catch (const std::exception &e) {
                // Whatever the backend said goes to the log; the member reads that the recipe
                // could not be created.
                qCWarning(lcRecipeSave).noquote() << "Inserting the recipe failed:" << Exception::textOf(e);
            }
            if (!created) throw Exception(QStringLiteral("Failed to create recipe"));
        } else {
            co_await data.updateRecipe(recipe);
        }
        rowWritten = true;

        QList<RecipeStep> steps;
        for (const RecipeDraft::Step &input : draft.steps) {
            RecipeStep step = input.step.copyWith([&](RecipeStep::Fields &f) { f.recipeId = id; });
            if (input.newImageFile) {
                QString imageId = state->uploadedStepImages.value(*input.newImageFile);
                if (imageId.isEmpty()) {
                    imageId = co_await data.uploadStepImage(*input.newImageFile, id);
                    state->uploadedStepImages.insert(*input.newImageFile, imageId);
                }
                step = step.copyWith([&](RecipeStep::Fields &f) { f.imageUrl = imageId; });
            }
            steps.append(step);
        }
        QList<RecipeIngredient> ingredients;
        for (const RecipeIngredient &ingredient : draft.ingredients) {
            ingredients.append(ingredient.copyWith([&](RecipeIngredient::Fields &f) { f.recipeId = id; }));
        }
        co_await data.replaceRecipeContents(id, ingredients, steps);

        switch (draft.mainPicture) {
        case RecipeDraft::MainPicture::keep: break;
        case RecipeDraft::MainPicture::remove: co_await data.deleteAllImages(id); break;
        case RecipeDraft::MainPicture::replace:
            if (state->uploadedMainFile != draft.mainPictureFile || state->mainLinkId.isEmpty()) {
                const RecipeImage link = co_await data.uploadRecipeImage(draft.mainPictureFile, id);
                state->uploadedMainFile = draft.mainPictureFile;
                state->mainLinkId = link.id();
            }
            // The new link is in place before the old ones go: a failure here keeps a picture.
            co_await data.deleteAllImages(id, state->mainLinkId);
            break;
        }
    } catch (const std::exception &e) {
        qCWarning(lcRecipeSave).noquote() << "Saving the recipe failed:" << Exception::textOf(e);
        failure = std::current_exception();
    }
    if (!failure) {
        co_return stored;
    }
    if (isNew && rowWritten) {
        // Not in the library half made; the retry stores it again under the same id.
        try {
            co_await data.deleteRecipe(id);
        } catch (const std::exception &e) {
            qCWarning(lcRecipeSave).noquote() << "Setting the unfinished recipe aside failed:" << Exception::textOf(e);
        }
    }
    std::rethrow_exception(failure);
}

} // namespace kivelo
