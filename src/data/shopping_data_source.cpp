/*
 * Reads and writes a group's shopping items and categories and adjusts inventory stock, all
 * through queries on the backend client. Each public method hands a copy of its data source and
 * its arguments by value to a run coroutine, so a suspended request does not depend on the
 * caller's object staying alive. Small builders turn arguments into JSON rows and patches, and
 * itemFromRow turns an answered row back into an item. Fetching, creating a category and clearing
 * completed items first load the group id from the preferences and do nothing without one.
 * Reordering and stock changes have two routes, a server function and plain row updates, chosen by
 * OptionalRpc.
 */
#include "data/shopping_data_source.h"
#include "data/create_once.h"
#include "data/listed_rows.h"

#include "data/json_values.h"
#include "data/optional_rpc.h"
#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/uuid.h"
#include "supabase/supabase_client.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcShopping, "ShoppingDataSource")

const QString kItems = u"shopping_list_todo_items"_s;
const QString kShoppingCategories = u"shopping_list_todo_categories"_s;
const QString kNotifications = u"shopping_list_notifications"_s;
// kItemSelect spells this column out as text, so a renamed column has to be changed in both
// places.
const QString kCategoryColumn = u"shopping_list_todo_category_id"_s;
// Serves as the table name inside kItemSelect and as the key under which the answered row carries
// the links, which itemFromRow reads and then removes.
const QString kLinks = u"shopping_list_todo_item_images"_s;
const QString kInventory = u"inventory_items"_s;
// The server functions for the category order and for the stock; reorderCategoriesByRows and
// adjustQuantityByRows do the same work without them.
const QString kReorder = u"reorder_shopping_list_categories"_s;
const QString kAdjust = u"adjust_inventory_quantity"_s;
// How often a stock change is tried again when another member changed the stock in between.
constexpr int kAdjustAttempts = 5;

// Every item column, its category through the item's category column, and its picture links with
// the stored picture of each.
const QString kItemSelect = uR"(
    *,
    shopping_list_todo_category:shopping_list_todo_category_id (
      id,
      name,
      sort_order
    ),
    shopping_list_todo_item_images (
      id,
      image_id,
      display_order,
      created_at,
      updated_at,
      app_images (
        id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, created_at, updated_at, mime_type
      )
    )
)"_s;

// An absent number is sent as an explicit null, so the column is still part of the row; 0 stays 0
// and is not taken for absent.
QJsonValue intOrNull(const std::optional<int> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Request bodies are built outside the coroutines: the compiler mishandles brace-initialiser lists
// inside coroutine bodies.
QJsonArray itemRows(const QList<CreateShoppingListItem> &items) {
    // Taken once before the loop, so all items added together carry the same creation time and
    // sort as one block in the fetch, which orders by created_at.
    const QString now = Timestamp::nowUtc().toIso8601();
    QJsonArray rows;
    for (const CreateShoppingListItem &item : items) {
        QJsonObject o;
        // The id comes with the item and is not made here, so building the rows again from the
        // same items names the same rows.
        o.insert(u"id"_s, item.id());
        o.insert(u"group_id"_s, item.groupId());
        o.insert(u"content"_s, item.content());
        o.insert(u"completed"_s, item.completed());
        o.insert(u"memo"_s, textOrNull(item.memo()));
        o.insert(u"quantity"_s, intOrNull(item.quantity()));
        o.insert(kCategoryColumn, textOrNull(item.categoryId()));
        o.insert(u"created_by_id"_s, textOrNull(item.createdById()));
        o.insert(u"updated_by_id"_s, textOrNull(item.updatedById()));
        o.insert(u"created_at"_s, now);
        o.insert(u"updated_at"_s, now);
        rows.append(o);
    }
    return rows;
}

// The caller must have checked that the list has a first item; group and creator are taken from it
// and stand for the whole list.
QJsonObject notificationRow(const CreateShoppingListItem &first) {
    QJsonObject o;
    // One notification per added list, named by its first item: sent again, it is the same row.
    o.insert(u"id"_s, linkRowId({first.id(), u"notification"_s}));
    o.insert(u"group_id"_s, first.groupId());
    o.insert(u"created_by_id"_s, textOrNull(first.createdById()));
    return o;
}

// Holds the completion state and who changed it when, and leaves out the text columns, so ticking
// an item does not overwrite an edit another member made to its content or memo.
QJsonObject shoppingCompletionPatch(bool completed, const QString &memberId) {
    QJsonObject o;
    o.insert(u"completed"_s, completed);
    o.insert(u"updated_by_id"_s, memberId);
    o.insert(u"updated_at"_s, Timestamp::nowUtc().toIso8601());
    return o;
}

// An absent memo or category is written as null and not skipped: saving without a category id
// takes the item out of its category. Callers therefore pass the full new state of these fields,
// not just the changed ones. Quantity and completion are not touched.
QJsonObject itemPatch(const std::optional<QString> &categoryId, const QString &content,
                      const std::optional<QString> &memo, const QString &memberId) {
    QJsonObject o;
    o.insert(u"content"_s, content);
    o.insert(u"memo"_s, textOrNull(memo));
    o.insert(kCategoryColumn, textOrNull(categoryId));
    o.insert(u"updated_by_id"_s, memberId);
    o.insert(u"updated_at"_s, Timestamp::nowUtc().toIso8601());
    return o;
}

// Makes a new random id on each call, so the row has to be built once per category; a second call
// with the same name describes a second category.
QJsonObject shoppingCategoryRow(const QString &name, const QString &groupId, const QString &memberId, int sortOrder) {
    QJsonObject o;
    o.insert(u"id"_s, Uuid::v4());
    o.insert(u"name"_s, name);
    o.insert(u"group_id"_s, groupId);
    o.insert(u"created_by_id"_s, memberId);
    o.insert(u"sort_order"_s, sortOrder);
    o.insert(u"created_at"_s, Timestamp::now().toIso8601());
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

// Without a member id the rename still goes through and updated_by_id is set to null, which clears
// the name of whoever changed it before.
QJsonObject shoppingNamePatch(const QString &name, const std::optional<QString> &memberId) {
    QJsonObject o;
    o.insert(u"name"_s, name);
    o.insert(u"updated_by_id"_s, textOrNull(memberId));
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

// Clears the category column alone; runDeleteCategory sends it to all items of the category at
// once.
QJsonObject noShoppingCategory() {
    QJsonObject o;
    o.insert(kCategoryColumn, QJsonValue(QJsonValue::Null));
    return o;
}

// The positions are not sent as numbers: the order of the ids in the array is the new order, so
// the list must arrive here already sorted as wanted.
QJsonObject reorderArguments(const QString &groupId, const QList<ShoppingListCategory> &categories) {
    QJsonArray ids;
    for (const ShoppingListCategory &category : categories) ids.append(category.id());
    QJsonObject o;
    o.insert(u"_group_id"_s, groupId);
    o.insert(u"_ids"_s, ids);
    return o;
}

// Leaves out the name on purpose of the fallback reorder, which must not write back a name that is
// out of date.
QJsonObject sortOrderPatch(int position) {
    QJsonObject o;
    o.insert(u"sort_order"_s, position);
    o.insert(u"updated_at"_s, Timestamp::now().toIso8601());
    return o;
}

// Takes the final stock, not the change; adjustQuantityByRows computes it with adjustedQuantity
// first.
QJsonObject quantityPatch(int quantity) {
    QJsonObject o;
    o.insert(u"quantity"_s, quantity);
    o.insert(u"updated_at"_s, Timestamp::nowUtc().toIso8601());
    return o;
}

// The stock after adding `delta`, never below 0 and without overflowing.
int adjustedQuantity(qint64 stored, int delta) {
    // The sum is formed in 64 bits and only then narrowed. Stored 3 with delta -5 gives -2 and
    // becomes 0; stored 2147483647 with delta 1 gives 2147483648 and becomes 2147483647, where an
    // int sum would overflow.
    return static_cast<int>(std::clamp<qint64>(stored + delta, 0, std::numeric_limits<int>::max()));
}

// The categories' order without the server function: one update per category of its position
// alone, so a name another member changed meanwhile stays. The category must lie in the group; a
// failure part-way leaves a mixed order that sending the same order again puts right.
QCoro::Task<void> reorderCategoriesByRows(SupabaseClient *client, QString groupId, QList<ShoppingListCategory> categories) {
    // Positions count from 0, so three categories get 0, 1 and 2. The updates run one after
    // another, each awaited before the next is sent.
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const QJsonArray changed = co_await client->from(kShoppingCategories)
                                       .update(sortOrderPatch(static_cast<int>(i)))
                                       .eq(u"id"_s, categories.at(i).id())
                                       .eq(u"group_id"_s, groupId)
                                       .select(u"id"_s)
                                       .rows();
        // The update asks for the ids of the rows it changed. An empty answer means that no row
        // matched both the id and the group, which would otherwise pass for a success.
        if (changed.isEmpty()) {
            throw Exception(u"Category not found"_s);
        }
    }
}

// The stock change without the server function: read, then write the new value only if the stock
// is still the one read (the filter on the old quantity), so a change another member made in
// between is never overwritten; on such a clash the change is computed again from the new value.
QCoro::Task<void> adjustQuantityByRows(SupabaseClient *client, QString id, int delta) {
    // Each round reads the stock afresh. With stock 4 and delta -1 it writes 3 where the quantity
    // is still 4; if another member has set it to 6 meanwhile, nothing matches, and the next round
    // reads 6 and writes 5.
    for (int attempt = 0; attempt < kAdjustAttempts; ++attempt) {
        const QJsonObject row = co_await client->from(kInventory).select(u"quantity"_s).eq(u"id"_s, id).single();
        const qint64 stored = JsonReader(row).integer(u"quantity"_s);
        const QJsonArray written = co_await client->from(kInventory)
                                       .update(quantityPatch(adjustedQuantity(stored, delta)))
                                       .eq(u"id"_s, id)
                                       .eq(u"quantity"_s, stored)
                                       .select(u"id"_s)
                                       .rows();
        // A returned row proves that the filter on the old quantity matched and the new value is
        // stored. Trying again after that would apply the delta twice.
        if (!written.isEmpty()) {
            co_return;
        }
    }
    // Reached when all five rounds clashed; none of them wrote anything, so the caller may repeat
    // the whole change.
    throw Exception(u"The stock kept changing; try again"_s);
}

// The delta keeps its sign: positive adds to the stock, negative takes from it.
QJsonObject adjustArguments(const QString &id, int delta) {
    QJsonObject o;
    o.insert(u"_inventory_item_id"_s, id);
    o.insert(u"_delta"_s, delta);
    return o;
}

// One picture link of an item row; throws when a value does not read.
ShoppingListItemImage pictureFromLink(const QJsonObject &link, const QString &itemId) {
    const JsonReader r(link);
    ShoppingListItemImage::Fields f;
    f.id = r.string(u"id"_s);
    // The select does not ask for the item's id within each link, so it is handed in from the
    // surrounding row.
    f.shoppingListTodoItemId = itemId;
    f.imageId = r.string(u"image_id"_s);
    // A link without a position counts as 0 and so sorts to the front, together with any others at
    // 0.
    f.displayOrder = r.truncatedOrNull<int>(u"display_order"_s).value_or(0);
    f.createdAt = r.timestamp(u"created_at"_s);
    f.updatedAt = r.timestamp(u"updated_at"_s);
    try {
        f.appImage = AppImage::fromJson(r.object(u"app_images"_s));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(u"app_images"_s);
    }
    return ShoppingListItemImage(std::move(f));
}

} // namespace

ShoppingDataSource::ShoppingDataSource(PreferencesService preferences, SupabaseClient *client)
    : _preferences(preferences), _client(client) {}

// The stored pointer goes through dataSourceClient at each use, so the methods here call client()
// and do not read _client directly.
SupabaseClient *ShoppingDataSource::client() const { return dataSourceClient(_client); }

// Builds the item in two steps: the picture links are read here one by one, the remaining columns
// by ShoppingListItem::fromJson. A picture that does not read costs only that picture, while a bad
// item column throws, and runFetchItems then leaves the whole item out.
ShoppingListItem ShoppingDataSource::itemFromRow(const QJsonObject &row) {
    const JsonReader r(row);
    const std::optional<QJsonObject> category = r.objectOrNull(u"shopping_list_todo_category"_s);
    // A row whose links are null or absent gives an item without pictures, not an error.
    const QJsonArray links = r.arrayOrNull(kLinks).value_or(QJsonArray());
    const QString itemId = r.string(u"id"_s);

    QList<ShoppingListItemImage> pictures;
    pictures.reserve(links.size());
    for (const QJsonValue &value : links) {
        const QJsonObject link = value.toObject();
        // The link can be there while its picture record is not, and then there is nothing to
        // show. A link that is no JSON object ends here too, as toObject makes it an empty object.
        if (link.value(u"app_images"_s).isNull() || link.value(u"app_images"_s).isUndefined()) {
            qCDebug(lcShopping).noquote().nospace()
                << "fetchShoppingListItems: skipping image without app_images, imageId="
                << link.value(u"image_id"_s).toString();
            continue;
        }
        // Caught per link, so the loop goes on with the next picture.
        try {
            pictures.append(pictureFromLink(link, itemId));
        } catch (const std::exception &e) {
            qCWarning(lcShopping).noquote().nospace() << "fetchShoppingListItems: error parsing image: " << e.what();
        }
    }
    // The sort is stable, so pictures sharing a position keep the order of the answer: positions
    // 2, 0, 0 become the two zeros as they came, then the 2.
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto &a, const auto &b) {
        return a.displayOrder() < b.displayOrder();
    });

    // Works on a copy, as the row is const. The links are taken out because they were read above,
    // and the embedded category's name is laid flat as category_name; without a category that key
    // is null.
    QJsonObject copy = row;
    copy.remove(kLinks);
    copy.insert(u"category_name"_s,
                category ? category->value(u"name"_s) : QJsonValue(QJsonValue::Null));
    const ShoppingListItem item = ShoppingListItem::fromJson(copy);
    // The pictures are moved into the new item, so the local list must not be used after this.
    return item.copyWith([&pictures](ShoppingListItem::Fields &f) { f.images = std::move(pictures); });
}

// --- reads --------------------------------------------------------------------------------------

QCoro::Task<QList<ShoppingListItem>> ShoppingDataSource::fetchShoppingListItems() { return runFetchItems(*this); }

// The copy of the data source lives in the coroutine's frame, so the preferences and the client
// stay reachable after each suspension.
QCoro::Task<QList<ShoppingListItem>> ShoppingDataSource::runFetchItems(ShoppingDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    qCDebug(lcShopping).noquote().nospace() << "fetchShoppingListItems: groupId=" << groupId.value_or(QString());
    // No group means an empty list without any request, so the caller cannot tell this from a
    // group without items.
    if (!groupId) {
        co_return QList<ShoppingListItem>{};
    }
    // Read into items where the answer is parsed (a worker thread for a large one).
    const auto readItems = [](const QJsonArray &rows) {
        // The reader captures nothing from the coroutine, so it shares no local state with it when
        // it runs on another thread.
        qCDebug(lcShopping).nospace() << "fetchShoppingListItems: response count=" << rows.size();
        QList<ShoppingListItem> items;
        items.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonValue row = rows.at(i);
            try {
                // Thrown into the catch just below, so a row that is no object is logged with its
                // index, such as [3], and skipped like any other unreadable row.
                if (!row.isObject()) {
                    throw RecordFormatException(u"[%1]"_s.arg(i), JsonReader::mismatch("object", row));
                }
                items.append(itemFromRow(row.toObject()));
            } catch (const std::exception &e) {
                // Left out, so one row another member's client stored does not empty the list for
                // everyone. The row's id only: the rest is what members typed.
                qCWarning(lcShopping).noquote().nospace()
                    << "fetchShoppingListItems: error parsing item: " << e.what()
                    << ", id=" << row.toObject().value(u"id"_s).toString();
            }
        }
        return items;
    };
    QList<ShoppingListItem> items;
    try {
        // Newest items come first, and rows without a creation time go to the end.
        items = co_await self.client()
                    ->from(kItems)
                    .select(kItemSelect)
                    .eq(u"group_id"_s, *groupId)
                    .order(u"created_at"_s, SortOrder::descending, NullsOrder::last)
                    .rowsAs(readItems);
    } catch (const std::exception &e) {
        qCWarning(lcShopping).noquote().nospace() << "fetchShoppingListItems: error: " << e.what();
        // Passed on after logging, so a failed request does not look like an empty list.
        throw;
    }
    co_return items;
}

QCoro::Task<QList<ShoppingListCategory>> ShoppingDataSource::fetchCategories() { return runFetchCategories(*this); }

QCoro::Task<QList<ShoppingListCategory>> ShoppingDataSource::runFetchCategories(ShoppingDataSource self) {
    const auto groupId = co_await self._preferences.loadGroupId();
    if (!groupId) {
        co_return QList<ShoppingListCategory>{};
    }
    // Sorted by the position that creating and reordering write; categories without one come last.
    const QJsonArray rows = co_await self.client()
                                ->from(kShoppingCategories)
                                .select(u"*"_s)
                                .eq(u"group_id"_s, *groupId)
                                .order(u"sort_order"_s, SortOrder::ascending, NullsOrder::last)
                                .rows();
    co_return listedRows(rows, &ShoppingListCategory::fromJson, "ShoppingListCategory");
}

// --- items --------------------------------------------------------------------------------------

QCoro::Task<void> ShoppingDataSource::createShoppingListItems(QList<CreateShoppingListItem> items, bool notify) {
    return runCreateItems(*this, std::move(items), notify);
}

// The items are stored before the notification. If storing them fails, the exception ends the
// coroutine, and no member is told of items that are not there.
QCoro::Task<void> ShoppingDataSource::runCreateItems(ShoppingDataSource self, QList<CreateShoppingListItem> items,
                                                     bool notify) {
    SupabaseClient *client = self.client();
    co_await insertOnce(client, kItems, itemRows(items));
    // The check for an empty list is needed even when notify is set, because first() requires at
    // least one element.
    if (notify && !items.isEmpty()) co_await insertOnce(client, kNotifications, notificationRow(items.first()));
}

QCoro::Task<void> ShoppingDataSource::toggleItemCompletion(QString id, bool completed, QString memberId) {
    return runToggle(*this, std::move(id), completed, std::move(memberId));
}

QCoro::Task<void> ShoppingDataSource::runToggle(ShoppingDataSource self, QString id, bool completed,
                                                QString memberId) {
    // No rows are asked back here, so the call does not tell whether the id matched an item.
    co_await self.client()->from(kItems).update(shoppingCompletionPatch(completed, memberId)).eq(u"id"_s, id).execute();
}

QCoro::Task<void> ShoppingDataSource::updateShoppingListItem(std::optional<QString> categoryId, QString content,
                                                             QString id, std::optional<QString> memo,
                                                             QString memberId) {
    // The patch is built before the coroutine starts, so updated_at is the time of the call, and
    // the coroutine needs only the finished JSON and the id.
    return runUpdateItem(*this, itemPatch(categoryId, content, memo, memberId), std::move(id));
}

QCoro::Task<void> ShoppingDataSource::runUpdateItem(ShoppingDataSource self, QJsonObject patch, QString id) {
    co_await self.client()->from(kItems).update(patch).eq(u"id"_s, id).execute();
}

QCoro::Task<void> ShoppingDataSource::deleteShoppingListItem(QString id) { return runDeleteItem(*this, std::move(id)); }

QCoro::Task<void> ShoppingDataSource::runDeleteItem(ShoppingDataSource self, QString id) {
    co_await self.client()->from(kItems).delete_().eq(u"id"_s, id).execute();
}

QCoro::Task<void> ShoppingDataSource::deleteCompletedItems(std::optional<QString> categoryId) {
    return runDeleteCompleted(*this, std::move(categoryId));
}

QCoro::Task<void> ShoppingDataSource::runDeleteCompleted(ShoppingDataSource self, std::optional<QString> categoryId) {
    const auto groupId = co_await self._preferences.loadGroupId();
    // Ends before the delete is built, so it is not sent without its group filter.
    if (!groupId) {
        co_return;
    }
    PostgrestQuery query = self.client()->from(kItems).delete_();
    query.eq(u"group_id"_s, *groupId).eq(u"completed"_s, true);
    // The query is put together in steps because this filter is optional. Without a category id,
    // completed items of the whole group go, including those in no category; with one, only those
    // in that category.
    if (categoryId) {
        query.eq(kCategoryColumn, *categoryId);
    }
    co_await query.execute();
}

// --- categories ---------------------------------------------------------------------------------

QCoro::Task<void> ShoppingDataSource::createCategory(QString name) { return runCreateCategory(*this, std::move(name)); }

QCoro::Task<void> ShoppingDataSource::runCreateCategory(ShoppingDataSource self, QString name) {
    const auto groupId = co_await self._preferences.loadGroupId();
    const auto memberId = co_await self._preferences.loadUserId();
    // Both ids are needed for the row. If either is absent, the call ends normally and creates
    // nothing, so the caller gets no error.
    if (!groupId || !memberId) {
        co_return;
    }
    SupabaseClient *client = self.client();
    const TableAccess categories(kShoppingCategories);
    // Awaited before the row is built, because the position is one of its columns.
    const int next = co_await categories.nextSortOrder(client, *groupId);
    co_await insertOnce(client, kShoppingCategories, shoppingCategoryRow(name, *groupId, *memberId, next));
}

QCoro::Task<void> ShoppingDataSource::updateCategory(QString id, QString name) {
    return runUpdateCategory(*this, std::move(id), std::move(name));
}

QCoro::Task<void> ShoppingDataSource::runUpdateCategory(ShoppingDataSource self, QString id, QString name) {
    // Unlike in runCreateCategory, an absent member id does not stop the change; it is recorded as
    // null.
    const auto memberId = co_await self._preferences.loadUserId();
    co_await self.client()->from(kShoppingCategories).update(shoppingNamePatch(name, memberId)).eq(u"id"_s, id).execute();
}

QCoro::Task<void> ShoppingDataSource::deleteCategory(QString id) { return runDeleteCategory(*this, std::move(id)); }

QCoro::Task<void> ShoppingDataSource::runDeleteCategory(ShoppingDataSource self, QString id) {
    SupabaseClient *client = self.client();
    // The items let go of the category before it is deleted, so they remain as items without a
    // category and do not point at a row that is gone. The two requests are separate: if the
    // second fails, the category stays behind empty, and deleting it again finishes the work.
    co_await client->from(kItems).update(noShoppingCategory()).eq(kCategoryColumn, id).execute();
    co_await TableAccess(kShoppingCategories).deleteById(client, id);
}

QCoro::Task<void> ShoppingDataSource::updateCategorySortOrder(QList<ShoppingListCategory> categories) {
    return runReorder(*this, std::move(categories));
}

QCoro::Task<void> ShoppingDataSource::runReorder(ShoppingDataSource self, QList<ShoppingListCategory> categories) {
    SupabaseClient *client = self.client();
    if (categories.isEmpty()) {
        // An order of no categories names no household for the server function: it goes as an
        // upsert of no rows, which stores nothing on any backend.
        co_await client->from(kShoppingCategories).upsert(QJsonArray{}).execute();
        co_return;
    }
    // The categories' own group: they are all of one household.
    const QString groupId = categories.first().groupId();
    // The arguments and the group id are locals of the coroutine's frame, which the two lambdas
    // below capture by reference; they must stay alive until the awaited call has ended.
    const QJsonObject arguments = reorderArguments(groupId, categories);
    // The first lambda is the route through the server function, the second the one row by row.
    // Both give the categories positions in list order.
    co_await OptionalRpc::call<void>(
        client, kReorder, [&] { return client->rpc(kReorder, arguments).execute(); },
        [&] { return reorderCategoriesByRows(client, groupId, categories); });
}

// --- stock --------------------------------------------------------------------------------------

InventoryDataSource::InventoryDataSource(SupabaseClient *client) : _client(client) {}

// As in ShoppingDataSource, the client is resolved at each use.
SupabaseClient *InventoryDataSource::client() const { return dataSourceClient(_client); }

QCoro::Task<void> InventoryDataSource::updateInventoryQuantity(QString inventoryItemId, int quantity, bool completed) {
    return runUpdate(*this, std::move(inventoryItemId), quantity, completed);
}

QCoro::Task<void> InventoryDataSource::runUpdate(InventoryDataSource self, QString inventoryItemId, int quantity,
                                                 bool completed) {
    // The backend adds and floors in one statement: two members ticking linked items at once both
    // count, and the stock never goes below 0.
    SupabaseClient *client = self.client();
    // Ticking an item adds its quantity to the stock and unticking takes it away: quantity 3 gives
    // +3 or -3. Because the stock stops at 0, the two do not always cancel out: from stock 1,
    // unticking gives 0, and ticking again gives 3.
    const int delta = completed ? quantity : -quantity;
    const QJsonObject arguments = adjustArguments(inventoryItemId, delta);
    // Both routes get the same signed delta and not a final stock, so each can apply it to the
    // value stored at that moment.
    co_await OptionalRpc::call<void>(
        client, kAdjust, [&] { return client->rpc(kAdjust, arguments).execute(); },
        [&] { return adjustQuantityByRows(client, inventoryItemId, delta); });
}

} // namespace kivelo
