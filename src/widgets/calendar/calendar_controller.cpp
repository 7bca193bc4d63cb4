/*
 * Holds the display date, the selected date and the view, and emits a signal only when a setter
 * changes its value. forward and backward take their step from the current view and go through
 * setDisplayDate, so they signal in the same way.
 */
#include "widgets/calendar/calendar_controller.h"

#include "widgets/calendar/calendar_layout.h"
#include "foundation/core/app_clock.h"

namespace kivelo {

CalendarController::CalendarController(QObject* parent) : QObject(parent), _displayDate(AppClock::today()) {}

void CalendarController::setDisplayDate(const QDate& date) {
  // An invalid date is dropped here, whereas setSelectedDate stores one to clear the selection.
  if (!date.isValid() || date == _displayDate) return;
  _displayDate = date;
  emit displayDateChanged(date);
}

void CalendarController::setSelectedDate(const QDate& date) {
  if (date == _selectedDate) return;
  _selectedDate = date;
  emit selectedDateChanged(date);
}

void CalendarController::setView(CalendarViewKind view) {
  if (view == _view) return;
  _view = view;
  emit viewChanged(view);
}

void CalendarController::forward() { setDisplayDate(calendar_layout::stepped(_view, _displayDate, 1)); }

void CalendarController::backward() { setDisplayDate(calendar_layout::stepped(_view, _displayDate, -1)); }

}  // namespace kivelo
