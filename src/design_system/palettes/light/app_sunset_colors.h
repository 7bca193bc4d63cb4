/*
 * Holds one opaque very dark purple as a read-only shared value.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppSunsetColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF2D1B36u);
};

}  // namespace kivelo
