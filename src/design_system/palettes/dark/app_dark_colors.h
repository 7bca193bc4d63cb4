/*
 * Holds one opaque greyish blue; const keeps callers from changing it.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppDarkColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF8E9AADu);
};

}  // namespace kivelo
