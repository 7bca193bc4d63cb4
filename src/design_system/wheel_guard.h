#pragma once

#include <QObject>

class QWidget;

namespace kivelo {

// Drop-downs, spin boxes and sliders turn their value under the mouse wheel only while they have
// the keyboard focus. A wheel that merely passes over one (scrolling a form) goes on to what it
// lies in, so the form scrolls and no choice changes behind the member's back; the wheel no
// longer gives such a control the focus either. The application style applies this to every
// widget it polishes, so every form of the client has it without asking.
class WheelGuard : public QObject {
  Q_OBJECT

 public:
  // Guards `widget` when it is such a control (scroll bars excepted: a wheel over one scrolls).
  static void apply(QWidget* widget);
  // A control of our own that turns a value under the wheel calls this first: true when the wheel
  // must pass on (the event is then ignored, so it reaches the scroll area around).
  static bool passesOn(QWidget* control, QEvent* wheel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WheelGuard() = default;
  static WheelGuard* instance();
};

}  // namespace kivelo
