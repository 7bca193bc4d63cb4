/*
 * Gives RecipeCuisine its row format, text form, equality and hash. All of them hand the stored
 * Fields to one constant table, so a field added to the table takes part in each of them, and a
 * field left out is ignored by each without an error.
 */
#include "model/core/meal/recipe_cuisine.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using RecipeCuisineFields = RecipeCuisine::Fields;
using record::Read;

// Each entry pairs a member with its row key, as groupId with "group_id". Keep the keys in step
// with the rows, since nothing here checks them against each other.
const auto kRecipeCuisineFields = record::describe<RecipeCuisineFields>(
    "RecipeCuisine",
    record::field("id", &RecipeCuisineFields::id, "id", Read::required),
    record::field("groupId", &RecipeCuisineFields::groupId, "group_id", Read::required),
    record::field("name", &RecipeCuisineFields::name, "name", Read::required),
    record::field("icon", &RecipeCuisineFields::icon, "icon", Read::nullable),
    record::field("color", &RecipeCuisineFields::color, "color", Read::nullable),
    record::field("sortOrder", &RecipeCuisineFields::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdAt", &RecipeCuisineFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &RecipeCuisineFields::updatedAt, "updated_at", Read::nullable));

} // namespace

// Taking the fields by value and moving them lets a caller with a temporary avoid copying the
// texts.
RecipeCuisine::RecipeCuisine(Fields fields) : _f(std::move(fields)) {}

RecipeCuisine RecipeCuisine::fromJson(const QJsonObject &json) { return RecipeCuisine(kRecipeCuisineFields.readNamed(json)); }
OrderedJsonObject RecipeCuisine::toJson() const { return kRecipeCuisineFields.toJson(_f); }
QString RecipeCuisine::toString() const { return kRecipeCuisineFields.toString(_f); }
// Timestamps count too: two cuisines that differ only in updatedAt are not equal.
bool RecipeCuisine::operator==(const RecipeCuisine &other) const { return kRecipeCuisineFields.equal(_f, other._f); }
size_t qHash(const RecipeCuisine &value, size_t seed) { return kRecipeCuisineFields.hash(value.fields(), seed); }

} // namespace kivelo
