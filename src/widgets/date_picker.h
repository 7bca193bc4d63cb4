#pragma once

#include "widgets/dialog_frame.h"

#include <QDate>
#include <QLocale>
#include <QWidget>

namespace kivelo {

// A month grid in the client's look: the month and year with our arrow buttons, the weekday
// initials from the locale's first day of the week, six rows of days; the chosen day filled in
// the primary colour, today ringed, days outside the allowed range dimmed. It mirrors for a
// right-to-left language. Keyboard: arrows move a day or a week, Page Up / Page Down a month,
// Home / End to the month's first / last day, Enter or Space choose the focused day.
class DatePicker : public QWidget {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);

  void setLocale(const QLocale& locale);
  void setRange(const QDate& minimum, const QDate& maximum);
  QDate minimumDate() const { return _minimum; }
  QDate maximumDate() const { return _maximum; }
  // Moves the focus to the day (clamped to the range) and shows its month.
  void setSelectedDate(const QDate& date);
  QDate selectedDate() const { return _selected; }
  QDate shownMonth() const { return _month; }
  void showMonth(const QDate& anyDayOfMonth);

  // The first day shown in the grid (it may belong to the month before).
  QDate firstShownDay() const;
  // Where the day's cell is, when it is shown.
  QRect dayRect(const QDate& date) const;
  QRect previousMonthRect() const;
  QRect nextMonthRect() const;

  QSize sizeHint() const override;

 signals:
  void selectedDateChanged(const QDate& date);
  // A day was chosen by a click, Enter or Space.
  void activated(const QDate& date);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QRect cellRect(int row, int column) const;
  QDate dateAt(const QPoint& point) const;
  bool allowed(const QDate& date) const;
  QString title() const;

  QLocale _locale;
  QDate _minimum{2000, 1, 1};
  QDate _maximum{2100, 1, 1};
  QDate _selected;
  QDate _month;
};

// The date picker in a dialog frame: a click or Enter on a day chooses it and closes the dialog
// (accepted); Cancel, Escape or a click outside close it without a choice.
class DatePickerDialog : public DialogFrame {
  Q_OBJECT

 public:
  DatePickerDialog(const QDate& initial, const QDate& minimum, const QDate& maximum, QWidget* parent);

  DatePicker* picker() const { return _picker; }
  QDate selectedDate() const;

 private:
  DatePicker* _picker;
};

}  // namespace kivelo
