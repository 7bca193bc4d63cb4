#pragma once

#include "platform/system_theme_probe.h"

namespace kivelo {

// On Windows the "apps use light theme" setting of the user; elsewhere the lightness of the
// desktop palette's window colour.
class DesktopSystemThemeProbe : public SystemThemeProbe
{
public:
    bool prefersDark() const override;
};

}  // namespace kivelo
