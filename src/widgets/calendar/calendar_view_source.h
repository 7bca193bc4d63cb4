#pragma once

#include "widgets/calendar/calendar_appointment.h"

#include <QDate>
#include <QObject>

namespace kivelo {

// Where the calendar view pulls its appointments from. The view asks only for the days it shows
// (at most a few weeks at a time), so a source never has to hand out an unbounded range. After a
// change the source says so with one of the three notifications and the view asks again.
class CalendarViewSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The appointments that touch any day from `first` to `last` (both included, local days).
  virtual QList<CalendarAppointment> appointments(const QDate& first, const QDate& last) const = 0;
  // The rows of the timeline views; none gives a single row holding every appointment.
  virtual QList<CalendarResource> resources() const { return {}; }
  // The view now shows `first` to `last`: a source that loads by range starts that load here and
  // emits loadFinished() when it is done, failed or not. The default has nothing to load.
  virtual void handleLoadMore(const QDate& first, const QDate& last);

 signals:
  void appointmentsAdded(const QList<kivelo::CalendarAppointment>& appointments);
  void appointmentsRemoved(const QList<kivelo::CalendarAppointment>& appointments);
  void resetted();
  void resourcesChanged();
  void loadFinished();
};

// A source holding a plain list: for sources that have everything at hand and for tests.
class CalendarListViewSource : public CalendarViewSource {
  Q_OBJECT

 public:
  using CalendarViewSource::CalendarViewSource;

  QList<CalendarAppointment> appointments(const QDate& first, const QDate& last) const override;
  QList<CalendarResource> resources() const override { return _resources; }

  void setAppointments(QList<CalendarAppointment> appointments);
  void add(const QList<CalendarAppointment>& appointments);
  void setResources(QList<CalendarResource> resources);

 private:
  QList<CalendarAppointment> _appointments;
  QList<CalendarResource> _resources;
};

}  // namespace kivelo
