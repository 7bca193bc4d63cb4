/*
 * Keeps appointments and resources in memory, answers day-range requests with a linear scan, and
 * stores each change before emitting its signal, so a slot that queries at once sees the new data.
 */
#include "widgets/calendar/calendar_view_source.h"

#include "widgets/calendar/calendar_layout.h"

namespace kivelo {

void CalendarViewSource::handleLoadMore(const QDate&, const QDate&) { emit loadFinished(); }

QList<CalendarAppointment> CalendarListViewSource::appointments(const QDate& first, const QDate& last) const {
  QList<CalendarAppointment> result;
  for (const CalendarAppointment& appointment : _appointments) {
    const calendar_layout::DaySpan span = calendar_layout::daySpan(appointment);
    // Overlap test with both ends included: a span of days 3 to 5 matches a request for 5 to 9.
    if (span.first.isValid() && span.first <= last && span.last >= first) result.append(appointment);
  }
  return result;
}

void CalendarListViewSource::setAppointments(QList<CalendarAppointment> appointments) {
  _appointments = std::move(appointments);
  emit resetted();
}

void CalendarListViewSource::add(const QList<CalendarAppointment>& appointments) {
  _appointments.append(appointments);
  emit appointmentsAdded(appointments);
}

void CalendarListViewSource::setResources(QList<CalendarResource> resources) {
  _resources = std::move(resources);
  emit resourcesChanged();
}

}  // namespace kivelo
