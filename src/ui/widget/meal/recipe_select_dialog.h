#pragma once

#include "model/core/meal/meal_slot.h"
#include "model/core/meal/recipe.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QDate>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kivelo {

class VirtualList;

// Picks a recipe for one meal of one day: the recently used recipes or the whole library as
// picture cards in three columns, narrowed as the user types. The dialog ends accepted with
// chosenRecipe() set, or rejected.
class RecipeSelectDialog : public DialogFrame {
    Q_OBJECT

public:
    RecipeSelectDialog(ProviderContainer &container, QDate day, MealSlot slot, QWidget *parent);
    ~RecipeSelectDialog() override;

    const std::optional<Recipe> &chosenRecipe() const { return _chosen; }
    VirtualList *list() const { return _list; }
    void showAllRecipes(bool all);

private:
    class Cards;
    void render();
    void choose(const Recipe &recipe);

    WidgetRef _ref;
    std::unique_ptr<Cards> _cards;
    VirtualList *_list = nullptr;
    QLineEdit *_search = nullptr;
    QPushButton *_recentTab = nullptr;
    QPushButton *_allTab = nullptr;
    bool _showAll = false;
    std::optional<Recipe> _chosen;
    QStringList _imageKey;
};

} // namespace kivelo
