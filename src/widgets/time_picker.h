#pragma once

#include "widgets/dialog_frame.h"

#include <QTime>
#include <QWidget>

namespace kivelo {

class TimeField;

// Hour and minute in the client's look: two large two-digit fields with our arrows above and
// below, 24-hour. Keyboard: Up / Down step (wrapping), Page Up / Page Down by 10 (minutes by 5),
// digits type the value, Tab goes to the other field, Enter chooses the time.
class TimePicker : public QWidget {
  Q_OBJECT

 public:
  explicit TimePicker(QWidget* parent = nullptr);

  QTime time() const;
  void setTime(const QTime& time);
  TimeField* hourField() const { return _hour; }
  TimeField* minuteField() const { return _minute; }

 signals:
  void timeChanged(const QTime& time);
  // Enter in one of the fields.
  void activated(const QTime& time);

 private:
  TimeField* _hour;
  TimeField* _minute;
};

// One field of the time picker.
class TimeField : public QWidget {
  Q_OBJECT

 public:
  TimeField(int maximum, int pageStep, QWidget* parent);

  int value() const { return _value; }
  void setValue(int value);
  QRect upRect() const;
  QRect downRect() const;
  QSize sizeHint() const override;

 signals:
  void valueChanged(int value);
  void activated();
  // Both digits were typed.
  void filled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void step(int by);

  int _maximum;
  int _pageStep;
  int _value = 0;
  QString _typed;
};

// The time picker in a dialog frame with Cancel and Done: Done or Enter accept the time shown;
// Cancel, Escape or a click outside close it without a choice.
class TimePickerDialog : public DialogFrame {
  Q_OBJECT

 public:
  TimePickerDialog(const QTime& initial, QWidget* parent);

  TimePicker* picker() const { return _picker; }
  QTime time() const { return _picker->time(); }

 private:
  TimePicker* _picker;
};

}  // namespace kivelo
