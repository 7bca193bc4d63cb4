/*
 * Paints a title bar button and runs its callback when the left button is released over it.
 * Presses and double clicks are accepted here so that the title bar beneath does not act on them.
 * The hover state drives both the fill and, for the close button, the glyph colour.
 */
#include "ui/layout/window_button.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "ui/layout/hover_builder.h"

#include <QMouseEvent>
#include <QPainter>

namespace kivelo {

WindowButton::WindowButton(const QString& iconName, std::function<void()> onPressed, bool isClose,
                           QWidget* parent)
    : QWidget(parent), _iconName(iconName), _onPressed(std::move(onPressed)), _isClose(isClose) {
  setFixedWidth(kWidth);
  setCursor(Qt::PointingHandCursor);
  _hover = new HoverBuilder(this, [this](bool hovered) {
    const AppColors colors = AppTheme::colors();
    // Transparent at rest, so the title bar's background shows through.
    if (!hovered) return QColor(Qt::transparent);
    return _isClose ? colors.red() : colors.quaternaryLabel();
  }, /*animated=*/false);
}

QColor WindowButton::iconColor() const {
  // White is used only while the close button has its red hover fill.
  return _isClose && _hover->hovered() ? QColor(Qt::white) : AppTheme::colors().secondaryLabel();
}

void WindowButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QRectF box(0, 0, kWidth, kBoxHeight);
  // Only the width is fixed, so the painted box is centred in whatever height the layout gives.
  box.moveCenter(QRectF(rect()).center());
  painter.fillRect(box, _hover->fill());
  QRectF icon(0, 0, kIconSize, kIconSize);
  icon.moveCenter(box.center());
  MaterialIcon::paint(painter, icon, _iconName, iconColor());
}

void WindowButton::mousePressEvent(QMouseEvent* event) {
  event->accept();  // keeps the press from starting a window drag in the title bar
}

void WindowButton::mouseReleaseEvent(QMouseEvent* event) {
  // The whole widget answers, including any strip above or below the painted box; a release
  // outside it cancels.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onPressed) {
    _onPressed();
  }
}

void WindowButton::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();  // not the title bar's maximise toggle
}

}  // namespace kivelo
