#pragma once

namespace kivelo {

// Whether the operating system is set to a dark appearance (the "system" theme mode).
class SystemThemeProbe
{
public:
    virtual ~SystemThemeProbe() = default;

    virtual bool prefersDark() const = 0;
};

}  // namespace kivelo
