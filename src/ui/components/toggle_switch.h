#pragma once

#include "design_system/app_colors.h"

#include <QAbstractButton>

namespace kivelo {

// An on/off switch: a rounded track in `onColor` while on, grey while off, with a white knob at
// its end (the start while off; mirrored right to left). Its colours follow a theme change.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    ToggleSwitch(QSize size, AppColorSlot onColor, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppColorSlot _onColor;
};

} // namespace kivelo
