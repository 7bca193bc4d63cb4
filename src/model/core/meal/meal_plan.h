/*
 * Defines a meal plan entry as a plain struct of values plus a class that wraps it with named
 * accessors. Construction and fields() come from the TableRecord base, and table() supplies the
 * field rows for it.
 */
#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/timestamp.h"
#include "model/core/meal/meal_slot.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// One entry of one meal slot of one day: a recipe, a memo or both. `date` is the day's local midnight.
struct MealPlanFields {
    QString id = {};
    QString groupId = {};
    Timestamp date = {};
    // A starting value for fields built in code; JSON has to name the slot.
    MealSlot slot = MealSlot::breakfast;
    std::optional<QString> recipeId = {};
    std::optional<QString> memo = {};
    int sortOrder = 0;
    std::optional<QString> createdById = {};
    std::optional<Timestamp> createdAt = {};
    std::optional<Timestamp> updatedAt = {};
    std::optional<Timestamp> deletedAt = {};
};

// The fields struct stands outside the class because the base clause needs it while MealPlan is
// still incomplete, so a nested type could not be named there.
class MealPlan : public TableRecord<MealPlan, MealPlanFields> {
public:
    using TableRecord::TableRecord;

    static const RecordTable<MealPlanFields> &table();

    // Returns a reference into this record, so it must not be kept longer than the record lives.
    const QString &id() const { return fields().id; }
    const QString &groupId() const { return fields().groupId; }
    const Timestamp &date() const { return fields().date; }
    MealSlot slot() const { return fields().slot; }
    const std::optional<QString> &recipeId() const { return fields().recipeId; }
    const std::optional<QString> &memo() const { return fields().memo; }
    int sortOrder() const { return fields().sortOrder; }
    const std::optional<QString> &createdById() const { return fields().createdById; }
    const std::optional<Timestamp> &createdAt() const { return fields().createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return fields().updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return fields().deletedAt; }
};

} // namespace kivelo
