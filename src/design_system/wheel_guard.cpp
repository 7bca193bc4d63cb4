#include "design_system/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace kivelo {

namespace {

bool turnsValueUnderWheel(const QWidget* widget) {
  if (qobject_cast<const QScrollBar*>(widget)) return false;
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget);
}

// The control, or the field inside it (an editable drop-down's line edit), has the keyboard.
bool holdsFocus(const QWidget* control) {
  const QWidget* focused = QApplication::focusWidget();
  return focused && (focused == control || control->isAncestorOf(focused));
}

}  // namespace

WheelGuard* WheelGuard::instance() {
  static WheelGuard* guard = [] {
    auto* made = new WheelGuard;
    // Lives as long as the application (gone with it, never before a widget it filters).
    if (QCoreApplication* app = QCoreApplication::instance()) made->setParent(app);
    return made;
  }();
  return guard;
}

void WheelGuard::apply(QWidget* widget) {
  if (!widget || !turnsValueUnderWheel(widget)) return;
  // With the wheel focus policy, the wheel gives the control the focus before it arrives there,
  // and then the control would take it as meant for itself.
  if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
  widget->installEventFilter(instance());
}

bool WheelGuard::passesOn(QWidget* control, QEvent* wheel) {
  if (wheel->type() != QEvent::Wheel || holdsFocus(control)) return false;
  wheel->ignore();
  return true;
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched->isWidgetType())
    return passesOn(static_cast<QWidget*>(watched), event);
  return QObject::eventFilter(watched, event);
}

}  // namespace kivelo
