/*
 * Holds one opaque deep blue that needs no separate source definition.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppOceanColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF1B4965u);
};

}  // namespace kivelo
