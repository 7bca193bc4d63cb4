#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace kivelo {

// Icons of the Material Design icon font, named as the font names them ("event_available",
// "error_outline", "check_circle_outline", ...). The font and its name table are embedded in the
// design system library.
class MaterialIcon
{
public:
    // The text that draws the named icon in font(); empty for an unknown name.
    static QString glyph(const QString& name);

    // The icon font at the given pixel size (an icon is as wide and high as the size).
    static QFont font(int pixelSize);

    // Adds the icon font to the application's fonts (once; font() and paint() do it when first
    // used). Adding a font makes Qt drop every font it has loaded and look each one up again, so
    // the root calls this before its first screen is laid out: added during the first frame, it
    // cost that frame a second look-up of every text font drawn after the first icon.
    static void registerFont();

    // Draws the named icon centred in the rectangle, as large as its shorter side. Unknown names
    // draw nothing.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

    // The named icon as a square transparent pixmap of size x size logical pixels.
    static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
};

}  // namespace kivelo
