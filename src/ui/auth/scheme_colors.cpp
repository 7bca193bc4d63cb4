/*
 * Picks one of two fixed colour sets by the current theme's background: an HSL lightness below
 * 128, on a scale to 255, means dark.
 */
#include "ui/auth/scheme_colors.h"

#include "design_system/app_theme.h"

namespace kivelo {

SchemeColors SchemeColors::current() {
    const bool dark = AppTheme::colors().background().lightness() < 128;
    if (dark) {
        return {true, QColor(0xFF0A84FFu), QColor(0xFF1C1C1Du), QColor(0xFFFFFFFFu), QColor::fromRgba(0x99EBEBF5u)};
    }
    return {false, QColor(0xFF2D3541u), QColor(0xFFFEFEFEu), QColor(0xFF2D3541u), QColor::fromRgba(0x992D3541u)};
}

}  // namespace kivelo
