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

// Text contrast as the accessibility guidelines count it (WCAG 2): the relative luminance of an
// opaque colour, and the ratio of two colours' luminances, 1 to 21. Body text needs 4.5.
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);
// `top` painted over the opaque `bottom` (source-over).
QColor composited(const QColor& top, const QColor& bottom);

// The colour with its opacity scaled by `opacity` (0..1).
inline QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The colour `t` (0..1) of the way from `from` to `to`, each channel and the alpha alike: a step
// of an animated change of colour.
inline QColor blendColors(const QColor& from, const QColor& to, qreal t)
{
    const auto channel = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(channel(from.alphaF(), to.alphaF())));
}

}  // namespace kivelo
