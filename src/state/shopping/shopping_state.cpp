#include "state/shopping/shopping_state.h"

#include "data/shopping_data_source.h"
#include "reactive/elsewhere.h"
#include "reactive/load_from.h"

#include <QTimer>

#include <memory>

namespace kivelo {

namespace {

// What the last load gave, so that the next one is worked out from it: a tick reloads thousands
// of items and changes one.
struct ShoppingLoadMemo {
    QList<ShoppingListItem> items;
    std::optional<ShoppingOrdering::Lists> lists;
};

// Freeing thousands of items on a worker while the window lays out the reload slows both (they
// share the allocator): the copies replaced by the shown instances are freed a moment later.
constexpr std::chrono::milliseconds kFreeReplacedAfter{1000};

// Lets `value` go on a worker once kFreeReplacedAfter has passed.
template <typename T>
void releaseAfterAWhile(T value) {
    auto held = std::make_shared<T>(std::move(value));
    QTimer::singleShot(kFreeReplacedAfter, [held]() mutable { releaseElsewhere(std::move(held)); });
}

// From this many items on, the lists are worked out on a worker.
constexpr qsizetype kListsElsewhereFrom = 4096;

const Provider<std::shared_ptr<ShoppingLoadMemo>> shoppingLoadMemoProvider{
    [](Ref &) { return std::make_shared<ShoppingLoadMemo>(); }, {.name = QStringLiteral("shoppingLoadMemoProvider")}};

QCoro::Task<ShoppingOrdering::Lists> loadLists(Ref ref) {
    const std::optional<QString> categoryId = ref.watch(selectedShoppingCategoryIdProvider);
    const ShoppingListSortType sort = ref.watch(shoppingListSortTypeProvider);
    const std::shared_ptr<ShoppingLoadMemo> memo = ref.watch(shoppingLoadMemoProvider);
    QList<ShoppingListItem> items = co_await ref.future(shoppingListItemsProvider);
    QList<ShoppingListCategory> categories = co_await ref.future(shoppingCategoriesProvider);
    const bool elsewhere = items.size() >= kListsElsewhereFrom;
    auto derive = [previous = memo->lists, items = std::move(items), categories = std::move(categories), categoryId,
                   sort]() mutable {
        return ShoppingOrdering::rederive(previous ? &*previous : nullptr, std::move(items), categories, categoryId,
                                          sort);
    };
    // A long list is worked out on a worker: a first load (or one that changed much) sorts and
    // groups every item, tens of thousands in a busy household, which would hold the window. The
    // lists are shared with the values they came from, which only read them meanwhile. A short
    // one costs less here than the hand-over to another thread.
    std::optional<ShoppingOrdering::Lists> lists;
    if (elsewhere) {
        lists = co_await computeElsewhere(std::move(derive));
    } else {
        lists = derive();
    }
    if (memo->lists) {
        // The values derived from the lists shown until now (the open, completed and grouped
        // items) let go of them as they take the new ones: kept here meanwhile, none of those is
        // the last owner, and the thousands of items the old lists held are let go on a worker.
        releaseAfterAWhile(std::move(*memo->lists));
    }
    memo->lists = *lists;
    const ShoppingOrdering::Lists result = *lists;
    co_return result;
}

// The page's lists from the items, the categories, the selection and the order, settled at once.
const FutureProvider<ShoppingOrdering::Lists> shoppingListsProvider{&loadLists,
                                                                    {.name = QStringLiteral("shoppingListsProvider")}};

QCoro::Task<QList<ShoppingListItem>> loadItems(Ref ref) {
    const std::shared_ptr<ShoppingDataSource> source = ref.watch(shoppingDataSourceProvider);
    const std::shared_ptr<ShoppingLoadMemo> memo = ref.watch(shoppingLoadMemoProvider);
    QList<ShoppingListItem> loaded = co_await source->fetchShoppingListItems();
    // The items that did not change stay the instances shown; the copies just read are thousands
    // of records to free, which a worker thread does so that it does not hold up the window.
    QList<ShoppingListItem> replaced;
    memo->items = ShoppingOrdering::keepUnchanged(memo->items, std::move(loaded), &replaced);
    if (!replaced.isEmpty()) releaseAfterAWhile(std::move(replaced));
    // A copy: QCoro's co_return moves from any non-const value it is given, the memo's too.
    const QList<ShoppingListItem> items = memo->items;
    co_return items;
}

QCoro::Task<QList<ShoppingListItem>> loadFiltered(Ref ref) {
    const ShoppingOrdering::Lists lists = co_await ref.future(shoppingListsProvider);
    co_return lists.filtered;
}

QCoro::Task<QList<ShoppingListItem>> loadOpen(Ref ref) {
    const ShoppingOrdering::Lists lists = co_await ref.future(shoppingListsProvider);
    co_return lists.open;
}

QCoro::Task<QList<ShoppingListItem>> loadCompleted(Ref ref) {
    const ShoppingOrdering::Lists lists = co_await ref.future(shoppingListsProvider);
    co_return lists.completed;
}

QCoro::Task<QList<ShoppingOrdering::Group>> loadGrouped(Ref ref) {
    const ShoppingOrdering::Lists lists = co_await ref.future(shoppingListsProvider);
    co_return lists.groups;
}

} // namespace

const FutureProvider<QList<ShoppingListItem>> shoppingListItemsProvider{
    &loadItems, {.name = QStringLiteral("shoppingListItemsProvider")}};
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
