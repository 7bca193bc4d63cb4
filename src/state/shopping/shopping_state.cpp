#include "state/shopping/shopping_state.h"

#include "data/shopping_data_source.h"
#include "reactive/load_from.h"

namespace kivelo {

namespace {

QCoro::Task<QList<ShoppingListItem>> loadFiltered(Ref ref) {
    const std::optional<QString> categoryId = ref.watch(selectedShoppingCategoryIdProvider);
    const ShoppingListSortType sort = ref.watch(shoppingListSortTypeProvider);
    QList<ShoppingListItem> items = co_await ref.future(shoppingListItemsProvider);
    const QList<ShoppingListCategory> categories = co_await ref.future(shoppingCategoriesProvider);
    co_return ShoppingOrdering::filtered(std::move(items), categories, categoryId, sort);
}

QCoro::Task<QList<ShoppingListItem>> loadOpen(Ref ref) {
    QList<ShoppingListItem> items = co_await ref.future(filteredShoppingListProvider);
    items.removeIf([](const ShoppingListItem &item) { return item.isCompleted(); });
    co_return items;
}

QCoro::Task<QList<ShoppingListItem>> loadCompleted(Ref ref) {
    QList<ShoppingListItem> items = co_await ref.future(filteredShoppingListProvider);
    items.removeIf([](const ShoppingListItem &item) { return !item.isCompleted(); });
    co_return items;
}

QCoro::Task<QList<ShoppingOrdering::Group>> loadGrouped(Ref ref) {
    const ShoppingListSortType sort = ref.watch(shoppingListSortTypeProvider);
    const QList<ShoppingListItem> open = co_await ref.future(uncompletedShoppingItemsProvider);
    const QList<ShoppingListCategory> categories = co_await ref.future(shoppingCategoriesProvider);
    co_return ShoppingOrdering::grouped(open, categories, sort);
}

} // namespace

const FutureProvider<QList<ShoppingListItem>> shoppingListItemsProvider{
    &loadFrom<shoppingDataSourceProvider, &ShoppingDataSource::fetchShoppingListItems>,
    {.name = QStringLiteral("shoppingListItemsProvider")}};
const FutureProvider<QList<ShoppingListCategory>> shoppingCategoriesProvider{
    &loadFrom<shoppingDataSourceProvider, &ShoppingDataSource::fetchCategories>,
    {.name = QStringLiteral("shoppingCategoriesProvider")}};
const StateProvider<std::optional<QString>> selectedShoppingCategoryIdProvider{
    std::optional<QString>(), {.keepAlive = true, .name = QStringLiteral("selectedShoppingCategoryIdProvider")}};
const StateProvider<ShoppingListSortType> shoppingListSortTypeProvider{
    ShoppingListSortType::createdAt, {.keepAlive = true, .name = QStringLiteral("shoppingListSortTypeProvider")}};
const FutureProvider<QList<ShoppingListItem>> filteredShoppingListProvider{
    &loadFiltered, {.name = QStringLiteral("filteredShoppingListProvider")}};
const FutureProvider<QList<ShoppingListItem>> uncompletedShoppingItemsProvider{
    &loadOpen, {.name = QStringLiteral("uncompletedShoppingItemsProvider")}};
const FutureProvider<QList<ShoppingListItem>> completedShoppingItemsProvider{
    &loadCompleted, {.name = QStringLiteral("completedShoppingItemsProvider")}};
const FutureProvider<QList<ShoppingOrdering::Group>> groupedShoppingItemsProvider{
    &loadGrouped, {.name = QStringLiteral("groupedShoppingItemsProvider")}};

} // namespace kivelo
