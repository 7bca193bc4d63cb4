#pragma once

#include "model/core/meal/recipe.h"
#include "state/meal/meal_state.h"
#include "reactive/reactive.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedLayout;

namespace kivelo {

class VirtualList;

// One entry of the library's sort menu, 48 px high: a 16 px slot and the label. The marked entry
// (the order in force) shows an up or down arrow for its direction in the slot and a bold label in
// the accent colour; the others an empty slot and a regular label. A click chooses it.
class RecipeSortMenuEntry : public QWidget {
    Q_OBJECT

public:
    RecipeSortMenuEntry(RecipeSortType type, QString label, bool marked, bool ascending, QWidget *parent);

    RecipeSortType type() const { return _type; }
    bool isMarked() const { return _marked; }
    // The icon in the slot: "arrow_upward", "arrow_downward", or empty for an entry not marked.
    QString arrowIcon() const;
    QSize sizeHint() const override;

signals:
    void chosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    RecipeSortType _type;
    QString _label;
    bool _marked;
    bool _ascending;
    bool _hovered = false;
};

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
    // Opens the sort menu under its button (the menu closes itself); the open one, or null.
    QMenu *showSortMenu();
    QMenu *sortMenu() const;
    // The icon the view toggle shows: the mode on show ("grid_view" or "view_list").
    QString viewToggleIcon() const;
    // The detail of a recipe (a card's click) and the form for a new one (the create button).
    void openRecipe(const QString &recipeId);
    void createRecipe();
    static QCoro::Task<void> createThenReload(RecipeLibraryPanel *self);

private:
    class Cards;
    QWidget *buildToolbar();
    void watchLimit(int limit);
    void render();
    void renderChrome();
    void renderChips();
    void fitTiles();
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    QPointer<QMenu> _sortMenu;
    int _limit = kPageSize;
    QStringList _imageKey;
};

} // namespace kivelo
