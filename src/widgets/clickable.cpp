#include "widgets/clickable.h"

#include <QMouseEvent>

namespace kivelo {

Clickable::Clickable(std::function<void()> action, QWidget *parent) : QWidget(parent), _action(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
}

void Clickable::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Queued: the action may rebuild the list this widget belongs to.
        QMetaObject::invokeMethod(this, _action, Qt::QueuedConnection);
    }
}

} // namespace kivelo
