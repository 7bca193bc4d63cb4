/*
 * Turns dates and appointments into positions: the days a view covers, the lane, column or row an
 * appointment takes, and how many do not fit in a cell. The layouts start from daySpan and cut it
 * to the shown range with clampSpan. Month bars, timed blocks, timeline and schedule then each
 * order and place what is left, and layoutTimelineBars feeds the cells of layoutTimeline back
 * through layoutBars. Nothing is kept between calls. Results name appointments by index, so they
 * hold only as long as the list they were made from keeps its order.
 */
#include "widgets/calendar/calendar_layout.h"

#include <QSet>

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace kivelo::calendar_layout {

namespace {

// Date-times compared by their local date and time as they stand. Comparing QDateTime values
// directly converts both to UTC through the time zone rules on every call, which dominated the
// layout of a busy month; the views work in local days anyway.
bool earlier(const QDateTime& a, const QDateTime& b) {
  if (a.date() != b.date()) return a.date() < b.date();
  return a.time() < b.time();
}

// A drawn end that is never before the start.
QDateTime effectiveEnd(const CalendarAppointment& a) {
  // An invalid end gives the start too, so such an appointment has no length.
  return a.end.isValid() && earlier(a.start, a.end) ? a.end : a.start;
}

int minuteOfDay(const QTime& time) { return time.hour() * 60 + time.minute(); }

// The span cut to the days from `first` to `last`; false when it misses them.
bool clampSpan(DaySpan& span, const QDate& first, const QDate& last) {
  // An appointment without a valid start has an invalid first day. It is rejected here, before the
  // comparisons could let it pass.
  if (!span.first.isValid() || span.last < first || span.first > last) return false;
  span.first = std::max(span.first, first);
  span.last = std::min(span.last, last);
  return true;
}

}  // namespace

DaySpan daySpan(const CalendarAppointment& appointment) {
  const QDate first = appointment.start.date();
  const QDateTime end = effectiveEnd(appointment);
  QDate last = end.date();
  // An appointment from the 5th at 22:00 to the 6th at 00:00 covers the 5th alone. The first test
  // keeps one that starts and ends at the same midnight on its own day.
  if (last > first && end.time() == QTime(0, 0)) last = last.addDays(-1);
  return {first, last};
}

QDate weekStart(const QDate& date, Qt::DayOfWeek firstDayOfWeek) {
  // Adding 7 keeps the remainder from going negative. For a Wednesday (3) in weeks starting on
  // Sunday (7) this is (3 - 7 + 7) % 7 = 3 days back.
  const int offset = (date.dayOfWeek() - int(firstDayOfWeek) + 7) % 7;
  return date.addDays(-offset);
}

QList<QDate> monthDates(const QDate& date, Qt::DayOfWeek firstDayOfWeek) {
  // At most 6 leading days and 31 days of the month make 37, so the 42 dates of the grid hold any
  // month.
  const QDate start = weekStart(QDate(date.year(), date.month(), 1), firstDayOfWeek);
  QList<QDate> dates;
  dates.reserve(kMonthWeeks * 7);
  for (int i = 0; i < kMonthWeeks * 7; ++i) dates.append(start.addDays(i));
  return dates;
}

CalendarViewKind drawnView(CalendarViewKind view) {
  switch (view) {
    case CalendarViewKind::workWeek:
      return CalendarViewKind::week;
    case CalendarViewKind::timelineWorkWeek:
      return CalendarViewKind::timelineWeek;
    default:
      return view;
  }
}

QList<QDate> visibleDates(CalendarViewKind view, const QDate& date, Qt::DayOfWeek firstDayOfWeek) {
  if (!date.isValid()) return {};
  QList<QDate> dates;
  const auto run = [&dates](const QDate& from, int count) {
    for (int i = 0; i < count; ++i) dates.append(from.addDays(i));
  };
  switch (drawnView(view)) {
    case CalendarViewKind::month:
      return monthDates(date, firstDayOfWeek);
    case CalendarViewKind::week:
    case CalendarViewKind::timelineWeek:
      run(weekStart(date, firstDayOfWeek), 7);
      break;
    case CalendarViewKind::timelineMonth:
    case CalendarViewKind::schedule:
      run(QDate(date.year(), date.month(), 1), date.daysInMonth());
      break;
    default:  // day, timeline day
      run(date, 1);
      break;
  }
  return dates;
}

// For the 42 dates of a month grid this is index 21. With at most six leading days it falls
// between the 16th and the 22nd, so it lies in the month shown.
QDate middleDate(const QList<QDate>& dates) { return dates.isEmpty() ? QDate() : dates.at(dates.size() / 2); }

QDate stepped(CalendarViewKind view, const QDate& date, int steps) {
  switch (drawnView(view)) {
    case CalendarViewKind::month:
    case CalendarViewKind::timelineMonth:
    case CalendarViewKind::schedule:
      // Qt moves a day the target month lacks to that month's last day, so 31 January steps to the
      // end of February, and stepping back does not return to the 31st.
      return date.addMonths(steps);
    case CalendarViewKind::week:
    case CalendarViewKind::timelineWeek:
      return date.addDays(7 * qint64(steps));
    default:
      return date.addDays(steps);
  }
}

std::vector<DaySpan> daySpans(const QList<CalendarAppointment>& appointments) {
  std::vector<DaySpan> spans;
  spans.reserve(size_t(appointments.size()));
  for (const CalendarAppointment& a : appointments) spans.push_back(daySpan(a));
  return spans;
}

BarLayout layoutBars(const QDate& firstDay, int rows, int columns, const QList<CalendarAppointment>& appointments,
                     int maxLanes, bool moreIndicator) {
  return layoutBars(firstDay, rows, columns, appointments, daySpans(appointments), maxLanes, moreIndicator);
}

// Works in passes: cut and sort the appointments, give each a lane in every row it touches, settle
// how many lanes each cell may draw, then split the bars around cells that do not draw their lane.
// `spans` is indexed without a check and must hold an entry for each appointment.
BarLayout layoutBars(const QDate& firstDay, int rows, int columns, const QList<CalendarAppointment>& appointments,
                     const std::vector<DaySpan>& spans, int maxLanes, bool moreIndicator) {
  BarLayout layout;
  columns = std::clamp(columns, 0, 64);  // a lane's occupancy is one 64-bit mask
  rows = std::max(rows, 0);
  maxLanes = std::max(maxLanes, 0);
  layout.rows = rows;
  layout.columns = columns;
  layout.hidden.assign(size_t(rows * columns), 0);
  layout.counts.assign(size_t(rows * columns), 0);
  layout.lanesNeeded.assign(size_t(rows), 0);
  // Leaving here also keeps a zero column count from becoming a divisor below.
  if (rows == 0 || columns == 0) return layout;
  const QDate lastDay = firstDay.addDays(qint64(rows) * columns - 1);

  struct Item {
    int index;
    DaySpan span;  // whole span, for ordering and the continuation marks
    DaySpan shown;
    // The order: longest first, then earlier, then all-day first.
    qint64 days;
    qint64 startDay;
    int startMsecs;
    bool allDay;
  };
  std::vector<Item> items;
  items.reserve(size_t(appointments.size()));
  for (int i = 0; i < appointments.size(); ++i) {
    const CalendarAppointment& a = appointments.at(i);
    const DaySpan span = spans[size_t(i)];
    DaySpan shown = span;
    if (clampSpan(shown, firstDay, lastDay)) {
      // The length is the distance between first and last day, 0 for a single day. It comes from
      // the whole span and not the cut one, so an appointment ranks the same whatever part of it
      // is shown.
      items.push_back({i, span, shown, span.first.daysTo(span.last), span.first.toJulianDay(),
                       a.start.time().msecsSinceStartOfDay(), a.allDay});
    }
  }
  // Stable, so appointments equal in all four keys keep the order they were given in.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.days != b.days) return a.days > b.days;
    if (a.startDay != b.startDay) return a.startDay < b.startDay;
    if (a.startMsecs != b.startMsecs) return a.startMsecs < b.startMsecs;
    return a.allDay && !b.allDay;
  });

  struct Placed {
    int item;
    int row;
    int c0;
    int c1;
    int lane;
  };
  std::vector<Placed> placed;
  std::vector<std::vector<int>> rowItems{size_t(rows)};
  for (int k = 0; k < int(items.size()); ++k) {
    // Offsets count from the first day and are not negative after the cut. With 7 columns, days 5
    // to 9 give rows 0 and 1, so the appointment is queued in both.
    const int r0 = int(firstDay.daysTo(items[size_t(k)].shown.first) / columns);
    const int r1 = int(firstDay.daysTo(items[size_t(k)].shown.last) / columns);
    for (int r = r0; r <= r1; ++r) rowItems[size_t(r)].push_back(k);
  }
  for (int r = 0; r < rows; ++r) {
    const QDate rowFirst = firstDay.addDays(qint64(r) * columns);
    // Lanes start anew in each row, so an appointment that runs into the next week may sit in
    // another lane there.
    std::vector<std::uint64_t> lanes;
    // Per column: every lane below this one is taken in the column. A busy week stacks hundreds
    // of appointments a day, and looking for a free lane from the top for each of them made the
    // layout quadratic; no lane below any of its columns' marks can be free for an appointment.
    std::vector<size_t> firstFree(size_t(columns), 0);
    for (int k : rowItems[size_t(r)]) {
      const Item& item = items[size_t(k)];
      const int c0 = int(std::max<qint64>(0, rowFirst.daysTo(item.shown.first)));
      const int c1 = int(std::min<qint64>(columns - 1, rowFirst.daysTo(item.shown.last)));
      // One bit per covered column. Columns 2 to 4 give (1 << 3) - 1 = 7, shifted by 2 to 28,
      // which is bits 2, 3 and 4. The full width is a case of its own because shifting a 64-bit
      // value by 64 is undefined.
      const std::uint64_t mask = ((c1 - c0 + 1 == 64) ? ~std::uint64_t(0) : ((std::uint64_t(1) << (c1 - c0 + 1)) - 1))
                                 << c0;
      size_t lane = 0;
      for (int c = c0; c <= c1; ++c) lane = std::max(lane, firstFree[size_t(c)]);
      while (lane < lanes.size() && (lanes[lane] & mask) != 0) ++lane;
      // Lanes are added without regard to maxLanes, so lanesNeeded reports the full height. The
      // drawing limit comes in later through the capacity.
      if (lane == lanes.size()) lanes.push_back(0);
      lanes[lane] |= mask;
      for (int c = c0; c <= c1; ++c) {
        size_t& free = firstFree[size_t(c)];
        while (free < lanes.size() && ((lanes[free] >> c) & 1U) != 0) ++free;
      }
      placed.push_back({k, r, c0, c1, int(lane)});
      for (int c = c0; c <= c1; ++c) ++layout.counts[size_t(r * columns + c)];
    }
    layout.lanesNeeded[size_t(r)] = int(lanes.size());
  }

  // Lanes a cell draws: all it may, or one less where the "more" indicator needs the last one.
  std::vector<int> capacity(size_t(rows * columns), maxLanes);
  if (moreIndicator) {
    for (size_t cell = 0; cell < capacity.size(); ++cell) {
      // With maxLanes 5, a cell with 5 appointments keeps all five lanes, and one with 6 draws
      // four and leaves the fifth to the indicator.
      if (layout.counts[cell] > maxLanes) capacity[cell] = std::max(0, maxLanes - 1);
    }
  }
  std::vector<int> drawn(size_t(rows * columns), 0);
  for (const Placed& p : placed) {
    const Item& item = items[size_t(p.item)];
    const QDate rowFirst = firstDay.addDays(qint64(p.row) * columns);
    // Walks the bar and makes a piece of each run of cells that draw its lane. A bar over columns
    // 0 to 4 in lane 4, with a capacity of 4 in column 2 and 5 elsewhere, becomes the pieces 0 to
    // 1 and 3 to 4.
    int c = p.c0;
    while (c <= p.c1) {
      while (c <= p.c1 && p.lane >= capacity[size_t(p.row * columns + c)]) ++c;
      if (c > p.c1) break;
      const int start = c;
      while (c <= p.c1 && p.lane < capacity[size_t(p.row * columns + c)]) {
        ++drawn[size_t(p.row * columns + c)];
        ++c;
      }
      BarPiece piece;
      piece.appointment = item.index;
      piece.row = p.row;
      piece.firstColumn = start;
      piece.lastColumn = c - 1;
      piece.lane = p.lane;
      // Compared with the whole span, so the marks are set at a row break, at the edge of the
      // range and at a gap left for the indicator alike.
      piece.continuesBefore = item.span.first < rowFirst.addDays(start);
      piece.continuesAfter = item.span.last > rowFirst.addDays(c - 1);
      layout.pieces.push_back(piece);
    }
  }
  // A cell touched by 7 appointments with 4 drawn has 3 hidden.
  for (size_t cell = 0; cell < drawn.size(); ++cell) layout.hidden[cell] = layout.counts[cell] - drawn[cell];
  return layout;
}

bool inAllDayBand(const CalendarAppointment& appointment) {
  if (appointment.allDay) return true;
  if (!appointment.end.isValid() || !appointment.start.isValid()) return false;
  // A day or more on the calendar: the same clock time on a later day, or any time after it.
  const QDate nextDay = appointment.start.date().addDays(1);
  // Monday 22:00 to Tuesday 21:59 stays a timed appointment, and one ending on Tuesday at 22:00
  // goes to the band. Elapsed hours play no part, so a clock change does not shift the limit.
  return appointment.end.date() > nextDay ||
         (appointment.end.date() == nextDay && appointment.end.time() >= appointment.start.time());
}

std::vector<TimedPiece> layoutTimed(const QDate& firstDay, int days, const QList<CalendarAppointment>& appointments) {
  std::vector<TimedPiece> result;
  if (days <= 0 || !firstDay.isValid()) return result;
  const QDate lastDay = firstDay.addDays(days - 1);
  std::vector<std::vector<TimedPiece>> perDay{size_t(days)};
  for (int i = 0; i < appointments.size(); ++i) {
    const CalendarAppointment& a = appointments.at(i);
    // Uses the same test as the all-day band, so an appointment is not drawn in both places.
    if (!a.start.isValid() || inAllDayBand(a)) continue;
    DaySpan span = daySpan(a);
    if (!clampSpan(span, firstDay, lastDay)) continue;
    const QDateTime end = effectiveEnd(a);
    // One piece per day touched. An appointment from 22:00 to 02:00 gives minutes 1320 to 1440 on
    // the first day and 0 to 120 on the next.
    for (QDate date = span.first; date <= span.last; date = date.addDays(1)) {
      TimedPiece piece;
      piece.appointment = i;
      piece.day = int(firstDay.daysTo(date));
      piece.startMinute = date == a.start.date() ? minuteOfDay(a.start.time()) : 0;
      const int endMinute = date == end.date() ? minuteOfDay(end.time()) : 24 * 60;
      // Leaves room for the shortest block before midnight: a start at 23:55 (1435) moves up to
      // 1425. The clamp below relies on this, as its lower bound must not exceed 1440. An
      // appointment from 10:00 to 10:05 becomes 600 to 615.
      piece.startMinute = std::min(piece.startMinute, 24 * 60 - kMinimumTimedMinutes);
      piece.endMinute = std::clamp(endMinute, piece.startMinute + kMinimumTimedMinutes, 24 * 60);
      perDay[size_t(piece.day)].push_back(piece);
    }
  }
  for (std::vector<TimedPiece>& pieces : perDay) {
    // The column search below needs the pieces in start order. Of those starting together, the
    // longer one comes first and gets the column further left.
    std::stable_sort(pieces.begin(), pieces.end(), [](const TimedPiece& a, const TimedPiece& b) {
      if (a.startMinute != b.startMinute) return a.startMinute < b.startMinute;
      return a.endMinute > b.endMinute;
    });
    // For each column of the current group, the minute at which it becomes free.
    std::vector<int> columnEnds;
    size_t groupStart = 0;
    int groupEnd = -1;
    const auto closeGroup = [&](size_t until) {
      // The number of columns is known only once the group is complete, so it is written back to
      // its pieces here.
      for (size_t k = groupStart; k < until; ++k) pieces[k].columnCount = std::max(1, int(columnEnds.size()));
      columnEnds.clear();
      groupStart = until;
    };
    for (size_t k = 0; k < pieces.size(); ++k) {
      TimedPiece& piece = pieces[k];
      // A piece that starts when everything before it has ended opens a new group and can use the
      // full width again.
      if (piece.startMinute >= groupEnd) closeGroup(k);
      // Takes the first column that is free by the start. For 9:00 to 10:00, 9:30 to 11:00 and
      // 10:00 to 10:30 the columns are 0, 1 and 0, as an end equal to the start counts as free,
      // and the group is two columns wide.
      size_t column = 0;
      while (column < columnEnds.size() && columnEnds[column] > piece.startMinute) ++column;
      if (column == columnEnds.size()) columnEnds.push_back(0);
      columnEnds[column] = piece.endMinute;
      piece.column = int(column);
      groupEnd = std::max(groupEnd, piece.endMinute);
    }
    // No later piece closes the last group, so it is done here.
    closeGroup(pieces.size());
    result.insert(result.end(), pieces.begin(), pieces.end());
  }
  return result;
}

TimelineLayout layoutTimeline(const QDate& firstDay, int days, const QList<CalendarResource>& resources,
                              const QList<CalendarAppointment>& appointments) {
  TimelineLayout layout;
  layout.columns = std::max(days, 0);
  layout.rows = std::max<int>(1, int(resources.size()));
  layout.cells.resize(size_t(layout.rows * layout.columns));
  if (layout.columns == 0 || !firstDay.isValid()) return layout;
  const QDate lastDay = firstDay.addDays(days - 1);
  QHash<QString, int> rowOf;
  // If two resources share an id, the later row gets the appointments.
  for (int r = 0; r < resources.size(); ++r) rowOf.insert(resources.at(r).id, r);
  std::vector<int> order(size_t(appointments.size()));
  std::iota(order.begin(), order.end(), 0);
  // Sorting once up front is enough: indices are appended to the cells in this order, so each cell
  // ends up in start order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return earlier(appointments.at(a).start, appointments.at(b).start); });
  for (int i : order) {
    const CalendarAppointment& a = appointments.at(i);
    DaySpan span = daySpan(a);
    if (!clampSpan(span, firstDay, lastDay)) continue;
    std::vector<int> rows;
    // Without resources the single row takes all appointments, whatever resource ids they carry.
    if (resources.isEmpty()) {
      rows.push_back(0);
    } else {
      for (const QString& id : a.resourceIds) {
        const int row = rowOf.value(id, -1);
        // Unknown ids are passed over, so an appointment that names no listed resource appears in
        // no row. A repeated id does not put it in a cell twice.
        if (row >= 0 && std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
      }
    }
    const int c0 = int(firstDay.daysTo(span.first));
    const int c1 = int(firstDay.daysTo(span.last));
    for (int row : rows) {
      for (int c = c0; c <= c1; ++c) layout.cells[size_t(row * layout.columns + c)].push_back(i);
    }
  }
  return layout;
}

std::vector<BarLayout> layoutTimelineBars(const TimelineLayout& timeline, const QDate& firstDay,
                                          const QList<CalendarAppointment>& appointments, int maxLanes) {
  std::vector<BarLayout> rows;
  rows.reserve(size_t(std::max(timeline.rows, 0)));
  for (int row = 0; row < timeline.rows; ++row) {
    // The row's appointments, each once, in the order the cells hold them.
    std::vector<int> indices;
    // An appointment that covers several days is in several cells of the row but must become one
    // entry, or it would get a bar for each of those days.
    QSet<int> seen;
    for (int column = 0; column < timeline.columns; ++column) {
      for (int i : timeline.cell(row, column)) {
        if (!seen.contains(i)) {
          seen.insert(i);
          indices.push_back(i);
        }
      }
    }
    QList<CalendarAppointment> own;
    own.reserve(qsizetype(indices.size()));
    for (int i : indices) own.append(appointments.at(i));
    BarLayout bars = layoutBars(firstDay, 1, timeline.columns, own, maxLanes, true);
    // layoutBars numbered the pieces by position in the row's own list. With indices {4, 9}, a
    // piece for appointment 1 is turned back into 9.
    for (BarPiece& piece : bars.pieces) piece.appointment = indices[size_t(piece.appointment)];
    rows.push_back(std::move(bars));
  }
  return rows;
}

std::vector<ScheduleLine> layoutSchedule(const QDate& first, const QDate& last,
                                         const QList<CalendarAppointment>& appointments) {
  std::vector<ScheduleLine> lines;
  if (!first.isValid() || !last.isValid() || last < first) return lines;
  const int days = int(first.daysTo(last)) + 1;
  std::vector<std::vector<int>> perDay{size_t(days)};
  for (int i = 0; i < appointments.size(); ++i) {
    DaySpan span = daySpan(appointments.at(i));
    if (!clampSpan(span, first, last)) continue;
    // An appointment over three days is listed under each of the three.
    for (qint64 d = first.daysTo(span.first); d <= first.daysTo(span.last); ++d) perDay[size_t(d)].push_back(i);
  }
  for (int d = 0; d < days; ++d) {
    std::vector<int>& day = perDay[size_t(d)];
    if (day.empty()) continue;
    // Day lists are filled in input order, and the stable sort keeps that order for equal starts.
    std::stable_sort(day.begin(), day.end(), [&](int a, int b) {
      const CalendarAppointment& x = appointments.at(a);
      const CalendarAppointment& y = appointments.at(b);
      if (x.allDay != y.allDay) return x.allDay;
      return earlier(x.start, y.start);
    });
    const QDate date = first.addDays(d);
    lines.push_back({date, -1});
    for (int i : day) lines.push_back({date, i});
  }
  return lines;
}

QString slotLabel(int slot, const QLocale& locale) {
  // Slot 19 is 19 * 30 * 60 = 34200 seconds after midnight and reads 09:30. QTime wraps at the end
  // of the day, so slot 48 would read 00:00 again.
  return locale.toString(QTime(0, 0).addSecs(slot * kSlotMinutes * 60), QStringLiteral("HH:mm"));
}

}  // namespace kivelo::calendar_layout
