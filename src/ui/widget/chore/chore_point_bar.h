#pragma once

#include "design_system/app_colors.h"

#include <QWidget>

namespace kivelo {

// A flat progress bar of points against the top points: a rounded track in the fill colour and a
// bar in the given colour slot, both read when painting so they follow the theme.
class ChorePointBar : public QWidget {
    Q_OBJECT

public:
    ChorePointBar(int height, AppColorSlot bar, QWidget *parent = nullptr);

    // Filled to points / top (nothing while top is below 1), clamped to 0 to 1.
    void setPoints(qint64 points, qint64 top);
    double fraction() const { return _fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppColorSlot _bar;
    double _fraction = 0;
};

} // namespace kivelo
