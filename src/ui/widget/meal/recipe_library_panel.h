#pragma once

#include "model/core/meal/recipe.h"
#include "state/meal/meal_state.h"
#include "reactive/reactive.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace kivelo {

class VirtualList;

// The recipe library beside the week plan: tabs (all, favourites, recently used), a search field,
// the role and cuisine filters, the sort menu and the list/grid switch over one VirtualList of
// recipe cards, 20 more rows per "Load more". The filters live in the meal state's holders.
class RecipeLibraryPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageSize = 20;

    explicit RecipeLibraryPanel(ProviderContainer &container, QWidget *parent = nullptr);
    ~RecipeLibraryPanel() override;

    VirtualList *list() const { return _list; }
    int limit() const { return _limit; }
    // What the list area shows now: the list, the loading view, the error view or the empty state.
    QWidget *listAreaShown() const;
    // The filter chips in their order (roles, then cuisines); the divider is not among them.
    QList<QPushButton *> filterChips() const;
    // What choosing a sort entry does: the marked one turns round, another starts descending.
    void chooseSort(RecipeSortType type);
    // The detail of a recipe (a card's click) and the form for a new one (the create button).
    void openRecipe(const QString &recipeId);
    void createRecipe();

private:
    class Cards;
    QWidget *buildToolbar();
    void watchLimit(int limit);
    void render();
    void renderChrome();
    void renderChips();
    void showSortMenu();

    WidgetRef _ref;
    std::unique_ptr<Cards> _cards;
    VirtualList *_list = nullptr;
    QLineEdit *_search = nullptr;
    QPushButton *_tabs[3] = {};
    QPushButton *_sort = nullptr;
    QPushButton *_viewToggle = nullptr;
    QPushButton *_loadMore = nullptr;
    QWidget *_chipRow = nullptr;
    QStackedLayout *_listArea = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_error = nullptr;
    QWidget *_empty = nullptr;
    int _limit = kPageSize;
    QStringList _imageKey;
};

} // namespace kivelo
