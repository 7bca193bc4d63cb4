#include "model/core/media/shopping_list_item_image.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

#include <QHash>

namespace kivelo {

ShoppingListItemImage::ShoppingListItemImage(Fields fields) : _f(std::move(fields)) {}

ShoppingListItemImage ShoppingListItemImage::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    Fields f;
    std::optional<QJsonObject> picture;
    try {
        f.id = r.string(QStringLiteral("id"));
        f.shoppingListTodoItemId = r.string(QStringLiteral("shopping_list_todo_item_id"));
        f.imageId = r.string(QStringLiteral("image_id"));
        f.displayOrder = r.truncated<int>(QStringLiteral("display_order"));
        f.createdAt = r.timestamp(QStringLiteral("created_at"));
        f.updatedAt = r.timestamp(QStringLiteral("updated_at"));
        picture = r.objectOrNull(QStringLiteral("app_image"));
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "ShoppingListItemImage");
    }
    if (picture) {
        try {
            f.appImage = AppImage::fromJson(*picture);
        } catch (const RecordFormatException& e) {
            throw e.nestedIn(QStringLiteral("app_image"));
        }
    }
    return ShoppingListItemImage(std::move(f));
}

OrderedJsonObject ShoppingListItemImage::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _f.id)
        .insert(QStringLiteral("shopping_list_todo_item_id"), _f.shoppingListTodoItemId)
        .insert(QStringLiteral("image_id"), _f.imageId)
        .insert(QStringLiteral("display_order"), _f.displayOrder)
        .insert(QStringLiteral("created_at"), _f.createdAt)
        .insert(QStringLiteral("updated_at"), _f.updatedAt);
    if (_f.appImage) {
        json.insert(QStringLiteral("app_image"), _f.appImage->toJson());
    } else {
        json.insert(QStringLiteral("app_image"), QJsonValue(QJsonValue::Null));
    }
    return json;
}

QString ShoppingListItemImage::toString() const {
    return QStringLiteral("ShoppingListItemImage(id: %1, shoppingListTodoItemId: %2, imageId: %3, displayOrder: %4, "
                          "createdAt: %5, updatedAt: %6, appImage: %7)")
        .arg(_f.id, _f.shoppingListTodoItemId, _f.imageId, QString::number(_f.displayOrder),
             RecordText::of(_f.createdAt), RecordText::of(_f.updatedAt),
             _f.appImage ? _f.appImage->toString() : QStringLiteral("null"));
}

size_t qHash(const ShoppingListItemImage& link, size_t seed) {
    const auto& f = link.fields();
    return qHashMulti(seed, QStringLiteral("ShoppingListItemImage"), f.id, f.shoppingListTodoItemId, f.imageId,
                      f.displayOrder, f.createdAt.toIso8601(), f.updatedAt.toIso8601(),
                      f.appImage ? qHash(*f.appImage) : size_t(0));
}

} // namespace kivelo
