/*
 * Supplies the field table that drives MealPlan, including a reader of its own for the meal slot.
 * The class reaches the table through table(), and reading a plan calls readSlot for the "slot"
 * key.
 */
#include "model/core/meal/meal_plan.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using record::Read;

// An unknown slot name fails the read and does not fall back to the breakfast default of
// MealPlanFields.
MealSlot readSlot(const JsonReader &r, const QString &key) {
    const QString wire = r.string(key);
    const auto slot = mealSlotFromWire(wire);
    if (!slot) {
        // Passing both texts to one arg call fills them in a single pass, so a "%2" inside the
        // received name is not taken for the second marker.
        throw RecordFormatException(key, QStringLiteral("unknown meal slot \"%1\" (supported: %2)")
                                             .arg(wire, mealSlotWireNames().join(QStringLiteral(", "))));
    }
    return *slot;
}

const auto kMealPlanFields = record::describe<MealPlanFields>(
    "MealPlan",
    record::field("id", &MealPlanFields::id, "id", Read::required),
    record::field("groupId", &MealPlanFields::groupId, "group_id", Read::required),
    record::field("date", &MealPlanFields::date, "date", Read::required),
    record::field("slot", &MealPlanFields::slot, "slot", Read::required, readSlot),
    record::field("recipeId", &MealPlanFields::recipeId, "recipe_id", Read::nullable),
    record::field("memo", &MealPlanFields::memo, "memo", Read::nullable),
    record::field("sortOrder", &MealPlanFields::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdById", &MealPlanFields::createdById, "created_by_id", Read::nullable),
    record::field("createdAt", &MealPlanFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &MealPlanFields::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &MealPlanFields::deletedAt, "deleted_at", Read::nullable));

} // namespace

// The table is a template argument here, so it has to stay an object with static storage duration.
const RecordTable<MealPlanFields> &MealPlan::table() { return record::tableOf<kMealPlanFields>(); }

} // namespace kivelo
