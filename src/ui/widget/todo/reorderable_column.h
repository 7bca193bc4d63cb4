#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace kivelo {

// A column of rows that the user reorders by dragging a row's handle (a drag starts only there).
// A drop reports the row's old index and the new index as a reorderable list does: the new index
// counts the moved row, so moving the first of three rows to the end reports (0, 3).
class ReorderableColumn : public QWidget {
    Q_OBJECT

public:
    explicit ReorderableColumn(int spacing, QWidget *parent = nullptr);

    void clear();
    // Adds a row; pressing `handle` (a child of `row`) starts its drag.
    void addRow(QWidget *row, QWidget *handle);
    int count() const { return int(_rows.size()); }
    QWidget *rowAt(int index) const { return _rows.value(index); }

    // The index a drop at `y` (in this widget) reports: the number of rows whose middle lies above.
    int dropIndexAt(int y) const;

signals:
    void reordered(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *_layout;
    QList<QWidget *> _rows;
    QList<QWidget *> _handles;
    int _dragging = -1;
};

} // namespace kivelo
