#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace kivelo {

// Conversion between colours and the hex texts under which the backend stores them.
class ColorUtil
{
public:
    // The colour for unreadable input: green 0xFF4CAF50.
    static constexpr QRgb kFallback = 0xFF4CAF50;

    // Reads "#RRGGBB", "#AARRGGBB", bare "RRGGBB" / "AARRGGBB", "0xAARRGGBB" and "0xff#RRGGBB"
    // (white space around the text is ignored, digits in either case). Never fails: anything
    // else, an empty text or no text gives kFallback. Note that a "0x" text is a full ARGB value
    // with alpha as written, so "0xFF5733" is a fully transparent colour.
    static QColor parseColor(const std::optional<QString>& text);

    // Six lower-case hex digits, red, green, blue; no "#" and no alpha.
    static QString colorToHex(const QColor& color);
};

// The colour with its opacity scaled by `opacity` (0..1).
inline QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

}  // namespace kivelo
