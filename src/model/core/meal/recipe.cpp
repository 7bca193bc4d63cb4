#include "model/core/meal/recipe.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = Recipe::Fields;
using record::Read;

RecipeSourceType readSourceType(const JsonReader &r, const QString &key) {
    const QString wire = r.string(key);
    const auto type = recipeSourceTypeFromWire(wire);
    if (!type) {
        throw RecordFormatException(key, QStringLiteral("unknown source type \"%1\" (supported: %2)")
                                             .arg(wire, recipeSourceTypeWireNames().join(QStringLiteral(", "))));
    }
    return *type;
}

const auto kFields = record::describe<F>(
    "Recipe",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("description", &F::description, "description", Read::nullable),
    record::field("memo", &F::memo, "memo", Read::nullable),
    record::field("cookingTimeMinutes", &F::cookingTimeMinutes, "cooking_time_minutes", Read::nullable|Read::anyNumber),
    record::field("servings", &F::servings, "servings", Read::orDefault|Read::anyNumber),
    record::field("roleId", &F::roleId, "role_id", Read::nullable),
    record::field("cuisineId", &F::cuisineId, "cuisine_id", Read::nullable),
    record::field("sourceType", &F::sourceType, "source_type", Read::orDefault, readSourceType),
    record::field("sourceUrl", &F::sourceUrl, "source_url", Read::nullable),
    record::field("isFavorite", &F::isFavorite, "is_favorite", Read::orDefault),
    record::field("lastUsedAt", &F::lastUsedAt, "last_used_at", Read::nullable),
    record::field("createdById", &F::createdById, "created_by_id", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &F::deletedAt, "deleted_at", Read::nullable));

} // namespace

Recipe::Recipe(Fields fields) : _f(std::move(fields)) {}

Recipe Recipe::fromJson(const QJsonObject &json) { return Recipe(kFields.readNamed(json)); }
OrderedJsonObject Recipe::toJson() const { return kFields.toJson(_f); }
QString Recipe::toString() const { return kFields.toString(_f); }
bool Recipe::operator==(const Recipe &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Recipe &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
