/*
 * Keeps one preference in memory. set() stores the value before it emits changed(), so a slot that
 * reads preference() sees the new one; the signal also goes out when the value stays the same.
 */
#pragma once

#include "platform/color_scheme_source.h"

namespace kivelo {

// A desktop setting that tests change at will.
class FakeColorSchemeSource : public ColorSchemeSource
{
public:
    explicit FakeColorSchemeSource(ColorSchemePreference preference = ColorSchemePreference::none)
        : _preference(preference)
    {
    }

    ColorSchemePreference preference() const override { return _preference; }

    void set(ColorSchemePreference preference)
    {
        _preference = preference;
        emit changed();
    }

private:
    ColorSchemePreference _preference;
};

}  // namespace kivelo
