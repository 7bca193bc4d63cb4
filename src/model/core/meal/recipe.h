#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/meal/recipe_source_type.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// One recipe of the household's library.
class Recipe {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString title = {};
        std::optional<QString> description = {};
        std::optional<QString> memo = {};
        std::optional<int> cookingTimeMinutes = {};
        int servings = 2;
        std::optional<QString> roleId = {};
        std::optional<QString> cuisineId = {};
        RecipeSourceType sourceType = RecipeSourceType::original;
        std::optional<QString> sourceUrl = {};
        bool isFavorite = false;
        std::optional<Timestamp> lastUsedAt = {};
        std::optional<QString> createdById = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
    };

    explicit Recipe(Fields fields);

    // A `recipes` row; fails with RecordFormatException naming the key and this record.
    static Recipe fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Recipe &other) const;

    // A copy with the fields `change` sets.
    template<typename Change>
    Recipe copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return Recipe(std::move(f));
    }

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const std::optional<QString> &memo() const { return _f.memo; }
    const std::optional<int> &cookingTimeMinutes() const { return _f.cookingTimeMinutes; }
    int servings() const { return _f.servings; }
    const std::optional<QString> &roleId() const { return _f.roleId; }
    const std::optional<QString> &cuisineId() const { return _f.cuisineId; }
    RecipeSourceType sourceType() const { return _f.sourceType; }
    const std::optional<QString> &sourceUrl() const { return _f.sourceUrl; }
    bool isFavorite() const { return _f.isFavorite; }
    const std::optional<Timestamp> &lastUsedAt() const { return _f.lastUsedAt; }
    const std::optional<QString> &createdById() const { return _f.createdById; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }

private:
    Fields _f;
};

size_t qHash(const Recipe &value, size_t seed = 0);

} // namespace kivelo
