/*
 * Holds one opaque deep red; fromRgba() keeps the alpha byte given.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppAutumnColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF8B2635u);
};

}  // namespace kivelo
