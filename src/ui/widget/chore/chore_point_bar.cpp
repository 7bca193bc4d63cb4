/*
 * Paints a rounded track with a bar over it whose length follows a stored fraction. Setting points
 * recomputes that fraction and asks for a repaint, while painting takes the colours afresh, so a
 * theme change needs nothing more than the repaint connected in the constructor.
 */
#include "ui/widget/chore/chore_point_bar.h"

#include "design_system/app_theme.h"
#include "ui/components/ui_kit.h"

#include <QPainter>

#include <algorithm>

namespace kivelo {

ChorePointBar::ChorePointBar(int height, AppColorSlot bar, QWidget *parent) : QWidget(parent), _bar(bar) {
    setFixedHeight(height);
    setMinimumWidth(24);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void ChorePointBar::setPoints(qint64 points, qint64 top) {
    // 30 of 120 gives 0.25; 150 of 120 is held at 1, and negative points at 0.
    _fraction = top < 1 ? 0.0 : std::clamp(static_cast<double>(points) / static_cast<double>(top), 0.0, 1.0);
    update();
}

void ChorePointBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors c = UiKit::colors();
    const qreal radius = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill());
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    if (_fraction <= 0) return;
    QRectF bar(0, 0, width() * _fraction, height());
    // Right to left the bar grows from the right edge.
    if (layoutDirection() == Qt::RightToLeft) bar.moveRight(width());
    p.setBrush(c.color(_bar));
    p.drawRoundedRect(bar, radius, radius);
}

} // namespace kivelo
