/*
 * Paints a button by hand and runs a stored callback when it is clicked. That callback also
 * decides the look: without one the button counts as inactive, gets an arrow cursor and is dimmed
 * or loses its hover tint. The busy state is separate and only drives the spinner; it does not
 * block clicks, so callers that want that must clear the action too.
 */
#include "ui/settings/dialog_button.h"

#include "design_system/app_theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kivelo {

DialogButton::DialogButton(const QString& text, Style style, AppColorSlot slot, QWidget* parent,
                           int pixelSize)
    : QWidget(parent), _text(text), _style(style), _slot(slot), _pixelSize(pixelSize) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _spin = new QVariantAnimation(this);
  _spin->setStartValue(0);
  _spin->setEndValue(360);
  _spin->setDuration(900);
  // Loops until stop() is called; 0 and 360 degrees look alike, so each 900 ms turn joins the next
  // without a jump.
  _spin->setLoopCount(-1);
  connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _spinAngle = v.toInt();
    update();
  });
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void DialogButton::setText(const QString& text) {
  _text = text;
  // The width depends on the text and the size policy is fixed, so the layout has to ask for
  // sizeHint() again.
  updateGeometry();
  update();
}

void DialogButton::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void DialogButton::setBusy(bool busy) {
  _busy = busy;
  if (busy)
    _spin->start();
  else
    _spin->stop();
  update();
}

QFont DialogButton::textFont() const {
  QFont f = font();
  f.setPixelSize(_pixelSize);
  f.setWeight(_style == Style::filled ? QFont::DemiBold : QFont::Medium);
  return f;
}

// Measures with the font used for painting. A filled 14 px button with text 60 wide becomes 100 by
// 36; at 12 px or less the height is 28.
QSize DialogButton::sizeHint() const {
  const QFontMetrics metrics(textFont());
  const int padding = _style == Style::filled ? 20 : 10;
  return {metrics.horizontalAdvance(_text) + 2 * padding, _pixelSize <= 12 ? 28 : 36};
}

void DialogButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppColors colors = AppTheme::colors();
  const QColor color = colors.color(_slot);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(Qt::NoPen);
  if (_style == Style::filled) {
    QColor fill = color;
    if (!isActive()) fill.setAlphaF(fill.alphaF() * 0.5);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
  } else if (_hovered && isActive()) {
    QColor fill = color;
    fill.setAlphaF(0.08);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 8, 8);
  }
  if (_busy && _style == Style::filled) {
    QPen pen(QColor(255, 255, 255, 178), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    QRectF arc(0, 0, 16, 16);
    arc.moveCenter(box.center());
    // drawArc() takes sixteenths of a degree and counts anticlockwise, so the negated angle turns
    // the three-quarter arc clockwise: 90 degrees gives a start of -1440.
    painter.drawArc(arc, -_spinAngle * 16, 270 * 16);
    return;
  }
  painter.setFont(textFont());
  painter.setPen(_style == Style::filled ? colors.onAccent() : color);
  painter.drawText(rect(), Qt::AlignCenter, _text);
}

void DialogButton::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the button cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) {
    const auto onTap = _onTap;  // the action may close the dialog that owns this button
    onTap();
  }
}

void DialogButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void DialogButton::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

}  // namespace kivelo
