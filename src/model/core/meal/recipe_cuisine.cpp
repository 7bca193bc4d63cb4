#include "model/core/meal/recipe_cuisine.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = RecipeCuisine::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "RecipeCuisine",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("name", &F::name, "name", Read::required),
    record::field("icon", &F::icon, "icon", Read::nullable),
    record::field("color", &F::color, "color", Read::nullable),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

RecipeCuisine::RecipeCuisine(Fields fields) : _f(std::move(fields)) {}

RecipeCuisine RecipeCuisine::fromJson(const QJsonObject &json) { return RecipeCuisine(kFields.readNamed(json)); }
OrderedJsonObject RecipeCuisine::toJson() const { return kFields.toJson(_f); }
QString RecipeCuisine::toString() const { return kFields.toString(_f); }
bool RecipeCuisine::operator==(const RecipeCuisine &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const RecipeCuisine &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
