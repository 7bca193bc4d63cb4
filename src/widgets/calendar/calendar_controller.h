#pragma once

#include "widgets/calendar/calendar_appointment.h"

#include <QDate>
#include <QObject>

namespace kivelo {

// What the calendar shows, owned by the page: the display date (any day of the shown period),
// the selected date and the view. The view follows every change at once.
class CalendarController : public QObject {
  Q_OBJECT

 public:
  explicit CalendarController(QObject* parent = nullptr);

  QDate displayDate() const { return _displayDate; }
  void setDisplayDate(const QDate& date);
  QDate selectedDate() const { return _selectedDate; }
  // An invalid date clears the selection.
  void setSelectedDate(const QDate& date);
  CalendarViewKind view() const { return _view; }
  void setView(CalendarViewKind view);

  // One period of the current view on or back (a month, a week or a day).
  void forward();
  void backward();

 signals:
  void displayDateChanged(const QDate& date);
  void selectedDateChanged(const QDate& date);
  void viewChanged(kivelo::CalendarViewKind view);

 private:
  QDate _displayDate;
  QDate _selectedDate;
  CalendarViewKind _view = CalendarViewKind::month;
};

}  // namespace kivelo
