/*
 * Holds one opaque soft purple; the leading FF is the alpha.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppAmethystColors
{
    static inline const QColor primary = QColor::fromRgba(0xFFA78BDBu);
};

}  // namespace kivelo
