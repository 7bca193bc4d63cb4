/*
 * Turns one dark flag into the colours of the whole application. The flag picks a scheme, the
 * scheme fills a Qt palette for the standard widgets, and the same flag picks the pattern for
 * AppTheme.
 */
#include "app/desktop_theme.h"

#include "design_system/app_colors.h"
#include "design_system/app_theme.h"

#include <QApplication>

namespace kivelo {

namespace {
QColor argb(quint32 value)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores:
    // 0x992D3541 becomes red 45, green 53, blue 65 with alpha 153, which is 60 % opaque.
    return QColor::fromRgba(value);
}
}  // namespace

DesktopTheme::Scheme DesktopTheme::lightScheme()
{
    // The sixteen values are matched to Scheme by position, so a reordered field means reordering
    // both schemes. The third to sixth values are the same in light and dark.
    return {argb(0xFF2D3541), argb(0xFFFFFFFF), argb(0xFFD0A200), argb(0xFF000000), argb(0xFFFFD759),
            argb(0xFFFF453A), argb(0xFFFFFFFF), argb(0xFFFEFEFE), argb(0xFF2D3541), argb(0x992D3541),
            argb(0xFFFFFFFF), argb(0xFF000000), argb(0xFFF2F2F7), argb(0xFFE5E5EA), argb(0xFFE5E5EA),
            argb(0xFF007AFF)};
}

DesktopTheme::Scheme DesktopTheme::darkScheme()
{
    return {argb(0xFF0A84FF), argb(0xFF000000), argb(0xFFD0A200), argb(0xFF000000), argb(0xFFFFD759),
            argb(0xFFFF453A), argb(0xFF000000), argb(0xFF1C1C1D), argb(0xFFFFFFFF), argb(0x99EBEBF5),
            argb(0xFF121212), argb(0xFFFFFFFF), argb(0xFF0F0F0F), argb(0xFF252627), argb(0xFF252627),
            argb(0xFF0A84FF)};
}

QPalette DesktopTheme::palette(const Scheme& s)
{
    QPalette p;
    // Without a colour group, setColor writes the active, inactive and disabled groups alike, so
    // disabled widgets get no dimmer colour from this palette.
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, s.scaffoldBackground);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surface);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::ToolTipBase, s.surface);
    p.setColor(QPalette::ToolTipText, s.onSurface);
    p.setColor(QPalette::Mid, s.divider);
    p.setColor(QPalette::BrightText, s.error);
    return p;
}

void DesktopTheme::apply(bool dark)
{
    QApplication::setPalette(palette(dark ? darkScheme() : lightScheme()));
    // Both calls must follow the same flag, or widgets drawn from the palette and those using
    // AppTheme would show different modes.
    AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
}

}  // namespace kivelo
