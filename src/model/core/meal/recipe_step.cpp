/*
 * Maps the steps of a recipe to and from rows by way of one constant table. The methods add no
 * checks of their own: what a row must contain is set by the read rules, and equality and hashing
 * cover the fields the table lists.
 */
#include "model/core/meal/recipe_step.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using RecipeStepFields = RecipeStep::Fields;
using record::Read;

// The step number is required although Fields starts it at 0, so a row can't silently become step
// 0. Nothing here checks that numbers are positive or unique within a recipe.
const auto kRecipeStepFields = record::describe<RecipeStepFields>(
    "RecipeStep",
    record::field("id", &RecipeStepFields::id, "id", Read::required),
    record::field("recipeId", &RecipeStepFields::recipeId, "recipe_id", Read::required),
    record::field("stepNumber", &RecipeStepFields::stepNumber, "step_number", Read::required|Read::anyNumber),
    record::field("instruction", &RecipeStepFields::instruction, "instruction", Read::required),
    record::field("imageUrl", &RecipeStepFields::imageUrl, "image_url", Read::nullable),
    record::field("createdAt", &RecipeStepFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &RecipeStepFields::updatedAt, "updated_at", Read::nullable));

} // namespace

RecipeStep::RecipeStep(Fields fields) : _f(std::move(fields)) {}

RecipeStep RecipeStep::fromJson(const QJsonObject &json) { return RecipeStep(kRecipeStepFields.readNamed(json)); }
OrderedJsonObject RecipeStep::toJson() const { return kRecipeStepFields.toJson(_f); }
QString RecipeStep::toString() const { return kRecipeStepFields.toString(_f); }
// Compares ids and timestamps too, so the same instruction stored as two steps is not equal.
bool RecipeStep::operator==(const RecipeStep &other) const { return kRecipeStepFields.equal(_f, other._f); }
size_t qHash(const RecipeStep &value, size_t seed) { return kRecipeStepFields.hash(value.fields(), seed); }

} // namespace kivelo
