/*
 * Paints an arc that rotates while its length swings. Showing the widget starts a looping
 * animation and hiding it stops it; each tick only requests a repaint, and the drawing is worked
 * out from the animation's current value.
 */
#include "ui/components/loading_view.h"

#include "design_system/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace kivelo {

LoadingView::LoadingView(QWidget* parent)
    : QWidget(parent)
    , _spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("loadingView"));
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(1400);
    _spin->setLoopCount(-1);
    // update() is overloaded, so qOverload<> picks the slot without arguments; the animated value
    // itself is dropped.
    connect(_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

QSize LoadingView::sizeHint() const
{
    return {kIndicatorSize, kIndicatorSize};
}

QRect LoadingView::indicatorRect() const
{
    QRect box(0, 0, kIndicatorSize, kIndicatorSize);
    box.moveCenter(rect().center());
    return box;
}

void LoadingView::paintEvent(QPaintEvent*)
{
    const double phase = _spin->currentValue().toDouble();
    // The arc grows and shrinks once per turn while the whole indicator keeps rotating.
    const double sweep = 145.0 + 125.0 * std::sin(2.0 * std::numbers::pi * phase);
    // At phase 0 the sweep is 145, so the start is 90 - 0 - 72.5 = 17.5 degrees.
    const double start = 90.0 - 360.0 * phase * 1.5 - sweep / 2.0;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(AppTheme::colors().primary(), kStrokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const qreal inset = kStrokeWidth / 2.0;
    const QRectF arc = QRectF(indicatorRect()).adjusted(inset, inset, -inset, -inset);
    // drawArc() counts in sixteenths of a degree, and a negative span runs clockwise: 145 degrees
    // become -2320.
    painter.drawArc(arc, int(start * 16), int(-sweep * 16));
}

void LoadingView::showEvent(QShowEvent* event)
{
    _spin->start();
    QWidget::showEvent(event);
}

void LoadingView::hideEvent(QHideEvent* event)
{
    _spin->stop();
    QWidget::hideEvent(event);
}

}  // namespace kivelo
