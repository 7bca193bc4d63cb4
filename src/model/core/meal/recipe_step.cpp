#include "model/core/meal/recipe_step.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = RecipeStep::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "RecipeStep",
    record::field("id", &F::id, "id", Read::required),
    record::field("recipeId", &F::recipeId, "recipe_id", Read::required),
    record::field("stepNumber", &F::stepNumber, "step_number", Read::required|Read::anyNumber),
    record::field("instruction", &F::instruction, "instruction", Read::required),
    record::field("imageUrl", &F::imageUrl, "image_url", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

RecipeStep::RecipeStep(Fields fields) : _f(std::move(fields)) {}

RecipeStep RecipeStep::fromJson(const QJsonObject &json) { return RecipeStep(kFields.readNamed(json)); }
OrderedJsonObject RecipeStep::toJson() const { return kFields.toJson(_f); }
QString RecipeStep::toString() const { return kFields.toString(_f); }
bool RecipeStep::operator==(const RecipeStep &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const RecipeStep &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
