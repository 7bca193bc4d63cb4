/*
 * Draws a line in its own direction by switching the painter's layout direction for one call,
 * after turning the alignment into an absolute side.
 */
#include "design_system/own_direction_text.h"

#include "design_system/drawn_text.h"

#include <QPainter>

namespace kivelo {

void OwnDirectionText::draw(QPainter &painter, const QRectF &box, int flags, const QString &text) {
    const Qt::LayoutDirection own = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (own == painter.layoutDirection()) {
        DrawnText::draw(painter, box, flags, text);
        return;
    }
    // Fix the side the painter's direction gives, then lay the line out in its own.
    int horizontal = flags & Qt::AlignHorizontal_Mask;
    // No horizontal flag means the leading side, which AlignLeft stands for until it is made
    // absolute.
    if ((horizontal & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) == 0) horizontal |= Qt::AlignLeft;
    if ((horizontal & Qt::AlignAbsolute) == 0 && painter.layoutDirection() == Qt::RightToLeft &&
        (horizontal & (Qt::AlignLeft | Qt::AlignRight)) != 0) {
        // Swaps the two bits: in a right-to-left painter AlignLeft becomes AlignRight.
        horizontal ^= Qt::AlignLeft | Qt::AlignRight;
    }
    // Without this, Qt would mirror the side again for right-to-left text.
    horizontal |= Qt::AlignAbsolute;
    const Qt::LayoutDirection before = painter.layoutDirection();
    painter.setLayoutDirection(own);
    DrawnText::draw(painter, box, (flags & ~Qt::AlignHorizontal_Mask) | horizontal, text);
    painter.setLayoutDirection(before);
}

} // namespace kivelo
