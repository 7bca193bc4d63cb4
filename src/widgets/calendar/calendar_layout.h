#pragma once

#include "widgets/calendar/calendar_appointment.h"

#include <QDate>
#include <QList>
#include <QString>

#include <vector>

// The calendar's geometry as plain functions of dates, appointments and sizes, apart from any
// painting, so that what goes where is tested as tables and painting only reads the results.
// Days are local calendar dates: they never come from dividing seconds, so a day with a clock
// change is still one day.
namespace kivelo::calendar_layout {

// Time slots of the day and week views: 30 minutes each, 60 px high, the whole day.
inline constexpr int kSlotMinutes = 30;
inline constexpr int kSlotHeight = 60;
inline constexpr int kSlotsPerDay = 24 * 60 / kSlotMinutes;
inline constexpr int kDayHeight = kSlotsPerDay * kSlotHeight;
// The shortest block drawn for a timed appointment (a zero-length one still shows its title).
inline constexpr int kMinimumTimedMinutes = 15;
// Appointments listed per month cell: with the "more" indicator, and without it.
inline constexpr int kMonthLimitWithMore = 5;
inline constexpr int kMonthLimitWithoutMore = 100;
inline constexpr int kMonthWeeks = 6;

// The local days an appointment covers. An end before the start counts as the start; an end at
// midnight after the start does not reach into that day (an all-day event ending at the next
// day's 00:00 covers one day).
struct DaySpan {
  QDate first;
  QDate last;
  int days() const { return int(first.daysTo(last)) + 1; }
  bool operator==(const DaySpan&) const = default;
};
DaySpan daySpan(const CalendarAppointment& appointment);

// The day the week holding `date` starts on.
QDate weekStart(const QDate& date, Qt::DayOfWeek firstDayOfWeek);
// The six weeks shown for the month holding `date`, leading and trailing days included.
QList<QDate> monthDates(const QDate& date, Qt::DayOfWeek firstDayOfWeek);
// The days a view shows for the display date (a month for the schedule and timeline month).
QList<QDate> visibleDates(CalendarViewKind view, const QDate& date, Qt::DayOfWeek firstDayOfWeek);
// The date that names what is shown: the middle of the visible dates (count / 2).
QDate middleDate(const QList<QDate>& dates);
// The display date one period before (steps < 0) or after (steps > 0).
QDate stepped(CalendarViewKind view, const QDate& date, int steps);
// The view drawn for a view kind: work weeks as weeks, timeline day/week by the timeline.
CalendarViewKind drawnView(CalendarViewKind view);

// One drawn piece of a bar in a row of days (a week of the month, or the all-day band): columns
// `firstColumn..lastColumn` of row `row`, in lane `lane` (0 at the top).
struct BarPiece {
  int appointment = 0;  // index into the appointments given
  int row = 0;
  int firstColumn = 0;
  int lastColumn = 0;
  int lane = 0;
  bool continuesBefore = false;  // the appointment started before this piece
  bool continuesAfter = false;
  bool operator==(const BarPiece&) const = default;
};

struct BarLayout {
  int rows = 0;
  int columns = 0;
  std::vector<BarPiece> pieces;
  // Per cell (row * columns + column): how many of the cell's appointments are not drawn in it.
  std::vector<int> hidden;
  // Per cell: how many appointments touch it.
  std::vector<int> counts;
  // Per row: the lanes its appointments need (all of them, drawn or not).
  std::vector<int> lanesNeeded;
  int hiddenAt(int row, int column) const { return hidden[size_t(row * columns + column)]; }
};

// Places appointments as bars over rows of `columns` consecutive days starting at `firstDay`:
// each row places its appointments longest first (then earlier, then all-day first) into the
// lowest free lane. At most `maxLanes` lanes are drawn. With `moreIndicator`, a cell with more
// appointments than lanes gives its last lane to the indicator, so its bar pieces there are cut
// around it; the appointments not drawn in a cell are counted in `hidden`.
BarLayout layoutBars(const QDate& firstDay, int rows, int columns, const QList<CalendarAppointment>& appointments,
                     int maxLanes, bool moreIndicator);
// The same with each appointment's `daySpan` worked out already (`spans[i]` for `appointments[i]`):
// a busy month needs them again for its cells, and each costs two zoned date conversions.
BarLayout layoutBars(const QDate& firstDay, int rows, int columns, const QList<CalendarAppointment>& appointments,
                     const std::vector<DaySpan>& spans, int maxLanes, bool moreIndicator);
// `daySpan` of each appointment, in order.
std::vector<DaySpan> daySpans(const QList<CalendarAppointment>& appointments);

// A timed appointment in one day column: minutes from the day's 00:00 and the overlap column.
struct TimedPiece {
  int appointment = 0;
  int day = 0;  // column of the day
  int startMinute = 0;
  int endMinute = 0;  // drawn end, at least kMinimumTimedMinutes after the start, at most 1440
  int column = 0;
  int columnCount = 1;
  bool operator==(const TimedPiece&) const = default;
};

// Whether an appointment goes to the all-day band of the day and week views: all-day ones and
// those lasting a day or more.
bool inAllDayBand(const CalendarAppointment& appointment);

// The timed appointments of `days` days from `firstDay`, each cut to the days it touches, placed
// side by side where they overlap: a group of overlapping appointments shares the day's width
// in as many columns as it needs at most at once, each appointment in the first free column.
std::vector<TimedPiece> layoutTimed(const QDate& firstDay, int days, const QList<CalendarAppointment>& appointments);

// The timeline: one row per resource (one row without resources), one column per day; each cell
// holds the appointments of that row that touch that day, in start order.
struct TimelineLayout {
  int rows = 0;
  int columns = 0;
  std::vector<std::vector<int>> cells;  // row * columns + column -> appointment indices
  const std::vector<int>& cell(int row, int column) const { return cells[size_t(row * columns + column)]; }
};
TimelineLayout layoutTimeline(const QDate& firstDay, int days, const QList<CalendarResource>& resources,
                              const QList<CalendarAppointment>& appointments);

// The timeline's appointments as bars, one layout per row: each row's appointments over the days
// they touch, placed in lanes as the month's weeks place theirs (`layoutBars` with one row of the
// timeline's columns, at most `maxLanes` lanes, the last one giving way to "+n" where a day holds
// more). The pieces name appointments by their index in `appointments`.
std::vector<BarLayout> layoutTimelineBars(const TimelineLayout& timeline, const QDate& firstDay,
                                          const QList<CalendarAppointment>& appointments, int maxLanes);

// The schedule: for each day from `first` to `last` with appointments, a header line and the
// appointments in order (all-day first, then by start).
struct ScheduleLine {
  QDate date;
  int appointment = -1;  // -1: the day's header
  bool operator==(const ScheduleLine&) const = default;
};
std::vector<ScheduleLine> layoutSchedule(const QDate& first, const QDate& last,
                                         const QList<CalendarAppointment>& appointments);

// The label of a time slot: "HH:mm".
QString slotLabel(int slot, const QLocale& locale);

}  // namespace kivelo::calendar_layout
