#pragma once

#include "widgets/virtual_list.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace kivelo {

// A VirtualList delegate for painted household rows: each row is one widget that paints the
// record at its index and runs the row's action on a click, Enter or Space.
class HouseholdRows : public VirtualList::Delegate {
public:
    using Paint = std::function<void(QPainter &, const QRect &, int index, bool hovered)>;
    using Height = std::function<int(int index)>;
    using Action = std::function<void(int index)>;

    HouseholdRows(Paint paint, Height height, Action action = {});

    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int index) override;
    int rowHeight(int index, int width) override;

private:
    Paint _paint;
    Height _height;
    Action _action;
};

} // namespace kivelo
