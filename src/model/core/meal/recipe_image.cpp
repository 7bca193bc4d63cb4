#include "model/core/meal/recipe_image.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = RecipeImage::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "RecipeImage",
    record::field("id", &F::id, "id", Read::required),
    record::field("recipeId", &F::recipeId, "recipe_id", Read::required),
    record::field("imageId", &F::imageId, "image_id", Read::required),
    record::field("sortOrder", &F::sortOrder, "sort_order", Read::orDefault|Read::anyNumber),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

RecipeImage::RecipeImage(Fields fields) : _f(std::move(fields)) {}

RecipeImage RecipeImage::fromJson(const QJsonObject &json) { return RecipeImage(kFields.readNamed(json)); }
OrderedJsonObject RecipeImage::toJson() const { return kFields.toJson(_f); }
QString RecipeImage::toString() const { return kFields.toString(_f); }
bool RecipeImage::operator==(const RecipeImage &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const RecipeImage &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
