/*
 * Stacks rows vertically and turns a press and release on a row's handle into a reorder signal.
 * _rows and _handles run in parallel, so a handle's index is its row's index. The rows are not
 * moved here: the receiver of reordered() changes its data and fills the column again.
 */
#include "ui/widget/todo/reorderable_column.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace kivelo {

ReorderableColumn::ReorderableColumn(int spacing, QWidget *parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(spacing);
}

void ReorderableColumn::clear() {
    for (QWidget *row : std::as_const(_rows)) {
        // Later, not now: the click that led here may still be running inside the row.
        row->hide();
        // Losing its parent also takes the row out of the layout at once, so it holds no space
        // until it is deleted.
        row->setParent(nullptr);
        row->deleteLater();
    }
    _rows.clear();
    _handles.clear();
    _dragging = -1;
}

void ReorderableColumn::addRow(QWidget *row, QWidget *handle) {
    row->setParent(this);
    _layout->addWidget(row);
    _rows.append(row);
    _handles.append(handle);
    handle->setCursor(Qt::OpenHandCursor);
    handle->installEventFilter(this);
}

int ReorderableColumn::dropIndexAt(int y) const {
    int index = 0;
    // With row middles at 20, 60 and 100, a drop at 70 gives 2 and one at 150 gives 3.
    for (QWidget *row : _rows) {
        if (row->geometry().center().y() < y) {
            ++index;
        }
    }
    return index;
}

bool ReorderableColumn::eventFilter(QObject *watched, QEvent *event) {
    const int handleIndex = int(_handles.indexOf(static_cast<QWidget *>(watched)));
    if (handleIndex < 0) {
        return QWidget::eventFilter(watched, event);
    }
    auto *handle = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        _dragging = handleIndex;
        handle->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && _dragging == handleIndex) {
        handle->setCursor(Qt::OpenHandCursor);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event's position is relative to the handle, while the row geometries are relative to
        // this column.
        const int y = handle->mapTo(this, mouse->position().toPoint()).y();
        const int from = _dragging;
        _dragging = -1;
        const int to = dropIndexAt(y);
        // Dropping a row onto its own place changes nothing.
        if (to != from && to != from + 1) {
            emit reordered(from, to);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kivelo
