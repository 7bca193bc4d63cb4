#pragma once

#include "data/preferences_service.h"
#include "model/core/shopping/shopping_list_item.h"
#include "reactive/provider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivelo {

class SupabaseClient;

// The shopping list's only access to the backend: the group's items (with category and pictures),
// item and category writes. The current group and member come from the preferences at each call.
// Requests of one operation are sent one after another; a failure stops the sequence and is thrown
// to the caller.
class ShoppingDataSource {
public:
    explicit ShoppingDataSource(PreferencesService preferences = {}, SupabaseClient *client = nullptr);

    // The group's items, newest first; none without a group. One row that does not read fails the
    // whole list; a picture link that does not read loses only that picture.
    QCoro::Task<QList<ShoppingListItem>> fetchShoppingListItems();
    // The group's categories by position; none without a group.
    QCoro::Task<QList<ShoppingListCategory>> fetchCategories();
    // All items in one insert, then (notify and not empty) one notification row.
    QCoro::Task<void> createShoppingListItems(QList<CreateShoppingListItem> items, bool notify);
    QCoro::Task<void> toggleItemCompletion(QString id, bool completed, QString memberId);
    QCoro::Task<void> updateShoppingListItem(std::optional<QString> categoryId, QString content, QString id,
                                             std::optional<QString> memo, QString memberId);
    QCoro::Task<void> deleteShoppingListItem(QString id);
    // The group's completed items, or only those of the category.
    QCoro::Task<void> deleteCompletedItems(std::optional<QString> categoryId);
    // Appends a category after the group's highest position. Nothing without group or member.
    QCoro::Task<void> createCategory(QString name);
    QCoro::Task<void> updateCategory(QString id, QString name);
    // Makes the category's items uncategorised, then deletes it.
    QCoro::Task<void> deleteCategory(QString id);
    // Writes position i as the sort order of the i-th category, in one transaction; only the order
    // is written, so a name another member changed meanwhile stays.
    QCoro::Task<void> updateCategorySortOrder(QList<ShoppingListCategory> categories);

    // One row of the item read (with its embedded category and picture links) as an item.
    static ShoppingListItem itemFromRow(const QJsonObject &row);

private:
    static QCoro::Task<QList<ShoppingListItem>> runFetchItems(ShoppingDataSource self);
    static QCoro::Task<QList<ShoppingListCategory>> runFetchCategories(ShoppingDataSource self);
    static QCoro::Task<void> runCreateItems(ShoppingDataSource self, QList<CreateShoppingListItem> items, bool notify);
    static QCoro::Task<void> runToggle(ShoppingDataSource self, QString id, bool completed, QString memberId);
    static QCoro::Task<void> runUpdateItem(ShoppingDataSource self, QJsonObject patch, QString id);
    static QCoro::Task<void> runDeleteItem(ShoppingDataSource self, QString id);
    static QCoro::Task<void> runDeleteCompleted(ShoppingDataSource self, std::optional<QString> categoryId);
    static QCoro::Task<void> runCreateCategory(ShoppingDataSource self, QString name);
    static QCoro::Task<void> runUpdateCategory(ShoppingDataSource self, QString id, QString name);
    static QCoro::Task<void> runDeleteCategory(ShoppingDataSource self, QString id);
    static QCoro::Task<void> runReorder(ShoppingDataSource self, QList<ShoppingListCategory> categories);
    SupabaseClient *client() const;

    PreferencesService _preferences;
    SupabaseClient *_client;
};

// Changes the stock of an inventory row when a linked shopping item is completed or reopened.
class InventoryDataSource {
public:
    explicit InventoryDataSource(SupabaseClient *client = nullptr);

    // Adds the quantity on completion and takes it away on reopening, in one backend statement,
    // never below 0. Fails when the row is missing or not the caller's group's.
    QCoro::Task<void> updateInventoryQuantity(QString inventoryItemId, int quantity, bool completed);

private:
    static QCoro::Task<void> runUpdate(InventoryDataSource self, QString inventoryItemId, int quantity, bool completed);
    SupabaseClient *client() const;

    SupabaseClient *_client;
};

inline const Provider<std::shared_ptr<ShoppingDataSource>> shoppingDataSourceProvider{
    [](Ref &ref) { return std::make_shared<ShoppingDataSource>(ref.watch(preferencesServiceProvider), nullptr); },
    {.keepAlive = true, .name = QStringLiteral("shoppingDataSourceProvider")}};

inline const Provider<std::shared_ptr<InventoryDataSource>> inventoryDataSourceProvider{
    [](Ref &) { return std::make_shared<InventoryDataSource>(nullptr); },
    {.keepAlive = true, .name = QStringLiteral("inventoryDataSourceProvider")}};

} // namespace kivelo
