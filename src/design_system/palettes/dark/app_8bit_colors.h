/*
 * Holds one opaque violet-blue, shared by all users of the header.
 */
#pragma once

#include <QColor>

namespace kivelo {

struct App8BitColors
{
    static inline const QColor primary = QColor::fromRgba(0xFF7B68EEu);
};

}  // namespace kivelo
