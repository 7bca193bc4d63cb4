#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/shopping_list_item_image.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivelo {

// The three orders of the shopping list: newest first, by the category's position, by the name.
enum class ShoppingListSortType { createdAt, category, kana };
// "ShoppingListSortType.createdAt" and so on.
QString toString(ShoppingListSortType type);
QString toWire(ShoppingListSortType type);

// One item of the group's shopping list (a `shopping_list_todo_items` row) with the name of its
// category and its pictures, which the data source attaches.
class ShoppingListItem {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString content = {};
        bool isCompleted = false;
        std::optional<QString> memo = {};
        std::optional<int> quantity = {};
        std::optional<QString> categoryId = {};
        std::optional<QString> categoryName = {};
        std::optional<QString> inventoryItemId = {};
        std::optional<QString> inventoryItemName = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        std::optional<QString> createdById = {};
        std::optional<QString> updatedById = {};
        QList<ShoppingListItemImage> images = {};
    };

    explicit ShoppingListItem(Fields fields);

    // Strict reader; keys not listed (the embedded category among them) are ignored. A failure
    // names the key and this record.
    static ShoppingListItem fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    // A copy with the fields `change` sets, any of them (e.g. the pictures the data source attaches).
    template<typename Change>
    ShoppingListItem copyWith(Change change) const {
        Fields f = *_f;
        change(f);
        return ShoppingListItem(std::move(f));
    }
    QString toString() const;
    bool operator==(const ShoppingListItem &other) const;

    const Fields &fields() const { return *_f; }
    const QString &id() const { return _f->id; }
    const QString &groupId() const { return _f->groupId; }
    const QString &content() const { return _f->content; }
    bool isCompleted() const { return _f->isCompleted; }
    const std::optional<QString> &memo() const { return _f->memo; }
    const std::optional<int> &quantity() const { return _f->quantity; }
    const std::optional<QString> &categoryId() const { return _f->categoryId; }
    const std::optional<QString> &categoryName() const { return _f->categoryName; }
    const std::optional<QString> &inventoryItemId() const { return _f->inventoryItemId; }
    const std::optional<QString> &inventoryItemName() const { return _f->inventoryItemName; }
    const Timestamp &createdAt() const { return _f->createdAt; }
    const Timestamp &updatedAt() const { return _f->updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f->deletedAt; }
    const std::optional<QString> &createdById() const { return _f->createdById; }
    const std::optional<QString> &updatedById() const { return _f->updatedById; }
    // In display order.
    const QList<ShoppingListItemImage> &images() const { return _f->images; }

    // A hash of every field, worked out when the item is made (its texts are at hand then): a
    // list of thousands tells its changed items from the ones shown by this number alone.
    size_t contentHash() const { return _contentHash; }

private:
    // Shared: lists of thousands of items are copied, filtered and grouped on every reload.
    std::shared_ptr<const Fields> _f;
    size_t _contentHash = 0;
};

size_t qHash(const ShoppingListItem &item, size_t seed = 0);

// One shopping category of the group (a `shopping_list_todo_categories` row).
class ShoppingListCategory {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString name = {};
        int sortOrder = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        std::optional<QString> createdById = {};
        std::optional<QString> updatedById = {};
    };

    explicit ShoppingListCategory(Fields fields);
    // The stand-in for a look-up that finds nothing: empty ids and name, sort order 999.
    static ShoppingListCategory none();

    static ShoppingListCategory fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    template<typename Change>
    ShoppingListCategory copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return ShoppingListCategory(std::move(f));
    }
    QString toString() const;
    bool operator==(const ShoppingListCategory &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &name() const { return _f.name; }
    int sortOrder() const { return _f.sortOrder; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }
    const std::optional<QString> &createdById() const { return _f.createdById; }
    const std::optional<QString> &updatedById() const { return _f.updatedById; }

private:
    Fields _f;
};

size_t qHash(const ShoppingListCategory &category, size_t seed = 0);

// A new item as the text splitter makes it; written, never read.
class CreateShoppingListItem {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString content = {};
        bool completed = false;
        std::optional<QString> memo = {};
        std::optional<int> quantity = {};
        std::optional<QString> categoryId = {};
        std::optional<QString> inventoryItemId = {};
        std::optional<QString> createdById = {};
        std::optional<QString> updatedById = {};
    };

    explicit CreateShoppingListItem(Fields fields);

    OrderedJsonObject toJson() const;
    template<typename Change>
    CreateShoppingListItem copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return CreateShoppingListItem(std::move(f));
    }
    QString toString() const;
    bool operator==(const CreateShoppingListItem &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &content() const { return _f.content; }
    bool completed() const { return _f.completed; }
    const std::optional<QString> &memo() const { return _f.memo; }
    const std::optional<int> &quantity() const { return _f.quantity; }
    const std::optional<QString> &categoryId() const { return _f.categoryId; }
    const std::optional<QString> &inventoryItemId() const { return _f.inventoryItemId; }
    const std::optional<QString> &createdById() const { return _f.createdById; }
    const std::optional<QString> &updatedById() const { return _f.updatedById; }

private:
    Fields _f;
};

size_t qHash(const CreateShoppingListItem &input, size_t seed = 0);

} // namespace kivelo
