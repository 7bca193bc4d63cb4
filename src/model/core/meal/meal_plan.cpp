#include "model/core/meal/meal_plan.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = MealPlan::Fields;
using record::Read;

MealSlot readSlot(const JsonReader &r, const QString &key) {
    const QString wire = r.string(key);
    const auto slot = mealSlotFromWire(wire);
    if (!slot) {
        throw RecordFormatException(key, QStringLiteral("unknown meal slot \"%1\" (supported: %2)")
                                             .arg(wire, mealSlotWireNames().join(QStringLiteral(", "))));
    }
    return *slot;
}

const auto kFields = record::describe<F>(
    "MealPlan",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("date", &F::date, "date", Read::required),
    record::field("slot", &F::slot, "slot", Read::required, readSlot),
    record::field("recipeId", &F::recipeId, "recipe_id", Read::nullable),
    record::field("memo", &F::memo, "memo", Read::nullable),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdById", &F::createdById, "created_by_id", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &F::deletedAt, "deleted_at", Read::nullable));

} // namespace

MealPlan::MealPlan(Fields fields) : _f(std::move(fields)) {}

MealPlan MealPlan::fromJson(const QJsonObject &json) { return MealPlan(kFields.readNamed(json)); }
OrderedJsonObject MealPlan::toJson() const { return kFields.toJson(_f); }
QString MealPlan::toString() const { return kFields.toString(_f); }
bool MealPlan::operator==(const MealPlan &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const MealPlan &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
