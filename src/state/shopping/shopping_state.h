#pragma once

#include "model/core/shopping/shopping_list_item.h"
#include "reactive/reactive.h"
#include "state/shopping/shopping_ordering.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The reactive values of the shopping list. Writes go through the notifiers
// (shopping_notifiers.h); the caller then invalidates shoppingListItemsProvider (items) or
// shoppingCategoriesProvider (categories), and every value below that derives from them follows.

// The group's items, newest first.
extern const FutureProvider<QList<ShoppingListItem>> shoppingListItemsProvider;
// The group's categories by ascending position.
extern const FutureProvider<QList<ShoppingListCategory>> shoppingCategoriesProvider;
// The category the page filters to; none means all items. Kept for the life of the client.
extern const StateProvider<std::optional<QString>> selectedShoppingCategoryIdProvider;
// The page's order; kept for the life of the client.
extern const StateProvider<ShoppingListSortType> shoppingListSortTypeProvider;
// The selected category's items, open first, in the chosen order.
extern const FutureProvider<QList<ShoppingListItem>> filteredShoppingListProvider;
extern const FutureProvider<QList<ShoppingListItem>> uncompletedShoppingItemsProvider;
extern const FutureProvider<QList<ShoppingListItem>> completedShoppingItemsProvider;
// The open items in their groups (one "all" group unless the order is by category).
extern const FutureProvider<QList<ShoppingOrdering::Group>> groupedShoppingItemsProvider;

} // namespace kivelo
