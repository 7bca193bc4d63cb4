/*
 * Draws a three-quarter ring that turns once a second: an endless animation stores each angle and
 * asks for a repaint. It runs only between the show and hide events, so a hidden ring asks for no
 * repaints.
 */
#include "widgets/progress_ring.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kivelo {

ProgressRing::ProgressRing(int diameter, qreal stroke, QColor color, QWidget *parent)
    : QWidget(parent), _stroke(stroke), _color(color), _spin(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _spin->setStartValue(0);
    // 360 draws the same arc as 0, so the loop restarts without a jump.
    _spin->setEndValue(360);
    _spin->setDuration(1000);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _angle = value.toInt();
        update();
    });
}

ProgressRing::ProgressRing(int diameter, qreal stroke, AppColorSlot slot, QWidget *parent)
    : ProgressRing(diameter, stroke, AppTheme::colors().color(slot), parent) {
    ThemeBinding::bind(this, [this, slot] { setColor(AppTheme::colors().color(slot)); });
}

void ProgressRing::setColor(const QColor &color) {
    if (_color == color) return;
    _color = color;
    update();
}

void ProgressRing::showEvent(QShowEvent *) { _spin->start(); }
void ProgressRing::hideEvent(QHideEvent *) { _spin->stop(); }

void ProgressRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The pen straddles its path; without the inset the stroke would be clipped at the edges.
    const QRectF arc = QRectF(rect()).adjusted(_stroke, _stroke, -_stroke, -_stroke);
    // Qt counts sixteenths of a degree counterclockwise, so the minus turns the ring clockwise.
    p.drawArc(arc, -_angle * 16, 270 * 16);
}

} // namespace kivelo
