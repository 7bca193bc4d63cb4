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
    // True for the group of items without a category (so a category that happens to be named
    // "未分類" or "all" is still a group of its own with its heading).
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

} // namespace ShoppingOrdering

} // namespace kivelo
