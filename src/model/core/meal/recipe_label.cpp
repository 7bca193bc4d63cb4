/*
 * Supplies the row tables for both kinds of recipe label from a single field list.
 * describeRecipeLabel builds the list once per kind under that kind's record name, and each
 * table() specialisation returns the matching result.
 */
#include "model/core/meal/recipe_label.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using RecipeLabelRow = RecipeLabelFields;
using record::Read;

// One table per kind: only the record's name differs.
auto describeRecipeLabel(const char *record) {
    // A field added or changed here applies to roles and cuisines alike.
    return record::describe<RecipeLabelRow>(
        record,
        record::field("id", &RecipeLabelRow::id, "id", Read::required),
        record::field("groupId", &RecipeLabelRow::groupId, "group_id", Read::required),
        record::field("name", &RecipeLabelRow::name, "name", Read::required),
        record::field("icon", &RecipeLabelRow::icon, "icon", Read::nullable),
        record::field("color", &RecipeLabelRow::color, "color", Read::nullable),
        record::field("sortOrder", &RecipeLabelRow::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
        record::field("createdAt", &RecipeLabelRow::createdAt, "created_at", Read::nullable),
        record::field("updatedAt", &RecipeLabelRow::updatedAt, "updated_at", Read::nullable));
}

// Each table needs a named constant of its own, because tableOf takes the object itself as a
// template argument.
const auto kRecipeRoleFields = describeRecipeLabel("RecipeRole");
const auto kRecipeCuisineFields = describeRecipeLabel("RecipeCuisine");

} // namespace

// The class template has no general body for table(), so a new kind needs its own constant and
// specialisation here; using its table without them fails at link time.
template<>
const RecordTable<RecipeLabelFields> &RecipeLabel<RecipeLabelKind::role>::table() {
    return record::tableOf<kRecipeRoleFields>();
}

template<>
const RecordTable<RecipeLabelFields> &RecipeLabel<RecipeLabelKind::cuisine>::table() {
    return record::tableOf<kRecipeCuisineFields>();
}

} // namespace kivelo
