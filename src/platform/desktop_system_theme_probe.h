#pragma once

#include "platform/color_scheme_source.h"
#include "platform/system_theme_probe.h"

#include <memory>

namespace kivelo {

// The desktop's light or dark preference. On Windows the "apps use light theme" setting of the
// user. Elsewhere the colour-scheme setting that `source` reads (the desktop portal) where it
// states one, otherwise the lightness of the platform's window colour as it was when the probe was
// made: build the probe before the client applies its own palette, or it would only see that.
class DesktopSystemThemeProbe : public SystemThemeProbe
{
    Q_OBJECT

public:
    // The portal where the platform has one.
    static std::unique_ptr<DesktopSystemThemeProbe> forThisDesktop(QObject* parent = nullptr);

    DesktopSystemThemeProbe(std::unique_ptr<ColorSchemeSource> source, bool platformPaletteIsDark,
                            QObject* parent = nullptr);

    bool prefersDark() const override;

    // Whether the application's palette, as it stands now, has a dark window colour.
    static bool applicationPaletteIsDark();

private:
    std::unique_ptr<ColorSchemeSource> _source;
    bool _platformPaletteIsDark;
};

}  // namespace kivelo
