#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// Links a recipe to a stored picture; the lowest `sortOrder` is the main picture.
class RecipeImage {
public:
    struct Fields {
        QString id = {};
        QString recipeId = {};
        QString imageId = {};
        int sortOrder = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit RecipeImage(Fields fields);

    // A `recipe_images` row; fails with RecordFormatException naming the key and this record.
    static RecipeImage fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const RecipeImage &other) const;

    // A copy with the fields `change` sets.
    template<typename Change>
    RecipeImage copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return RecipeImage(std::move(f));
    }

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &recipeId() const { return _f.recipeId; }
    const QString &imageId() const { return _f.imageId; }
    int sortOrder() const { return _f.sortOrder; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const RecipeImage &value, size_t seed = 0);

} // namespace kivelo
