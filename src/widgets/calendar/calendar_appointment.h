#pragma once

#include "model/core/calendar/calendar_view_kind.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kivelo {

// What the calendar view knows of one appointment: the source hands these out for a range and
// keeps its own record in `payload` (an event, a mood), which the view passes back untouched in
// taps and to the page's drawing hooks. Times are local date-times; an end before the start is
// drawn as if it ended at the start.
struct CalendarAppointment {
  QString id;
  QString subject;
  QDateTime start;
  QDateTime end;
  bool allDay = false;
  QColor color;
  QStringList resourceIds;
  QVariant payload;
};

// One row of the timeline views (a member): shown with its name; appointments whose resource ids
// name it are drawn in its row.
struct CalendarResource {
  QString id;
  QString displayName;
  QColor color;
  QVariant payload;
};

}  // namespace kivelo

Q_DECLARE_METATYPE(kivelo::CalendarAppointment)
Q_DECLARE_METATYPE(kivelo::CalendarViewKind)
