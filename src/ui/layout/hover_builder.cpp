/*
 * Turns a widget's enter and leave events into a fill colour that the widget reads back when it
 * paints. The event filter flips the hover flag, then refresh() asks the fill function for the
 * matching colour and sets or animates it. The object is the target's child, so it is destroyed
 * with it.
 */
#include "ui/layout/hover_builder.h"

#include "design_system/app_theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace kivelo {

HoverBuilder::HoverBuilder(QWidget* target, std::function<QColor(bool)> fillFor, bool animated)
    : QObject(target),
      _target(target),
      _fillFor(std::move(fillFor)),
      _animation(new QVariantAnimation(this)),
      _animated(animated) {
  _fill = _fillFor(false);
  _animation->setDuration(kDurationMs);
  _animation->setEasingCurve(QEasingCurve::OutCubic);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _fill = value.value<QColor>();
    _target->update();
  });
  // The theme animates itself: follow each of its steps directly.
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
    // Mid-animation only the end colour is replaced, so a hover change in progress still lands on
    // the theme's latest fill.
    if (_animation->state() == QAbstractAnimation::Running) {
      _animation->setEndValue(_fillFor(_hovered));
      return;
    }
    _fill = _fillFor(_hovered);
    _target->update();
  });
  target->setAttribute(Qt::WA_Hover);
  target->installEventFilter(this);
}

void HoverBuilder::refresh() {
  const QColor next = _fillFor(_hovered);
  // During an animation an equal colour may be just a passing value, so the run must still be
  // redirected.
  if (next == _fill && _animation->state() != QAbstractAnimation::Running) return;
  _animation->stop();
  if (!_animated) {
    _fill = next;
    _target->update();
    return;
  }
  // Starting from the current fill lets a hover reversed midway turn back without a jump.
  _animation->setStartValue(_fill.isValid() ? _fill : next);
  _animation->setEndValue(next);
  _animation->start();
}

bool HoverBuilder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _target) {
    if (event->type() == QEvent::Enter)
      setHovered(true);
    else if (event->type() == QEvent::Leave)
      setHovered(false);
  }
  return QObject::eventFilter(watched, event);
}

void HoverBuilder::setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  refresh();
}

}  // namespace kivelo
