/*
 * Connects RecipeRole to its row format through one constant table. fromJson builds the Fields
 * from a row and the constructor stores them; writing, printing, equality and hashing later run
 * over the same table, so they agree on which fields belong to a role.
 */
#include "model/core/meal/recipe_role.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using RecipeRoleFields = RecipeRole::Fields;
using record::Read;

// Icon, colour and timestamps are nullable and stay empty optionals when there is no value; the
// order is a plain int, so it always holds a number.
const auto kRecipeRoleFields = record::describe<RecipeRoleFields>(
    "RecipeRole",
    record::field("id", &RecipeRoleFields::id, "id", Read::required),
    record::field("groupId", &RecipeRoleFields::groupId, "group_id", Read::required),
    record::field("name", &RecipeRoleFields::name, "name", Read::required),
    record::field("icon", &RecipeRoleFields::icon, "icon", Read::nullable),
    record::field("color", &RecipeRoleFields::color, "color", Read::nullable),
    record::field("sortOrder", &RecipeRoleFields::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdAt", &RecipeRoleFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &RecipeRoleFields::updatedAt, "updated_at", Read::nullable));

} // namespace

RecipeRole::RecipeRole(Fields fields) : _f(std::move(fields)) {}

// The row is read in full before the role is constructed, so a failed read leaves no half-filled
// object.
RecipeRole RecipeRole::fromJson(const QJsonObject &json) { return RecipeRole(kRecipeRoleFields.readNamed(json)); }
OrderedJsonObject RecipeRole::toJson() const { return kRecipeRoleFields.toJson(_f); }
QString RecipeRole::toString() const { return kRecipeRoleFields.toString(_f); }
bool RecipeRole::operator==(const RecipeRole &other) const { return kRecipeRoleFields.equal(_f, other._f); }
// Uses the table that operator== uses; QHash and QSet need equal values to have equal hashes, so
// the two must not be changed apart.
size_t qHash(const RecipeRole &value, size_t seed) { return kRecipeRoleFields.hash(value.fields(), seed); }

} // namespace kivelo
