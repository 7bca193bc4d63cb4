#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// One step of a recipe; `imageUrl` holds the id of the step picture's `app_images` row.
class RecipeStep {
public:
    struct Fields {
        QString id = {};
        QString recipeId = {};
        int stepNumber = 0;
        QString instruction = {};
        std::optional<QString> imageUrl = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit RecipeStep(Fields fields);

    // A `recipe_steps` row; fails with RecordFormatException naming the key and this record.
    static RecipeStep fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const RecipeStep &other) const;

    // A copy with the fields `change` sets.
    template<typename Change>
    RecipeStep copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return RecipeStep(std::move(f));
    }

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &recipeId() const { return _f.recipeId; }
    int stepNumber() const { return _f.stepNumber; }
    const QString &instruction() const { return _f.instruction; }
    const std::optional<QString> &imageUrl() const { return _f.imageUrl; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const RecipeStep &value, size_t seed = 0);

} // namespace kivelo
