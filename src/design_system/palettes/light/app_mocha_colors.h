/*
 * Holds one opaque brownish dark grey, reached through the type alone.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct AppMochaColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF362F2Du);
};

}  // namespace kivelo
