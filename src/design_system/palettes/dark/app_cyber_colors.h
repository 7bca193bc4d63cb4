/*
 * Holds one opaque soft teal green as a class-wide constant.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppCyberColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF6FDFBFu);
};

}  // namespace kivelo
