/*
 * Holds one opaque bright pink as a constant of the type.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppCandyColors
{
    static inline const QColor primary = QColor::fromRgba(0xFFFF6B9Du);
};

}  // namespace kivelo
