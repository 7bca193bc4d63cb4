#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace kivelo {

// One line of a member's text (an event's title) drawn as DrawnText draws it, but laid out in the
// text's own direction (that of its first strong letter) instead of the painter's: a Latin title
// in a right-to-left window keeps its ellipsis and closing punctuation at its end, as an Arabic
// one does in a left-to-right window. The box's leading and trailing sides are still the
// painter's.
class OwnDirectionText {
public:
    static void draw(QPainter &painter, const QRectF &box, int flags, const QString &text);
};

} // namespace kivelo
