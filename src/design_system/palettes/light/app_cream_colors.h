/*
 * Holds one opaque dark slate, the same value AppLightColors has.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppCreamColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF2D3541u);
};

}  // namespace kivelo
