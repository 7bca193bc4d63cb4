#pragma once

#include <QList>
#include <QWidget>

namespace kivelo {

// A vertical list whose rows the user drags into a new order: pressing anywhere on a row and
// moving starts the drag at once (the whole row is its handle); the other rows open a gap where it
// would land. The list does not reorder itself: it reports the move and the owner sets the rows
// again in the new order.
class ReorderableList : public QWidget {
  Q_OBJECT

 public:
  explicit ReorderableList(QWidget* parent = nullptr);

  // Takes the rows (reparenting them) in this order; rows that were set before and are not in
  // the new list are deleted.
  void setRows(const QList<QWidget*>& rows);
  QList<QWidget*> rows() const { return _rows; }
  int rowCount() const { return static_cast<int>(_rows.size()); }

  // The drag steps the mouse drives; public so a drag can be shown or tested step by step.
  void beginDrag(int index, qreal pressY);
  void dragTo(qreal y);
  void endDrag();
  bool isDragging() const { return _dragIndex >= 0; }

  // The gap the dragged row would land in now, counted in the list as it was before the move.
  int dropGap() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A drag ended: the row at `oldIndex` goes to the gap `newIndex` (0 = above the first row,
  // rowCount() = below the last; gaps counted before the move).
  void reordered(int oldIndex, int newIndex);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  int rowHeight(int index) const;

  QList<QWidget*> _rows;
  int _pressIndex = -1;
  qreal _pressY = 0;
  int _dragIndex = -1;
  qreal _dragOffset = 0;  // pointer y minus the dragged row's top
  qreal _dragTop = 0;
};

}  // namespace kivelo
