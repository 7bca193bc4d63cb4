/*
 * Ties each recipe field to its row key and read rule in one constant table, which Recipe::table()
 * hands out. Most fields rely on the standard readers. The source type brings its own, which turns
 * wire text into the enum and rejects text it doesn't know.
 */
#include "model/core/meal/recipe.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using record::Read;

// The lookup is case-sensitive: "url" gives RecipeSourceType::url, while "URL" throws.
RecipeSourceType readSourceType(const JsonReader &r, const QString &key) {
    const QString wire = r.string(key);
    const auto type = recipeSourceTypeFromWire(wire);
    if (!type) {
        // Passing both texts to one arg() call fills the placeholders in a single pass, so a "%2"
        // inside the bad value stays as it is. For "web" the message ends with "(supported:
        // original, url, photo, text, ai)".
        throw RecordFormatException(key, QStringLiteral("unknown source type \"%1\" (supported: %2)")
                                             .arg(wire, recipeSourceTypeWireNames().join(QStringLiteral(", "))));
    }
    return *type;
}

// In each entry the first text is the member's name and the second the row key. The rule must suit
// the member's type: the nullable entries are std::optional members, and the orDefault ones are
// plain members with an initialiser in RecipeFields.
const auto kRecipeFields = record::describe<RecipeFields>(
    "Recipe",
    record::field("id", &RecipeFields::id, "id", Read::required),
    record::field("groupId", &RecipeFields::groupId, "group_id", Read::required),
    record::field("title", &RecipeFields::title, "title", Read::required),
    record::field("description", &RecipeFields::description, "description", Read::nullable),
    record::field("memo", &RecipeFields::memo, "memo", Read::nullable),
    record::field("cookingTimeMinutes", &RecipeFields::cookingTimeMinutes, "cooking_time_minutes", Read::nullable|Read::anyNumber),
    record::field("servings", &RecipeFields::servings, "servings", Read::orDefault|Read::anyNumber),
    record::field("roleId", &RecipeFields::roleId, "role_id", Read::nullable),
    record::field("cuisineId", &RecipeFields::cuisineId, "cuisine_id", Read::nullable),
    record::field("sourceType", &RecipeFields::sourceType, "source_type", Read::orDefault, readSourceType),
    record::field("sourceUrl", &RecipeFields::sourceUrl, "source_url", Read::nullable),
    record::field("isFavorite", &RecipeFields::isFavorite, "is_favorite", Read::orDefault),
    record::field("lastUsedAt", &RecipeFields::lastUsedAt, "last_used_at", Read::nullable),
    record::field("createdById", &RecipeFields::createdById, "created_by_id", Read::nullable),
    record::field("createdAt", &RecipeFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &RecipeFields::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &RecipeFields::deletedAt, "deleted_at", Read::nullable));

} // namespace

// The table is a template argument here, so it has to stay a named object with static storage.
const RecordTable<RecipeFields> &Recipe::table() { return record::tableOf<kRecipeFields>(); }

} // namespace kivelo
