/*
 * Reads, writes, prints, compares and hashes the links between recipes and images. The work is
 * done by one constant table; the methods only pass their Fields to it, so the table decides which
 * fields count.
 */
#include "model/core/meal/recipe_image.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using RecipeImageFields = RecipeImage::Fields;
using record::Read;

// The link's own id and both ids it joins are required, so a row without one of them yields no
// RecipeImage. The order and the timestamps may be absent.
const auto kRecipeImageFields = record::describe<RecipeImageFields>(
    "RecipeImage",
    record::field("id", &RecipeImageFields::id, "id", Read::required),
    record::field("recipeId", &RecipeImageFields::recipeId, "recipe_id", Read::required),
    record::field("imageId", &RecipeImageFields::imageId, "image_id", Read::required),
    record::field("sortOrder", &RecipeImageFields::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdAt", &RecipeImageFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &RecipeImageFields::updatedAt, "updated_at", Read::nullable));

} // namespace

RecipeImage::RecipeImage(Fields fields) : _f(std::move(fields)) {}

RecipeImage RecipeImage::fromJson(const QJsonObject &json) { return RecipeImage(kRecipeImageFields.readNamed(json)); }
OrderedJsonObject RecipeImage::toJson() const { return kRecipeImageFields.toJson(_f); }
QString RecipeImage::toString() const { return kRecipeImageFields.toString(_f); }
// The link's own id is compared as well, so two links joining the same recipe and image under
// different ids differ.
bool RecipeImage::operator==(const RecipeImage &other) const { return kRecipeImageFields.equal(_f, other._f); }
// Goes through fields() because a free function can't reach the private _f.
size_t qHash(const RecipeImage &value, size_t seed) { return kRecipeImageFields.hash(value.fields(), seed); }

} // namespace kivelo
