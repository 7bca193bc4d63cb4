/*
 * Holds one opaque mid blue, a single instance across the program.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppMidnightColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF7B9CC4u);
};

}  // namespace kivelo
