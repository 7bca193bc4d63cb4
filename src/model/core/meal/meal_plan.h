#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/meal/meal_slot.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

namespace kivelo {

// One entry of one meal slot of one day: a recipe, a memo or both. `date` is the day's local midnight.
class MealPlan {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        Timestamp date = {};
        MealSlot slot = MealSlot::breakfast;
        std::optional<QString> recipeId = {};
        std::optional<QString> memo = {};
        int sortOrder = 0;
        std::optional<QString> createdById = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
    };

    explicit MealPlan(Fields fields);

    // A `meal_plans` row; fails with RecordFormatException naming the key and this record.
    static MealPlan fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const MealPlan &other) const;

    // A copy with the fields `change` sets.
    template<typename Change>
    MealPlan copyWith(Change change) const {
        Fields f = _f;
        change(f);
        return MealPlan(std::move(f));
    }

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const Timestamp &date() const { return _f.date; }
    MealSlot slot() const { return _f.slot; }
    const std::optional<QString> &recipeId() const { return _f.recipeId; }
    const std::optional<QString> &memo() const { return _f.memo; }
    int sortOrder() const { return _f.sortOrder; }
    const std::optional<QString> &createdById() const { return _f.createdById; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }

private:
    Fields _f;
};

size_t qHash(const MealPlan &value, size_t seed = 0);

} // namespace kivelo
