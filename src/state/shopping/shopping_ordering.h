#pragma once

#include "model/core/shopping/shopping_list_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The shopping list's filter, orders and grouping, as pure functions of the loaded rows.
namespace ShoppingOrdering {

// The name of the group of items without a category; fixed, it does not follow the language.
inline const QString kUncategorized = QStringLiteral("未分類");
// The key of the single group of the orders that do not group.
inline const QString kAll = QStringLiteral("all");

// The selected category's items (all without a selection), open before completed, then by the
// sort type: newest first; by name in UTF-16 code units (then newest first); or by the category's
// position (a category not loaded counts as 999, no category after all), then newest first.
QList<ShoppingListItem> filtered(QList<ShoppingListItem> items, const QList<ShoppingListCategory> &categories,
                                 const std::optional<QString> &categoryId, ShoppingListSortType sort);

struct Group {
    // The category's name, kUncategorized or kAll.
    QString name;
    // True for the group "未分類": the items without a category, and those of a category of that name.
    bool uncategorized = false;
    bool all = false;
    QList<ShoppingListItem> items;
    bool operator==(const Group &) const = default;
};

// The open items in groups: one "all" group unless the sort type is `category`; then one group
// per category name in the categories' order (a name no category has counts as 999), the items
// without a category last.
QList<Group> grouped(const QList<ShoppingListItem> &openItems, const QList<ShoppingListCategory> &categories,
                     ShoppingListSortType sort);

// Everything the page shows of one load, and what it was worked out from: filtered() split into
// its open and completed items, and grouped() of the open ones.
struct Lists {
    QList<ShoppingListItem> loaded;
    QList<ShoppingListCategory> categories;
    std::optional<QString> categoryId;
    ShoppingListSortType sort = ShoppingListSortType::createdAt;
    QList<ShoppingListItem> filtered;
    QList<ShoppingListItem> open;
    QList<ShoppingListItem> completed;
    QList<Group> groups;
};

// Every list worked out afresh from the loaded items.
Lists derive(QList<ShoppingListItem> loaded, const QList<ShoppingListCategory> &categories,
             const std::optional<QString> &categoryId, ShoppingListSortType sort);

// The lists derive() gives, taken from `previous` where it can: when `previous` was worked out
// for the same categories, filter and order and `loaded` keeps all but a few of its items (the
// same instances, in the same order: see keepUnchanged()), only the items that left or came are
// taken out and put in at their places. A tick in a list of thousands then costs what its item
// costs; a reload that changed many items is worked out afresh.
Lists rederive(const Lists *previous, QList<ShoppingListItem> loaded, const QList<ShoppingListCategory> &categories,
               const std::optional<QString> &categoryId, ShoppingListSortType sort);

// `loaded` with every item that is the same as in `previous` (the same id and content, the others
// around it in the same order) replaced by the instance of `previous`: after a reload of thousands
// of items, the unchanged ones are the instances shown before, and only the changed ones are new.
// When the two lists differ by many items, `loaded` as it is. The instances replaced are moved to
// `replaced` when given (thousands of them: the caller may free them elsewhere).
QList<ShoppingListItem> keepUnchanged(const QList<ShoppingListItem> &previous, QList<ShoppingListItem> loaded,
                                      QList<ShoppingListItem> *replaced = nullptr);

} // namespace ShoppingOrdering

} // namespace kivelo
