/*
 * Stacks rows by hand instead of in a layout, so that one of them can follow the pointer. The
 * event filter set on each row notes a left press, starts the drag once the pointer has moved far
 * enough, and feeds it until the release. Each step ends in relayout(), which asks dropGap() where
 * the dragged row would land and leaves that space free. The drag itself never reorders _rows;
 * endDrag() emits the move, and the owner answers with setRows().
 */
#include "widgets/reorderable_list.h"

#include <QApplication>
#include <QMouseEvent>

namespace kivelo {

ReorderableList::ReorderableList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reorderableList"));
}

void ReorderableList::setRows(const QList<QWidget*>& rows) {
  for (QWidget* old : std::as_const(_rows)) {
    // Later: the old row may be the one whose mouse event ended the drag.
    if (!rows.contains(old)) {
      old->removeEventFilter(this);
      old->hide();
      old->deleteLater();
    }
  }
  _rows = rows;
  for (QWidget* row : std::as_const(_rows)) {
    row->setParent(this);
    row->installEventFilter(this);
    row->show();
  }
  // Both indexes refer to the old list; clearing them also drops a drag under way, without a
  // signal.
  _pressIndex = -1;
  _dragIndex = -1;
  updateGeometry();
  relayout();
}

int ReorderableList::rowHeight(int index) const {
  return _rows.at(index)->sizeHint().height();
}

QSize ReorderableList::sizeHint() const {
  int height = 0;
  int width = 0;
  for (int i = 0; i < rowCount(); ++i) {
    height += rowHeight(i);
    width = std::max(width, _rows.at(i)->sizeHint().width());
  }
  return {width, height};
}

QSize ReorderableList::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void ReorderableList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// Compares centres, with the other rows stacked as if the dragged one were gone, then steps over
// its old place. With three rows of height 20, row 0 dragged to top 25 has its centre at 35, below
// 10 and 30: slot 2, so gap 3. A row dropped in place gets its own index.
int ReorderableList::dropGap() const {
  if (_dragIndex < 0) return -1;
  const qreal centre = _dragTop + rowHeight(_dragIndex) / 2.0;
  // The slot among the other rows: how many of them have their centre above the dragged one.
  int slot = 0;
  qreal top = 0;
  for (int i = 0; i < rowCount(); ++i) {
    if (i == _dragIndex) continue;
    const int h = rowHeight(i);
    if (top + h / 2.0 < centre) ++slot;
    top += h;
  }
  return slot > _dragIndex ? slot + 1 : slot;
}

void ReorderableList::relayout() {
  const int gap = dropGap();
  // Where the other rows go: they make room for the dragged row at its landing slot.
  int slot = -1;
  if (_dragIndex >= 0) slot = gap > _dragIndex ? gap - 1 : gap;
  int y = 0;
  int position = 0;
  for (int i = 0; i < rowCount(); ++i) {
    QWidget* row = _rows.at(i);
    const int h = rowHeight(i);
    if (i == _dragIndex) continue;
    if (position == slot) y += rowHeight(_dragIndex);
    row->setGeometry(0, y, width(), h);
    y += h;
    ++position;
  }
  if (_dragIndex >= 0) {
    QWidget* dragged = _rows.at(_dragIndex);
    dragged->setGeometry(0, qRound(_dragTop), width(), rowHeight(_dragIndex));
    dragged->raise();
  }
}

void ReorderableList::beginDrag(int index, qreal pressY) {
  if (index < 0 || index >= rowCount()) return;
  _dragIndex = index;
  _dragTop = _rows.at(index)->y();
  // Keeps the grabbed point of the row under the pointer.
  _dragOffset = pressY - _dragTop;
  relayout();
}

void ReorderableList::dragTo(qreal y) {
  if (_dragIndex < 0) return;
  // Not below zero, since std::clamp needs its bounds in order even when the list is shorter than
  // the row.
  const qreal maxTop = std::max<qreal>(0, height() - rowHeight(_dragIndex));
  _dragTop = std::clamp(y - _dragOffset, qreal(0), maxTop);
  relayout();
}

void ReorderableList::endDrag() {
  if (_dragIndex < 0) return;
  const int oldIndex = _dragIndex;
  // Read before _dragIndex is cleared, as dropGap() gives -1 without a drag; that in turn comes
  // before the signal, so a handler can call setRows().
  const int newIndex = dropGap();
  _dragIndex = -1;
  relayout();
  emit reordered(oldIndex, newIndex);
}

bool ReorderableList::eventFilter(QObject* watched, QEvent* event) {
  auto* row = qobject_cast<QWidget*>(watched);
  const int index = row ? static_cast<int>(_rows.indexOf(row)) : -1;
  if (index < 0) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      _pressIndex = index;
      // In the list's coordinates, because the row itself moves during the drag.
      _pressY = row->mapTo(this, mouse->position().toPoint()).y();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const qreal y = row->mapTo(this, mouse->position().toPoint()).y();
      if (_dragIndex < 0 && _pressIndex >= 0 && (mouse->buttons() & Qt::LeftButton) &&
          std::abs(y - _pressY) >= QApplication::startDragDistance()) {
        beginDrag(_pressIndex, _pressY);
      }
      if (_dragIndex >= 0) {
        dragTo(y);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      _pressIndex = -1;
      if (_dragIndex >= 0) {
        endDrag();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kivelo
