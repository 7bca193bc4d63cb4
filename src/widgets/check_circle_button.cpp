#include "widgets/check_circle_button.h"

#include "design_system/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kivelo {

CheckCircleButton::CheckCircleButton(int diameter, bool done, QWidget *parent)
    : QAbstractButton(parent), _diameter(diameter), _done(done), _animation(nullptr) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

QColor CheckCircleButton::target(bool done) {
    const AppColors colors = AppTheme::colors();
    return done ? colors.green() : colors.tertiaryLabel();
}

void CheckCircleButton::setDone(bool done) {
    if (done == _done) {
        return;
    }
    const QColor from = fill(); // mid-change when a change still runs
    _done = done;
    if (!_animation) {
        // Made on the first change only: a long list holds many marks that never change.
        _animation = new QVariantAnimation(this);
        _animation->setDuration(200);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _fill = value.value<QColor>();
            update();
        });
    }
    _animation->stop();
    _animation->setStartValue(from);
    _animation->setEndValue(target(_done));
    _animation->start();
}

QColor CheckCircleButton::fill() const {
    // Read at paint time unless a change is running: a theme change must reach a resting mark.
    const bool animating = _animation && _animation->state() == QAbstractAnimation::Running;
    return animating ? _fill : target(_done);
}

void CheckCircleButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QPen pen(Qt::white, std::max(1.5, _diameter / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal d = _diameter;
    QPainterPath check;
    check.moveTo(d * 0.28, d * 0.52);
    check.lineTo(d * 0.44, d * 0.67);
    check.lineTo(d * 0.72, d * 0.36);
    p.drawPath(check);
}

} // namespace kivelo
