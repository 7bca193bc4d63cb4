#pragma once

#include <QColor>
#include <QPalette>

namespace kivelo {

// The light and dark themes of the client: the colour scheme every screen and dialog reads
// through the application palette (Highlight is the scheme's primary colour), plus the design
// system colours (AppTheme).
class DesktopTheme
{
public:
    struct Scheme
    {
        QColor primary, onPrimary, secondary, onSecondary, tertiary, error, onError, surface, onSurface,
            onSurfaceVariant, background, onBackground, scaffoldBackground, divider, inputBorder, focusedBorder;
    };

    static Scheme lightScheme();
    static Scheme darkScheme();
    static QPalette palette(const Scheme& scheme);

    // Makes the light or dark theme the application's.
    static void apply(bool dark);
};

}  // namespace kivelo
