/*
 * Holds one opaque muted red, readable without creating an object.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppBioHazardColors
{
    static inline const QColor primary = QColor::fromRgba(0xFFC45D5Du);
};

}  // namespace kivelo
