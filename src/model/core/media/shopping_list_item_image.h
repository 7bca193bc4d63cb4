#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/app_image.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// The link of one shopping item to one stored picture (a row of
// `shopping_list_todo_item_images`), with the picture when it was read along.
class ShoppingListItemImage {
public:
    struct Fields {
        QString id;
        QString shoppingListTodoItemId;
        QString imageId;
        int displayOrder = 0;
        Timestamp createdAt;
        Timestamp updatedAt;
        std::optional<AppImage> appImage;

        bool operator==(const Fields& other) const = default;
    };

    explicit ShoppingListItemImage(Fields fields);

    // Strict reader; the picture comes from "app_image" (null or missing: none). Failures name the
    // key and the record; a failure inside the picture names "app_image.<key>".
    static ShoppingListItemImage fromJson(const QJsonObject& json);
    // The seven keys in field order; "app_image" holds the picture's object or null.
    OrderedJsonObject toJson() const;

    const QString& id() const { return _f.id; }
    const QString& shoppingListTodoItemId() const { return _f.shoppingListTodoItemId; }
    const QString& imageId() const { return _f.imageId; }
    int displayOrder() const { return _f.displayOrder; }
    const Timestamp& createdAt() const { return _f.createdAt; }
    const Timestamp& updatedAt() const { return _f.updatedAt; }
    const std::optional<AppImage>& appImage() const { return _f.appImage; }
    const Fields& fields() const { return _f; }

    QString toString() const;

    bool operator==(const ShoppingListItemImage& other) const;

private:
    Fields _f;
};

size_t qHash(const ShoppingListItemImage& link, size_t seed = 0);

}  // namespace kivelo
