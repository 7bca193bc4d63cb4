#pragma once

#include "model/core/shopping/shopping_list_item.h"
#include "state/shopping/shopping_ordering.h"
#include "reactive/reactive.h"
#include "widgets/record_revisions.h"
#include "ui/widget/shopping/shopping_item_row.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace kivelo {

class CategorySidePanel;
class VirtualList;

// The shopping page of the desktop layout: the category panel (filter and sort order) on the left;
// the header with the add button above the list on the right: the open items (in category groups
// when sorted by category), then the completed ones with Delete All. Everything it shows comes
// from the shopping state; it keeps nothing of its own but the items whose tick is under way.
class DesktopShoppingPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopShoppingPage(ProviderContainer &container, QWidget *parent = nullptr);
    ~DesktopShoppingPage() override;

    // The list, or nullptr while the loading, error or empty view stands in its place.
    VirtualList *itemList() const { return _list; }
    ShoppingItemRow *rowFor(const QString &itemId) const;

private:
    QWidget *buildCategoryPanel();
    QWidget *buildHeader();
    void renderSortOptions();
    void renderContent();
    void scheduleRender();
    // Gives the item entries their ids ("item:" and the item's id); whether they were lined up
    // with the entries shown (a few changed, the others sharing their items).
    bool nameItemEntries(QList<ShoppingItemRow::Entry> &entries) const;
    // `sharesItems`: the entries shown hold none of the items' last references.
    void showEntries(QList<ShoppingItemRow::Entry> entries, bool sharesItems);
    void showInPlaceOfList(QWidget *view);
    // The first list of many entries, built and named on a worker, then shown unless a later
    // render came first.
    static QCoro::Task<void> showFirstEntries(DesktopShoppingPage *self, QList<ShoppingOrdering::Group> groups,
                                              QList<ShoppingListItem> done, QString completedHeading);
    void showItemDialog(std::optional<ShoppingListItem> item);

    static QCoro::Task<void> toggle(DesktopShoppingPage *self, ShoppingListItem item);
    static QCoro::Task<void> deleteCompleted(DesktopShoppingPage *self);

    WidgetRef _ref;
    CategorySidePanel *_categories = nullptr;
    QVBoxLayout *_sortItems = nullptr;
    QWidget *_sortContent = nullptr;
    QVBoxLayout *_listArea = nullptr;
    QWidget *_listStandIn = nullptr;
    class Rows;
    std::unique_ptr<Rows> _rows;
    VirtualList *_list = nullptr;
    RecordRevisions<ShoppingItemRow::Entry> _revisions;
    // The storage of entries shown before, emptied, for the next render to build in.
    QList<ShoppingItemRow::Entry> _spareEntries;
    // Items whose completion change is under way: their mark takes no second click until the
    // list has reloaded (a second click would send the same change again, and move linked stock
    // twice).
    QSet<QString> _busy;
    bool _renderQueued = false;
    // Counts the renders, so that a first list built elsewhere is shown only if no render came
    // after the one that started it.
    quint64 _renderGeneration = 0;
};

} // namespace kivelo
