#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace kivelo {

// Where a pop-up of `size` opened from `anchor` (a menu button) goes, in global coordinates: under
// the anchor, its leading edge on the anchor's (the left edge, or the right one right to left),
// and then moved as little as needed to lie wholly inside the anchor's window: leftwards when the
// anchor sits at the window's far edge, above the anchor when there is no room below.
QPoint popupPositionInWindow(const QWidget *anchor, QSize size);

} // namespace kivelo
