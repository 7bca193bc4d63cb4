/*
 * Holds one opaque vivid pink, with full alpha in the top byte.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppPastelColors
{
    static inline const QColor primary = QColor::fromRgba(0xFFFF4081u);
};

}  // namespace kivelo
