/*
 * Places items line by line and wraps when the next would overrun the width. The one pass in
 * arrange() serves both setGeometry(), which moves the items, and heightForWidth(), which only
 * measures, so both break lines alike.
 */
#include "widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

namespace kivelo {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), _horizontal(horizontalSpacing), _vertical(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem *item) { _items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

// Room for the largest single item, not for a whole line, since the rest can wrap.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : _items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    // Lines run from the reading direction's start: right to left, they start at the right edge.
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty()) continue; // a hidden widget takes no room
        const QSize hint = item->sizeHint();
        // A line's first item stays even if too wide. right() is x + width - 1, hence the + 1: at
        // width 100 and spacing 10, two items 45 wide fit exactly (55 + 45).
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + _vertical;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QStyle::visualRect(direction, rect, QRect(QPoint(x, y), hint)));
        }
        x += hint.width() + _horizontal;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

} // namespace kivelo
