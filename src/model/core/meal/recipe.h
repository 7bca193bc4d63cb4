/*
 * Holds a recipe as a plain struct of values wrapped in a read-only class. RecipeFields carries
 * the data and its starting values; Recipe takes its constructors from TableRecord and reads
 * everything through fields(). The static table() links the two to the row description in
 * recipe.cpp, so a new field needs a member, an accessor and a table entry.
 */
#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/timestamp.h"
#include "model/core/meal/recipe_source_type.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// One recipe of the household's library.
struct RecipeFields {
    // The empty start value matters only for fields built in code; the table marks the id, group
    // and title as required in a row.
    QString id = {};
    QString groupId = {};
    QString title = {};
    // An empty optional means no value at all, which is distinct from an optional holding an empty
    // text.
    std::optional<QString> description = {};
    std::optional<QString> memo = {};
    std::optional<int> cookingTimeMinutes = {};
    // Has no "unknown" state, unlike the cooking time: fields built without setting it stand for 2
    // servings.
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
    // Nothing in this class acts on it; the accessors answer the same whether or not it is set.
    std::optional<Timestamp> deletedAt = {};
};

// Recipe passes itself to its base, so the base can name Recipe's static table() without a virtual
// call.
class Recipe : public TableRecord<Recipe, RecipeFields> {
public:
    using TableRecord::TableRecord;

    // Defined in recipe.cpp, which keeps record_fields.h out of the files that include this
    // header.
    static const RecordTable<RecipeFields> &table();

    // The accessors that return references point into the record's own fields; copy the value if
    // it must outlive the recipe.
    const QString &id() const { return fields().id; }
    const QString &groupId() const { return fields().groupId; }
    const QString &title() const { return fields().title; }
    const std::optional<QString> &description() const { return fields().description; }
    const std::optional<QString> &memo() const { return fields().memo; }
    const std::optional<int> &cookingTimeMinutes() const { return fields().cookingTimeMinutes; }
    int servings() const { return fields().servings; }
    const std::optional<QString> &roleId() const { return fields().roleId; }
    const std::optional<QString> &cuisineId() const { return fields().cuisineId; }
    RecipeSourceType sourceType() const { return fields().sourceType; }
    const std::optional<QString> &sourceUrl() const { return fields().sourceUrl; }
    bool isFavorite() const { return fields().isFavorite; }
    const std::optional<Timestamp> &lastUsedAt() const { return fields().lastUsedAt; }
    const std::optional<QString> &createdById() const { return fields().createdById; }
    const std::optional<Timestamp> &createdAt() const { return fields().createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return fields().updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return fields().deletedAt; }
};

} // namespace kivelo
