#pragma once

#include "model/core/meal/recipe.h"
#include "model/core/meal/recipe_ingredient.h"
#include "model/core/meal/recipe_step.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class ProgressRing;
class RecipeSave;

// Creates a recipe, or edits a stored one: title, main picture, description, cooking time,
// servings, role, cuisine, ingredients, steps (each with an optional picture) and memo. Nothing is
// written until Save; the save writes the recipe and then replaces its ingredients and steps in
// one step, so a failure leaves the stored recipe as it was and the form as typed, and saving
// again never makes a second recipe. In edit mode Save waits for the stored recipe to be read.
class RecipeFormDialog : public DialogFrame {
    Q_OBJECT

public:
    // Asks for a picture file; none when the user cancels.
    using FilePicker = std::function<std::optional<QString>(QWidget *parent)>;

    RecipeFormDialog(ProviderContainer &container, std::optional<QString> recipeId, QWidget *parent);
    ~RecipeFormDialog() override;

    // Replaces the platform's file dialog (tests); an empty function restores it.
    static void setFilePicker(FilePicker picker);

    bool isEditing() const { return _recipeId.has_value(); }
    // In edit mode: the stored recipe and its lists are in the form.
    bool isLoaded() const { return _loaded; }
    bool isSaving() const { return _saving; }
    const QList<RecipeIngredient> &ingredients() const { return _ingredients; }
    const QList<RecipeStep> &steps() const { return _steps; }
    const QHash<QString, QString> &stepImageFiles() const { return _stepFiles; }
    QString mainImageFile() const { return _mainFile; }
    // Whether closing now would lose typed input.
    bool hasTypedInput() const;

    // The form's actions (also what its buttons do).
    void pickMainImage();
    void removeMainImage();
    void removeIngredient(int index);
    void removeStep(int index);
    // Opens the ingredient or step dialog for the entry at `index`, or for a new one.
    DialogFrame *showIngredientDialog(std::optional<int> index);
    DialogFrame *showStepDialogWithImage(std::optional<int> index);
    void saveRecipe();

    // What the ingredient and step dialogs hand back.
    void applyIngredient(std::optional<int> index, const RecipeIngredient &ingredient);
    void applyStep(std::optional<int> index, const RecipeStep &step, const std::optional<QString> &file, bool removed);
    // The stored picture URL of a step unless removed here.
    QString stepImageUrl(const QString &stepId) const;

    static std::optional<QString> pickImageFile(QWidget *parent);
    // The second line of an ingredient's row: its free-text amount; else its quantity in the
    // shortest decimal form that reads back as the same number (a whole number with ".0")
    // directly followed by its unit, as in "200.0g"; else nothing.
    static QString ingredientRowAmount(const RecipeIngredient &ingredient);

private:
    QWidget *buildBody();
    QWidget *buildFooter();
    QLabel *buildLabel(const QString &text, bool required = false);
    QWidget *buildSectionHeader(const QString &title, const QString &addName, std::function<void()> onAdd);
    void renderMainImage();
    void renderIngredients();
    void renderSteps();
    void renderDropdowns();
    void renderSaveButton();
    static QCoro::Task<void> load(RecipeFormDialog *self, QString id);
    static QCoro::Task<void> runSave(RecipeFormDialog *self);

    WidgetRef _ref;
    std::optional<QString> _recipeId;
    std::optional<Recipe> _stored;
    bool _loaded = false;
    bool _saving = false;
    QList<RecipeIngredient> _ingredients;
    QList<RecipeStep> _steps;
    QString _mainFile;
    QStringList _mainUrls;
    int _existingImages = 0;
    bool _mainRemoved = false;
    QHash<QString, QString> _stepFiles;
    QHash<QString, QString> _stepUrls;
    QSet<QString> _removedStepIds;
    std::optional<QString> _roleId;
    std::optional<QString> _cuisineId;
    // Made once per dialog: a retry after a failure continues the same recipe.
    std::shared_ptr<RecipeSave> _saver;

    QLineEdit *_title = nullptr;
    QPlainTextEdit *_description = nullptr;
    QLineEdit *_cookingTime = nullptr;
    QLineEdit *_servings = nullptr;
    QPlainTextEdit *_memo = nullptr;
    QComboBox *_role = nullptr;
    QComboBox *_cuisine = nullptr;
    QLabel *_roleState = nullptr;
    QLabel *_cuisineState = nullptr;
    QWidget *_mainImage = nullptr;
    QWidget *_ingredientList = nullptr;
    QWidget *_stepList = nullptr;
    QLabel *_loadMessage = nullptr;
    QPushButton *_save = nullptr;
    ProgressRing *_ring = nullptr;
};

// The ingredient dialog of the form: a name and a free-text amount.
class IngredientDialog : public DialogFrame {
    Q_OBJECT

public:
    IngredientDialog(std::optional<RecipeIngredient> edited, int position,
                     std::function<void(const RecipeIngredient &)> onConfirm, QWidget *parent);
    QLineEdit *nameInput() const { return _name; }
    QLineEdit *amountInput() const { return _amount; }
    void confirm();

private:
    std::optional<RecipeIngredient> _edited;
    int _position;
    QString _amountAtOpen;
    std::function<void(const RecipeIngredient &)> _onConfirm;
    QLineEdit *_name;
    QLineEdit *_amount;
};

// The step dialog of the form: the instruction and an optional picture.
class StepDialog : public DialogFrame {
    Q_OBJECT

public:
    using Confirm = std::function<void(const RecipeStep &, const std::optional<QString> &file, bool removed)>;
    StepDialog(std::optional<RecipeStep> edited, int stepNumber, QString storedUrl, std::optional<QString> file,
               bool removed, Confirm onConfirm, QWidget *parent);
    QPlainTextEdit *instructionInput() const { return _instruction; }
    void pickImage();
    void removeImage();
    void confirm();

private:
    void renderPicture();

    std::optional<RecipeStep> _edited;
    QString _stepId;
    int _stepNumber;
    QString _storedUrl;
    std::optional<QString> _file;
    bool _removed;
    Confirm _onConfirm;
    QPlainTextEdit *_instruction;
    QWidget *_picture;
};

// Opens the form over `parent`'s window; true after a save, none when it was closed.
QCoro::Task<std::optional<bool>> showRecipeFormDialog(QWidget *parent, ProviderContainer &container,
                                                      std::optional<QString> recipeId);

} // namespace kivelo
