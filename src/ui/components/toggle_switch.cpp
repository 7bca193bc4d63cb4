/*
 * Paints the checked state that QAbstractButton keeps and toggles on a click; the class holds only
 * the track colour slot. The palette is read at each paint, and a theme change just asks for one.
 */
#include "ui/components/toggle_switch.h"

#include "design_system/app_theme.h"

#include <QPainter>

namespace kivelo {

ToggleSwitch::ToggleSwitch(QSize size, AppColorSlot onColor, QWidget *parent)
    : QAbstractButton(parent), _onColor(onColor) {
    setCheckable(true);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = AppTheme::colors();
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? c.color(_onColor) : c.gray4());
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setBrush(Qt::white);
    const int d = height() - 4;
    // The comparison flips the side in a right-to-left layout. At 44 by 24 the knob is 20 wide and
    // starts at x = 2 or at 44 - 20 - 2 = 22.
    const bool atEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    p.drawEllipse(QRect(atEnd ? width() - d - 2 : 2, 2, d, d));
}

} // namespace kivelo
