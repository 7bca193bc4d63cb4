/*
 * Maps shopping items, categories and new-item input to and from JSON, and sort types to text.
 * Each record has its own field table, which its JSON, text, equality and hash functions share. An
 * item read from JSON passes through the constructor, which moves its Fields into a shared
 * constant block and then hashes that block once. Categories and new-item input hold their Fields
 * directly, and new-item input can be written but not read.
 */
#include "model/core/shopping/shopping_list_item.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

// The switch has no default, so a compiler can warn when a new sort type is not handled.
QString toWire(ShoppingListSortType type) {
    switch (type) {
    case ShoppingListSortType::createdAt: return QStringLiteral("createdAt");
    case ShoppingListSortType::category: return QStringLiteral("category");
    case ShoppingListSortType::kana: return QStringLiteral("kana");
    }
    // Reached just by a value outside the enum, such as one made by a cast; it is treated as
    // createdAt.
    return QStringLiteral("createdAt");
}

// Built on toWire, so kana gives "ShoppingListSortType.kana", and a changed wire text changes this
// one as well.
QString toString(ShoppingListSortType type) { return QStringLiteral("ShoppingListSortType.") + toWire(type); }

namespace {

using record::Read;

// The pictures: each element an object read by the picture link's own reader.
QList<ShoppingListItemImage> readImages(const JsonReader &r, const QString &key) {
    const QJsonArray list = r.array(key);
    QList<ShoppingListItemImage> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue value = list.at(i);
        // Made before the checks because both kinds of failure use it: the key "images" and index
        // 2 give "images[2]".
        const QString path = key + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        // toObject() turns a value that is not an object into an empty object, so without this
        // check the wrong type would be hidden from the error.
        if (!value.isObject()) {
            throw RecordFormatException(path, JsonReader::mismatch("object", value));
        }
        try {
            out.append(ShoppingListItemImage::fromJson(value.toObject()));
        } catch (const RecordFormatException &e) {
            // Adds the element's position to the error from inside the picture; other exception
            // types pass through unchanged.
            throw e.nestedIn(path);
        }
    }
    return out;
}

using I = ShoppingListItem::Fields;
// Member and key names differ in places: isCompleted is read from "completed", and categoryId from
// "shopping_list_todo_category_id". A missing "images" gives an empty list, while a missing
// "created_at" fails the read.
const auto kItemFields = record::describe<I>(
    "ShoppingListItem",
    record::field("id", &I::id, "id", Read::required),
    record::field("groupId", &I::groupId, "group_id", Read::required),
    record::field("content", &I::content, "content", Read::required),
    record::field("isCompleted", &I::isCompleted, "completed", Read::orDefault),
    record::field("memo", &I::memo, "memo", Read::nullable),
    record::field("quantity", &I::quantity, "quantity", Read::nullable | Read::anyNumber),
    record::field("categoryId", &I::categoryId, "shopping_list_todo_category_id", Read::nullable),
    record::field("categoryName", &I::categoryName, "category_name", Read::nullable),
    record::field("inventoryItemId", &I::inventoryItemId, "inventory_item_id", Read::nullable),
    record::field("inventoryItemName", &I::inventoryItemName, "inventory_item_name", Read::nullable),
    record::field("createdAt", &I::createdAt, "created_at", Read::required),
    record::field("updatedAt", &I::updatedAt, "updated_at", Read::required),
    record::field("deletedAt", &I::deletedAt, "deleted_at", Read::nullable),
    record::field("createdById", &I::createdById, "created_by_id", Read::nullable),
    record::field("updatedById", &I::updatedById, "updated_by_id", Read::nullable),
    record::field("images", &I::images, "images", Read::orDefault, readImages));

using C = ShoppingListCategory::Fields;
// sortOrder is required here, so a row without "sort_order" fails instead of quietly taking
// position 0.
const auto kCategoryFields = record::describe<C>(
    "ShoppingListCategory",
    record::field("id", &C::id, "id", Read::required),
    record::field("groupId", &C::groupId, "group_id", Read::required),
    record::field("name", &C::name, "name", Read::required),
    record::field("sortOrder", &C::sortOrder, "sort_order", Read::required | Read::anyNumber),
    record::field("createdAt", &C::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &C::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &C::deletedAt, "deleted_at", Read::nullable),
    record::field("createdById", &C::createdById, "created_by_id", Read::nullable),
    record::field("updatedById", &C::updatedById, "updated_by_id", Read::nullable));

using N = CreateShoppingListItem::Fields;
// This output is not input for ShoppingListItem::fromJson: it has no "created_at" or "updated_at",
// which are required there, and it puts the category under "category_id".
const auto kCreateFields = record::describe<N>(
    "CreateShoppingListItem",
    record::written("id", &N::id, "id"),
    record::written("groupId", &N::groupId, "group_id"),
    record::written("content", &N::content, "content"),
    record::written("completed", &N::completed, "completed"),
    record::written("memo", &N::memo, "memo"),
    record::written("quantity", &N::quantity, "quantity"),
    record::written("categoryId", &N::categoryId, "category_id"),
    record::written("inventoryItemId", &N::inventoryItemId, "inventory_item_id"),
    record::written("createdById", &N::createdById, "created_by_id"),
    record::written("updatedById", &N::updatedById, "updated_by_id"));

} // namespace

// --- ShoppingListItem ---------------------------------------------------------------------------

ShoppingListItem::ShoppingListItem(Fields fields)
    : _f(std::make_shared<const Fields>(std::move(fields))), _contentHash(kItemFields.hash(*_f, 0)) {}

ShoppingListItem ShoppingListItem::fromJson(const QJsonObject &json) {
    return ShoppingListItem(kItemFields.readNamed(json));
}
OrderedJsonObject ShoppingListItem::toJson() const { return kItemFields.toJson(*_f); }
QString ShoppingListItem::toString() const { return kItemFields.toString(*_f); }
// Copies share one block of constant Fields, so the same pointer proves equality at once; items
// built separately are compared through the table. A moved-from item has no block and must be
// assigned again before it is read.
bool ShoppingListItem::operator==(const ShoppingListItem &other) const {
    return _f == other._f || kItemFields.equal(*_f, *other._f);
}
// Hashes the record again because the stored contentHash() was made with seed 0; the two numbers
// agree for that seed.
size_t qHash(const ShoppingListItem &item, size_t seed) { return kItemFields.hash(item.fields(), seed); }

// --- ShoppingListCategory -----------------------------------------------------------------------

ShoppingListCategory::ShoppingListCategory(Fields fields) : _f(std::move(fields)) {}

// Builds a new value on each call. The results compare equal, so a look-up's answer can be tested
// against none().
ShoppingListCategory ShoppingListCategory::none() {
    Fields f;
    // In an ascending sort this comes after categories with positions up to 998, but a category at
    // 1000 would still follow it.
    f.sortOrder = 999;
    return ShoppingListCategory(std::move(f));
}

ShoppingListCategory ShoppingListCategory::fromJson(const QJsonObject &json) {
    return ShoppingListCategory(kCategoryFields.readNamed(json));
}
OrderedJsonObject ShoppingListCategory::toJson() const { return kCategoryFields.toJson(_f); }
QString ShoppingListCategory::toString() const { return kCategoryFields.toString(_f); }
bool ShoppingListCategory::operator==(const ShoppingListCategory &other) const {
    return kCategoryFields.equal(_f, other._f);
}
// Worked out on each call, as a category keeps no stored hash the way an item does.
size_t qHash(const ShoppingListCategory &category, size_t seed) {
    return kCategoryFields.hash(category.fields(), seed);
}

// --- CreateShoppingListItem ---------------------------------------------------------------------

CreateShoppingListItem::CreateShoppingListItem(Fields fields) : _f(std::move(fields)) {}

// Writes the values as they were built; no id or other value is filled in here.
OrderedJsonObject CreateShoppingListItem::toJson() const { return kCreateFields.toJson(_f); }
QString CreateShoppingListItem::toString() const { return kCreateFields.toString(_f); }
bool CreateShoppingListItem::operator==(const CreateShoppingListItem &other) const {
    return kCreateFields.equal(_f, other._f);
}
size_t qHash(const CreateShoppingListItem &input, size_t seed) { return kCreateFields.hash(input.fields(), seed); }

} // namespace kivelo
