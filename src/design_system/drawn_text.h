#pragma once

#include <QRectF>
#include <QString>

class QFont;
class QPainter;

namespace kivelo {

// One line of text placed in a box by the height its glyphs take as drawn.
//
// Qt lays a line out with the tallest ascent and the deepest descent of every face it draws from.
// The Arabic faces declare far more of both than the Japanese face the client names first (2.1 em
// against 1.45 em), so an Arabic word drawn into a box measured with the first face's metrics sits
// with its baseline near the box's bottom and Qt clips its lower strokes away. Here the line is
// placed by the first face's metrics widened only by what the glyphs themselves reach, so the word
// lands where a Latin or Japanese one would and keeps its strokes.
class DrawnText {
public:
    // Draws `text` in `box` with `flags` (Qt::AlignmentFlag and Qt::TextFlag) as
    // QPainter::drawText does. A single line that only lacks height is placed by its glyphs and not
    // clipped; anything else (several lines, wrapping, a mnemonic, a line wider than the box) is
    // left to QPainter::drawText.
    static void draw(QPainter &painter, const QRectF &box, int flags, const QString &text);

    // The height one line of `text` needs in `font` when drawn this way: the first face's line
    // height, or more where a glyph reaches further up or down.
    static qreal lineHeight(const QFont &font, const QString &text);
};

} // namespace kivelo
