/*
 * Lists the palettes, names them and tells the dark ones from the rest. Listing and naming both
 * rest on the enum's values running from 0 without gaps.
 */
#include "design_system/color_pattern.h"

namespace kivelo {

namespace {

// Indexed by the enum value, so the order must match the enum's. A surplus name fails to compile;
// a missing one leaves a null pointer at the end.
constexpr std::array<const char*, kColorPatternCount> kNames = {
    "light", "dark",  "cream", "pastel",   "forest",   "mocha",    "honey",   "autumn",    "ocean",
    "sunset", "cyber", "candy", "midnight", "amethyst", "eightBit", "bioTech", "bioHazard",
};

}  // namespace

std::array<ColorPattern, kColorPatternCount> allColorPatterns()
{
    std::array<ColorPattern, kColorPatternCount> patterns{};
    for (int i = 0; i < kColorPatternCount; ++i)
        patterns[std::size_t(i)] = static_cast<ColorPattern>(i);
    return patterns;
}

QString toString(ColorPattern pattern)
{
    return QStringLiteral("ColorPattern.") + QLatin1String(kNames[std::size_t(pattern)]);
}

bool isDarkPattern(ColorPattern pattern)
{
    switch (pattern) {
    case ColorPattern::dark:
    case ColorPattern::cyber:
    case ColorPattern::midnight:
    case ColorPattern::amethyst:
    case ColorPattern::eightBit:
    case ColorPattern::bioTech:
    case ColorPattern::bioHazard:
        return true;
    // A new pattern counts as light until it is listed above.
    default:
        return false;
    }
}

}  // namespace kivelo
