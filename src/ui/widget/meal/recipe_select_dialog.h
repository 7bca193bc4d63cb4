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

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivelo {

class VirtualList;

// Picks a recipe for one meal of one day: the recently used recipes or the whole library as
// picture cards in three columns, narrowed as the user types; or a memo typed in its memo dialog.
// The dialog ends accepted with chosenRecipe() or chosenMemo() set, or rejected.
class RecipeSelectDialog : public DialogFrame {
    Q_OBJECT

public:
    RecipeSelectDialog(ProviderContainer &container, QDate day, MealSlot slot, QWidget *parent);
    ~RecipeSelectDialog() override;

    // The longest memo the memo dialog takes.
    static constexpr int kMemoMaxLength = 500;

    const std::optional<Recipe> &chosenRecipe() const { return _chosen; }
    const std::optional<QString> &chosenMemo() const { return _memo; }
    VirtualList *list() const { return _list; }
    QLineEdit *searchField() const { return _search; }
    // The message shown instead of the cards when none is left; empty while cards show.
    QString emptyMessage() const;
    QString subtitle() const;
    bool showsAllRecipes() const { return _showAll; }
    void showAllRecipes(bool all);
    // Opens the memo dialog over this one; its Add ends this dialog with the memo.
    DialogFrame *openMemoDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Cards;
    void fitChoiceTiles();
    void render();
    void choose(const Recipe &recipe);
    void chooseMemo(const QString &memo);

    WidgetRef _ref;
    std::unique_ptr<Cards> _cards;
    VirtualList *_list = nullptr;
    QLineEdit *_search = nullptr;
    QPushButton *_recentTab = nullptr;
    QPushButton *_allTab = nullptr;
    QWidget *_empty = nullptr;
    QLabel *_emptyText = nullptr;
    QLabel *_subtitle = nullptr;
    bool _showAll = false;
    std::optional<Recipe> _chosen;
    std::optional<QString> _memo;
    QStringList _imageKey;
};

} // namespace kivelo
