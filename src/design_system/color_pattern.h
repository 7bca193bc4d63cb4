#pragma once

#include <QString>

#include <array>

namespace kivelo {

// The design system's colour palettes; the order is fixed (the index is the order). The client
// builds only light and dark; the others are complete palettes that nothing selects yet.
enum class ColorPattern {
    light,
    dark,
    cream,
    pastel,
    forest,
    mocha,
    honey,
    autumn,
    ocean,
    sunset,
    cyber,
    candy,
    midnight,
    amethyst,
    eightBit,
    bioTech,
    bioHazard,
};

inline constexpr int kColorPatternCount = 17;

// Every pattern in order.
std::array<ColorPattern, kColorPatternCount> allColorPatterns();

// "ColorPattern." followed by the value's name, e.g. "ColorPattern.eightBit".
QString toString(ColorPattern pattern);

// Whether the palette belongs to the dark group.
bool isDarkPattern(ColorPattern pattern);

}  // namespace kivelo
