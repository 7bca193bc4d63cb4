#include "widgets/popup_placement.h"

#include <QRect>
#include <QWidget>

#include <algorithm>

namespace kivelo {

QPoint popupPositionInWindow(const QWidget *anchor, QSize size) {
    const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QWidget *window = anchor->window();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    const bool rightToLeft = anchor->layoutDirection() == Qt::RightToLeft;
    int x = rightToLeft ? button.right() + 1 - size.width() : button.left();
    int y = button.bottom() + 1;
    if (y + size.height() > inside.bottom() + 1 && button.top() - size.height() >= inside.top())
        y = button.top() - size.height();
    // The trailing edge first, then the leading one: a pop-up wider than the window keeps its
    // start (where its text begins) in view.
    if (rightToLeft) {
        x = std::max(x, inside.left());
        x = std::min(x, inside.right() + 1 - size.width());
    } else {
        x = std::min(x, inside.right() + 1 - size.width());
        x = std::max(x, inside.left());
    }
    y = std::min(y, inside.bottom() + 1 - size.height());
    y = std::max(y, inside.top());
    return {x, y};
}

} // namespace kivelo
