/*
 * Holds one opaque dark brown, defined in the header through inline.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppHoneyColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF3D3223u);
};

}  // namespace kivelo
