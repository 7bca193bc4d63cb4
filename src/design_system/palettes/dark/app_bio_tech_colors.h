/*
 * Holds one opaque mint green, written as alpha, red, green, blue.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppBioTechColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF5EDDACu);
};

}  // namespace kivelo
