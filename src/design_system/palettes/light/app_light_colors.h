#pragma once

#include <QColor>

namespace kivelo {

// The stand-by brand colour for screens that find no AppColors.
struct AppLightColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF2D3541u);
};

}  // namespace kivelo
