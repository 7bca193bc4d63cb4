#pragma once

#include "design_system/color_pattern.h"

#include <QColor>

#include <array>
#include <cstddef>

// The design system's 60 colour slots with their light and dark values, in declaration order.
#define KIVELO_APP_COLOR_SLOTS(X) \
    X(primary, 0xFF2D3541u, 0xFF8E9AADu) \
    X(secondary, 0xFFD0A200u, 0xFFD0A200u) \
    X(tertiary, 0xFFFFD759u, 0xFFFFD759u) \
    X(quaternary, 0xFFF05C4Bu, 0xFFF05C4Bu) \
    X(orange, 0xFFF0A30Au, 0xFFF0A30Au) \
    X(yellow, 0xFFFFC107u, 0xFFFFD60Au) \
    X(green, 0xFF32D74Bu, 0xFF32D74Bu) \
    X(darkGreen, 0xFF27AE60u, 0xFF27AE60u) \
    X(blueGrey, 0xFF607D8Bu, 0xFF607D8Bu) \
    X(blue, 0xFF007AFFu, 0xFF0A84FFu) \
    X(darkBlue, 0xFF2980B9u, 0xFF2980B9u) \
    X(red, 0xFFFF453Au, 0xFFFF453Au) \
    X(gray, 0xFF8E8E93u, 0xFF8E8E93u) \
    X(gray2, 0xFFAEAEB2u, 0xFF636366u) \
    X(gray3, 0xFFC7C7CCu, 0xFF48484Au) \
    X(gray4, 0xFFD1D1D6u, 0xFF3A3A3Cu) \
    X(gray5, 0xFFE5E5EAu, 0xFF2C2C2Eu) \
    X(gray6, 0xFFF2F2F7u, 0xFF1C1C1Eu) \
    X(lavenderGray, 0xFFEBEBF5u, 0xFFEBEBF5u) \
    X(cloud, 0xFFECF0F1u, 0xFFECF0F1u) \
    X(background, 0xFFFEFEFEu, 0xFF0F0F0Fu) \
    X(secondaryBackground, 0xFFF2F2F7u, 0xFF1C1C1Du) \
    X(tertiaryBackground, 0x08000000u, 0xFF2C2C2Eu) \
    X(secondaryGroupedBackground, 0xFFFEFEFEu, 0xFF1C1C1Du) \
    X(groupedBackground, 0xFFF2F2F7u, 0xFF0F0F0Fu) \
    X(label, 0xFF2D3541u, 0xFFFFFFFFu) \
    X(secondaryLabel, 0x992D3541u, 0x99EBEBF5u) \
    X(tertiaryLabel, 0x592D3541u, 0x30EBEBF5u) \
    X(quaternaryLabel, 0x332D3541u, 0x18EBEBF5u) \
    X(border, 0xFFE5E5EAu, 0xFF252627u) \
    X(separator, 0x1F3C3C43u, 0x70545458u) \
    X(opaqueSeparator, 0xFFE5E5EAu, 0xFFC6C6C8u) \
    X(fill, 0x20787880u, 0x50787880u) \
    X(secondaryFill, 0x0D787880u, 0x32787880u) \
    X(tertiaryFill, 0x12787880u, 0x246F7278u) \
    X(quaternaryFill, 0x08787880u, 0x18747480u) \
    X(mediumGray, 0xFF757575u, 0xFF757575u) \
    X(khaki, 0xFFAFA78Eu, 0xFF545454u) \
    X(onAccent, 0xFFFFFFFFu, 0xFFFFFFFFu) \
    X(slate, 0xFFD5D9DFu, 0xFF222222u) \
    X(parchment, 0xFFEEE7D0u, 0x18747480u) \
    X(blueWash, 0x240A84FFu, 0x240A84FFu) \
    X(paleYellow, 0xFFFFF5BEu, 0xFF4E3C00u) \
    X(sand, 0xFFD5CEB9u, 0xFFD5CEB9u) \
    X(ink, 0xFF000000u, 0xFF000000u) \
    X(calendarSelection, 0xA1000000u, 0xFF636366u) \
    X(silver, 0xFFC6C6C8u, 0xFF8E8E93u) \
    X(coral, 0xFFF05C4Bu, 0xFFFFD759u) \
    X(canvas, 0xFFFEFEFEu, 0xFF0F0F0Fu) \
    X(floatingButton, 0xFF007AFFu, 0xFF0A84FFu) \
    X(blue2, 0xFF007AFFu, 0xFF0A84FFu) \
    X(blue3, 0xFF2980B9u, 0xFF2980B9u) \
    X(green2, 0xFF27AE60u, 0xFF27AE60u) \
    X(purple, 0xFF9B59B6u, 0xFF9B59B6u) \
    X(blue4, 0xFF007AFFu, 0xFF0A84FFu) \
    X(green3, 0xFF27AE60u, 0xFF27AE60u) \
    X(accent, 0xFF007AFFu, 0xFF0A84FFu) \
    X(coral2, 0xFFF05C4Bu, 0xFFF05C4Bu) \
    X(blue5, 0xFF007AFFu, 0xFFD0A200u) \
    X(canvas2, 0xFFF2F2F7u, 0xFF1C1C1Du)

namespace kivelo {

enum class AppColorSlot {
#define KIVELO_SLOT_ENUM(name, light, dark) name,
    KIVELO_APP_COLOR_SLOTS(KIVELO_SLOT_ENUM)
#undef KIVELO_SLOT_ENUM
};

inline constexpr int kAppColorSlotCount = 60;

// The immutable set of named theme colours every screen paints with. Screens name a colour by
// its slot, never by literal value.
class AppColors
{
public:
    using Slots = std::array<QColor, kAppColorSlotCount>;

    // All 60 colours in slot order; every one must be a valid colour (std::invalid_argument
    // otherwise).
    explicit AppColors(const Slots& values);

    // A new value holding the 60 colours of the palette.
    static AppColors fromPattern(ColorPattern pattern);

    // Slot-by-slot interpolation: t = 0 gives these colours, t = 1 the other's. Drives the
    // animated change between themes.
    AppColors lerp(const AppColors& other, double t) const;

    QColor color(AppColorSlot slot) const { return _slots[static_cast<std::size_t>(slot)]; }
    const Slots& values() const { return _slots; }

    // The slot's name as it appears in code, e.g. "secondaryLabel".
    static const char* slotName(AppColorSlot slot);

#define KIVELO_SLOT_ACCESSOR(name, light, dark) \
    QColor name() const { return color(AppColorSlot::name); }
    KIVELO_APP_COLOR_SLOTS(KIVELO_SLOT_ACCESSOR)
#undef KIVELO_SLOT_ACCESSOR

    bool operator==(const AppColors& other) const = default;

private:
    Slots _slots;
};

}  // namespace kivelo
