/*
 * Expands the header's slot table into three parallel arrays (light values, dark values, names)
 * and builds complete palettes from them. fromPattern() asks palette() for the colours; palette()
 * picks a base array and, for most patterns, four brand colours, and build() merges the two. Every
 * set then passes through the constructor, which rejects invalid colours. The arrays and the enum
 * expand the same macro in the same order, so a slot's enum value is its index everywhere.
 */
#include "design_system/app_colors.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kivelo {

namespace {

// Adding a slot to the macro means raising kAppColorSlotCount too. Too many initialisers do not
// compile, but too few leave zero entries at the end, and zero reads as a valid, fully transparent
// black that the constructor accepts.
constexpr std::array<QRgb, kAppColorSlotCount> kLight = {
#define KIVELO_SLOT_LIGHT(name, light, dark) light,
    KIVELO_APP_COLOR_SLOTS(KIVELO_SLOT_LIGHT)
#undef KIVELO_SLOT_LIGHT
};

constexpr std::array<QRgb, kAppColorSlotCount> kDark = {
#define KIVELO_SLOT_DARK(name, light, dark) dark,
    KIVELO_APP_COLOR_SLOTS(KIVELO_SLOT_DARK)
#undef KIVELO_SLOT_DARK
};

// Here a count larger than the table would leave null pointers, which slotName() would hand out.
constexpr std::array<const char*, kAppColorSlotCount> kSlotNames = {
#define KIVELO_SLOT_NAME(name, light, dark) #name,
    KIVELO_APP_COLOR_SLOTS(KIVELO_SLOT_NAME)
#undef KIVELO_SLOT_NAME
};

// The further palettes share the structure of their group's base palette (light or dark) and
// set their own brand colours.
struct PaletteAccent
{
    // All four values are 0xAARRGGBB, alpha first.
    QRgb primary;
    QRgb background;
    QRgb label;
    QRgb accent;
};

// A null `accent` leaves the base untouched. Otherwise just four slots change and the rest stay
// the base's: forest gets the label 0xFF2C4A34, but its secondaryLabel is still the light
// palette's 0x992D3541.
AppColors::Slots build(const std::array<QRgb, kAppColorSlotCount>& base, const PaletteAccent* accent)
{
    AppColors::Slots values;
    // fromRgba() keeps the alpha byte, which QColor's plain QRgb constructor drops;
    // tertiaryBackground, 0x08000000 in the light palette, would turn opaque black.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = QColor::fromRgba(base[i]);
    if (accent) {
        values[std::size_t(AppColorSlot::primary)] = QColor::fromRgba(accent->primary);
        values[std::size_t(AppColorSlot::background)] = QColor::fromRgba(accent->background);
        values[std::size_t(AppColorSlot::label)] = QColor::fromRgba(accent->label);
        values[std::size_t(AppColorSlot::accent)] = QColor::fromRgba(accent->accent);
    }
    return values;
}

// The base array matters as much as the accent: it supplies the fills, borders and secondary
// labels, so a pattern with a dark background has to be built on kDark to stay readable.
AppColors::Slots palette(ColorPattern pattern)
{
    static constexpr PaletteAccent cream{0xFF2D3541, 0xFFFDFBF8, 0xFF2D3541, 0xFFE6B980};
    static constexpr PaletteAccent pastel{0xFFFF4081, 0xFFFFFAFA, 0xFF6B5E62, 0xFFFF80AB};
    static constexpr PaletteAccent forest{0xFF2D3541, 0xFFF1F5F1, 0xFF2C4A34, 0xFF4A7B58};
    static constexpr PaletteAccent mocha{0xFF362F2D, 0xFFF5F2F0, 0xFF362F2D, 0xFF8B7355};
    static constexpr PaletteAccent honey{0xFF3D3223, 0xFFFFFBF2, 0xFF3D3223, 0xFFFFA000};
    static constexpr PaletteAccent autumn{0xFF8B2635, 0xFFFAF6F4, 0xFF8B2635, 0xFFD66853};
    static constexpr PaletteAccent ocean{0xFF1B4965, 0xFFF7FBFC, 0xFF1B4965, 0xFF5FA8D3};
    static constexpr PaletteAccent sunset{0xFF2D1B36, 0xFFFFF6F1, 0xFF2D1B36, 0xFFFF6B6B};
    static constexpr PaletteAccent cyber{0xFF6FDFBF, 0xFF0F1620, 0xFFF8FBFF, 0xFF00FFC8};
    static constexpr PaletteAccent candy{0xFFFF6B9D, 0xFFFFFAFC, 0xFF4A1E3D, 0xFFFF6B9D};
    static constexpr PaletteAccent midnight{0xFF7B9CC4, 0xFF0A1929, 0xFFF8FAFC, 0xFF3B82F6};
    static constexpr PaletteAccent amethyst{0xFFA78BDB, 0xFF1A1625, 0xFFF9FAFB, 0xFF9D5CE5};
    static constexpr PaletteAccent eightBit{0xFF7B68EE, 0xFF181425, 0xFFFFF1E8, 0xFF00E436};
    static constexpr PaletteAccent bioTech{0xFF5EDDAC, 0xFF0A1F1C, 0xFFE0FFF9, 0xFF00F5D4};
    static constexpr PaletteAccent bioHazard{0xFFC45D5D, 0xFF1A0F0F, 0xFFFFEBEB, 0xFFFF3333};

    switch (pattern) {
    case ColorPattern::light:
        return build(kLight, nullptr);
    case ColorPattern::dark:
        return build(kDark, nullptr);
    case ColorPattern::cream:
        return build(kLight, &cream);
    case ColorPattern::pastel:
        return build(kLight, &pastel);
    case ColorPattern::forest:
        return build(kLight, &forest);
    case ColorPattern::mocha:
        return build(kLight, &mocha);
    case ColorPattern::honey:
        return build(kLight, &honey);
    case ColorPattern::autumn:
        return build(kLight, &autumn);
    case ColorPattern::ocean:
        return build(kLight, &ocean);
    case ColorPattern::sunset:
        return build(kLight, &sunset);
    case ColorPattern::cyber:
        return build(kDark, &cyber);
    case ColorPattern::candy:
        return build(kLight, &candy);
    case ColorPattern::midnight:
        return build(kDark, &midnight);
    case ColorPattern::amethyst:
        return build(kDark, &amethyst);
    case ColorPattern::eightBit:
        return build(kDark, &eightBit);
    case ColorPattern::bioTech:
        return build(kDark, &bioTech);
    case ColorPattern::bioHazard:
        return build(kDark, &bioHazard);
    }
    // Reached for a value that matches no case; it gets the plain light palette.
    return build(kLight, nullptr);
}

// Rounds to the nearest whole value: 45 to 142 at t = 0.5 is 93.5 and gives 94. The clamp matters
// when t lies outside 0 to 1: 0 to 255 at t = 1.2 would be 306 and becomes 255.
int lerpChannel(int from, int to, double t)
{
    return std::clamp(int(std::lround(from + (to - from) * t)), 0, 255);
}

}  // namespace

AppColors::AppColors(const Slots& values)
    : _slots(values)
{
    // A default-constructed QColor is invalid, so a slot left unset by the caller ends in this
    // exception.
    for (const QColor& color : _slots) {
        if (!color.isValid())
            throw std::invalid_argument("AppColors needs a valid colour in every slot");
    }
}

AppColors AppColors::fromPattern(ColorPattern pattern)
{
    return AppColors(palette(pattern));
}

AppColors AppColors::lerp(const AppColors& other, double t) const
{
    // The exact ends skip the 8-bit conversion below, so the result compares equal to the palette
    // it came from even if a colour was given in another colour model.
    if (t == 0.0)
        return *this;
    if (t == 1.0)
        return other;
    Slots values;
    // Alpha is mixed as a channel of its own: separator goes from 0x1F to 0x70, which is 72
    // halfway.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QRgb a = _slots[i].rgba();
        const QRgb b = other._slots[i].rgba();
        values[i] = QColor::fromRgba(qRgba(lerpChannel(qRed(a), qRed(b), t), lerpChannel(qGreen(a), qGreen(b), t),
                                          lerpChannel(qBlue(a), qBlue(b), t), lerpChannel(qAlpha(a), qAlpha(b), t)));
    }
    return AppColors(values);
}

const char* AppColors::slotName(AppColorSlot slot)
{
    return kSlotNames[static_cast<std::size_t>(slot)];
}

}  // namespace kivelo
