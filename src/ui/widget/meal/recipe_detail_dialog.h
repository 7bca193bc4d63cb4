#pragma once

#include "model/core/meal/recipe.h"
#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QCheckBox;

namespace kivelo {

class PictureCarousel;

// One recipe in full: its pictures, facts, the ingredients scaled to a number of people, the steps
// with their pictures, memo and source; from here it is marked a favourite, edited, deleted, sent
// to the shopping list or added to the week plan.
class RecipeDetailDialog : public DialogFrame {
    Q_OBJECT

public:
    RecipeDetailDialog(ProviderContainer &container, QString recipeId, QWidget *parent);

    // The number of people the amounts are shown for (the recipe's servings at first).
    int targetServings() const;
    void setTargetServings(int target);
    int pictureIndex() const { return _pictureIndex; }
    void setPictureIndex(int index);
    const QHash<QString, QString> &stepPictureUrls() const { return _stepPictures; }
    // Opens the edit form and re-reads the recipe after a save.
    void editRecipe();
    void showAddToShoppingList();
    void showAddToMealPlan();

private:
    QWidget *buildHeader(const Recipe &recipe);
    QWidget *buildImagesSection();
    QWidget *buildBasicInfo(const Recipe &recipe);
    QWidget *buildInfoChip(const QString &icon, const QString &text);
    QWidget *buildMemoSection(const QString &memo);
    QWidget *buildSourceUrlSection(const QString &url);
    QWidget *buildEmptyPlaceholder(const QString &text);
    void render();
    void renderIngredients();
    void renderSteps();
    void renderPictures();
    void confirmDelete();
    static QCoro::Task<void> resolveStepPictures(RecipeDetailDialog *self, QList<RecipeStep> steps);
    static QCoro::Task<void> runEdit(RecipeDetailDialog *self);
    static QCoro::Task<void> runDelete(RecipeDetailDialog *self, QString title);

    WidgetRef _ref;
    QString _recipeId;
    std::optional<int> _target;
    int _pictureIndex = 0;
    QHash<QString, QString> _stepPictures;
    QList<RecipeStep> _resolvedFor;

    QStackedLayout *_stack = nullptr;
    QLabel *_message = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_contentLayout = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_ingredients = nullptr;
    QWidget *_steps = nullptr;
    QWidget *_pictures = nullptr;
};

// Opens the detail of a recipe over `parent`'s window and returns at once.
RecipeDetailDialog *showRecipeDetailDialog(QWidget *parent, ProviderContainer &container, const QString &recipeId);

// Sends chosen ingredients of a recipe, with their amounts for the shown number of people, to the
// shopping list. Every ingredient starts chosen.
class AddToShoppingListDialog : public DialogFrame {
    Q_OBJECT

public:
    AddToShoppingListDialog(ProviderContainer &container, QList<RecipeIngredient> ingredients, int baseServings,
                            int targetServings, QWidget *parent);

    QList<QCheckBox *> checks() const { return _checks; }

private:
    static QCoro::Task<void> add(AddToShoppingListDialog *self);

    WidgetRef _ref;
    QList<RecipeIngredient> _ingredients;
    int _base;
    int _target;
    QList<QCheckBox *> _checks;
    QPushButton *_add = nullptr;
};

} // namespace kivelo
