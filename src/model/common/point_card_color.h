#pragma once

#include <QString>

#include <optional>

namespace kivelo {

// The colour theme of a member's point card (the member row's `point_card_color`, by name).
enum class PointCardColor { theme, ocean, violet, forest, sunset, rose };

// The value's name, e.g. "ocean".
QString toWire(PointCardColor color);
// "PointCardColor." followed by the name.
QString toString(PointCardColor color);
// The value whose name equals the text exactly (case matters); none and any other text give theme.
PointCardColor pointCardColorFromString(const std::optional<QString> &text);

} // namespace kivelo
