/*
 * Converts recipe source types to and from their wire text. The names are spelled in toWire alone,
 * and the other functions derive theirs from it.
 */
#include "model/core/meal/recipe_source_type.h"

namespace kivelo {

namespace {
// Lookup and name list walk this array, so a type missing here can be written but not read back.
constexpr RecipeSourceType kAllSourceTypes[] = {RecipeSourceType::original, RecipeSourceType::url, RecipeSourceType::photo, RecipeSourceType::text, RecipeSourceType::ai};
} // namespace

QString toWire(RecipeSourceType value) {
    switch (value) {
    case RecipeSourceType::original: return QStringLiteral("original");
    case RecipeSourceType::url: return QStringLiteral("url");
    case RecipeSourceType::photo: return QStringLiteral("photo");
    case RecipeSourceType::text: return QStringLiteral("text");
    case RecipeSourceType::ai: return QStringLiteral("ai");
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Having no default
    // case lets compilers warn when a new enumerator has no text.
    return {};
}

std::optional<RecipeSourceType> recipeSourceTypeFromWire(const QString &wire) {
    for (const auto value : kAllSourceTypes) {
        if (wire == toWire(value)) {
            return value;
        }
    }
    return std::nullopt;
}

// recipe.cpp joins this list into its error message for an unknown type.
QStringList recipeSourceTypeWireNames() {
    QStringList names;
    for (const auto value : kAllSourceTypes) {
        names.append(toWire(value));
    }
    return names;
}

QString toString(RecipeSourceType value) { return QStringLiteral("RecipeSourceType.") + toWire(value); }

} // namespace kivelo
