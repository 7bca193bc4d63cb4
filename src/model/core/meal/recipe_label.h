/*
 * Models roles and cuisines as one class template over RecipeLabelKind. The kind is part of the
 * type and not stored in the fields, so the compiler keeps the two apart although they hold the
 * same data. Values live in RecipeLabelFields and are read through TableRecord's fields(); only
 * table() differs between the kinds.
 */
#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// The labels of a household's recipes: dish roles (main, side, ...) in `recipe_roles` and
// cuisines in `recipe_cuisines`; a recipe names at most one of each. One record under two names
// (RecipeRole, RecipeCuisine).
enum class RecipeLabelKind { role, cuisine };

// Shared by both kinds, so the struct alone doesn't tell which kind it came from.
struct RecipeLabelFields {
    QString id = {};
    QString groupId = {};
    QString name = {};
    std::optional<QString> icon = {};
    std::optional<QString> color = {};
    int sortOrder = 0;
    std::optional<Timestamp> createdAt = {};
    std::optional<Timestamp> updatedAt = {};
};

template<RecipeLabelKind Kind>
class RecipeLabel : public TableRecord<RecipeLabel<Kind>, RecipeLabelFields> {
public:
    using TableRecord<RecipeLabel<Kind>, RecipeLabelFields>::TableRecord;

    // Declared without a general definition; each kind provides its own in recipe_label.cpp.
    static const RecordTable<RecipeLabelFields> &table();

    // The base class depends on Kind, so fields() is found only through this->; a bare call would
    // not compile.
    const QString &id() const { return this->fields().id; }
    const QString &groupId() const { return this->fields().groupId; }
    const QString &name() const { return this->fields().name; }
    const std::optional<QString> &icon() const { return this->fields().icon; }
    const std::optional<QString> &color() const { return this->fields().color; }
    int sortOrder() const { return this->fields().sortOrder; }
    const std::optional<Timestamp> &createdAt() const { return this->fields().createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return this->fields().updatedAt; }
};

// These declarations tell every including file that specialisations exist. They must come before
// any use that would instantiate table() for the same kind.
template<>
const RecordTable<RecipeLabelFields> &RecipeLabel<RecipeLabelKind::role>::table();
template<>
const RecordTable<RecipeLabelFields> &RecipeLabel<RecipeLabelKind::cuisine>::table();

using RecipeRole = RecipeLabel<RecipeLabelKind::role>;
using RecipeCuisine = RecipeLabel<RecipeLabelKind::cuisine>;

} // namespace kivelo
