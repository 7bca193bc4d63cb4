/*
 * Moves the link between a shopping item and its picture from JSON to memory and back by way of
 * one field table. Reading fills a Fields value from the table, and the constructor moves it into
 * the record. Writing, printing, comparing and hashing walk the same table, so a new member also
 * needs a row there.
 */
#include "model/core/media/shopping_list_item_image.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ShoppingListItemImageFields = ShoppingListItemImage::Fields;
using record::Read;

// Rows stand in the order of Fields, which is the key order that toJson promises. Only app_image
// may be null or missing, and it needs the nested reader because its value is a whole record.
const auto kShoppingListItemImageFields = record::describe<ShoppingListItemImageFields>(
    "ShoppingListItemImage",
    record::field("id", &ShoppingListItemImageFields::id, "id", Read::required),
    record::field("shoppingListTodoItemId", &ShoppingListItemImageFields::shoppingListTodoItemId, "shopping_list_todo_item_id", Read::required),
    record::field("imageId", &ShoppingListItemImageFields::imageId, "image_id", Read::required),
    record::field("displayOrder", &ShoppingListItemImageFields::displayOrder, "display_order", Read::required | Read::anyNumber),
    record::field("createdAt", &ShoppingListItemImageFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &ShoppingListItemImageFields::updatedAt, "updated_at", Read::required),
    record::field("appImage", &ShoppingListItemImageFields::appImage, "app_image", Read::nullable, record::nested<AppImage>));

} // namespace

ShoppingListItemImage::ShoppingListItemImage(Fields fields) : _f(std::move(fields)) {}

ShoppingListItemImage ShoppingListItemImage::fromJson(const QJsonObject& json) {
    return ShoppingListItemImage(kShoppingListItemImageFields.readNamed(json));
}
OrderedJsonObject ShoppingListItemImage::toJson() const { return kShoppingListItemImageFields.toJson(_f); }
QString ShoppingListItemImage::toString() const { return kShoppingListItemImageFields.toString(_f); }
bool ShoppingListItemImage::operator==(const ShoppingListItemImage& other) const {
    return kShoppingListItemImageFields.equal(_f, other._f);
}
// Uses the same table as operator==, because links that compare equal must also hash equal in a
// QHash or QSet.
size_t qHash(const ShoppingListItemImage& link, size_t seed) { return kShoppingListItemImageFields.hash(link.fields(), seed); }

} // namespace kivelo
