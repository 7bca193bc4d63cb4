#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

enum class RecipeSourceType { original, url, photo, text, ai };

// The wire text: the value's name.
QString toWire(RecipeSourceType value);
// The value of a wire text, matched exactly (case matters); nothing for any other text.
std::optional<RecipeSourceType> recipeSourceTypeFromWire(const QString &wire);
// Every wire text in declaration order.
QStringList recipeSourceTypeWireNames();
// "RecipeSourceType." followed by the value's name.
QString toString(RecipeSourceType value);

} // namespace kivelo
