/*
 * Reports a flag that tests control. setDark() stores it before emitting changed(); writing to
 * dark directly sends no signal.
 */
#pragma once

#include "platform/system_theme_probe.h"

namespace kivelo {

class FakeSystemThemeProbe : public SystemThemeProbe
{
public:
    explicit FakeSystemThemeProbe(bool dark = false) : dark(dark) {}

    bool prefersDark() const override { return dark; }

    void setDark(bool value)
    {
        dark = value;
        emit changed();
    }

    bool dark;
};

}  // namespace kivelo
