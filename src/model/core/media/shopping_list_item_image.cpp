#include "model/core/media/shopping_list_item_image.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ShoppingListItemImage::Fields;
using record::Read;

// The picture read along; a failure inside it names "app_image.<key>" and the picture's record.
AppImage readPicture(const JsonReader& r, const QString& key) {
    const QJsonObject picture = r.object(key);
    try {
        return AppImage::fromJson(picture);
    } catch (const RecordFormatException& e) {
        throw e.nestedIn(key);
    }
}

const auto kFields = record::describe<F>(
    "ShoppingListItemImage",
    record::field("id", &F::id, "id", Read::required),
    record::field("shoppingListTodoItemId", &F::shoppingListTodoItemId, "shopping_list_todo_item_id", Read::required),
    record::field("imageId", &F::imageId, "image_id", Read::required),
    record::field("displayOrder", &F::displayOrder, "display_order", Read::required | Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::required),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::required),
    record::field("appImage", &F::appImage, "app_image", Read::nullable, readPicture));

} // namespace

ShoppingListItemImage::ShoppingListItemImage(Fields fields) : _f(std::move(fields)) {}

ShoppingListItemImage ShoppingListItemImage::fromJson(const QJsonObject& json) {
    return ShoppingListItemImage(kFields.readNamed(json));
}
OrderedJsonObject ShoppingListItemImage::toJson() const { return kFields.toJson(_f); }
QString ShoppingListItemImage::toString() const { return kFields.toString(_f); }
bool ShoppingListItemImage::operator==(const ShoppingListItemImage& other) const {
    return kFields.equal(_f, other._f);
}
size_t qHash(const ShoppingListItemImage& link, size_t seed) { return kFields.hash(link.fields(), seed); }

} // namespace kivelo
