// The calendar's geometry without painting: which days a view shows and where its weeks start,
// bars in lanes with the "more" counts, overlapping timed appointments side by side, the timeline
// rows and the schedule lines, and appointments that end before they start or last for weeks.
#include "foundation/core/household_zone.h"
#include "widgets/calendar/calendar_layout.h"

#include <QtTest>

#include <numeric>

using namespace kivelo;
namespace layout = kivelo::calendar_layout;

namespace {

// Hour and minute default to midnight, so at(2026, 3, 5) reads as the exclusive end of 4 March in
// the tables below.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return HouseholdZone::at(QDate(y, m, d), QTime(h, min)); }

// The id doubles as the subject, and the end is stored as given: rows pass a null, equal or
// earlier end on purpose to see how the layout copes.
CalendarAppointment timed(const QDateTime& start, const QDateTime& end, const QString& id = {}) {
  CalendarAppointment a;
  a.id = id;
  a.subject = id;
  a.start = start;
  a.end = end;
  return a;
}

// Takes an inclusive last day but stores an exclusive end, the midnight after it: 4 to 4 March
// becomes 4 March 00:00 to 5 March 00:00. Both ends come from calendar dates, not from adding
// 24-hour blocks, so a day shortened by a clock change still ends at midnight.
CalendarAppointment allDay(const QDate& first, const QDate& last, const QString& id = {}) {
  CalendarAppointment a = timed(HouseholdZone::at(first, QTime(0, 0)), HouseholdZone::at(last.addDays(1), QTime(0, 0)), id);
  a.allDay = true;
  return a;
}

// "lane@row:first-last" per piece, in the layout's order, for compact table rows.
QStringList describe(const layout::BarLayout& bars, const QList<CalendarAppointment>& appointments) {
  QStringList out;
  for (const layout::BarPiece& p : bars.pieces) {
    // A piece refers to its appointment by index, so the list passed here must be the very one
    // that was laid out.
    out << QStringLiteral("%1 %2@%3:%4-%5")
               .arg(appointments.at(p.appointment).id)
               .arg(p.lane)
               .arg(p.row)
               .arg(p.firstColumn)
               .arg(p.lastColumn);
  }
  // Sorting makes the result independent of the order in which the layout placed the bars.
  // Expected lists must therefore be written in string order, "0 ..." before "span ...".
  out.sort();
  return out;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row. A
// failing QCOMPARE or QVERIFY returns from the slot at once, so later checks may rely on earlier
// ones.
class CalendarLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void spans_data() {
    QTest::addColumn<CalendarAppointment>("appointment");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("one hour") << timed(at(2026, 3, 4, 9), at(2026, 3, 4, 10)) << QDate(2026, 3, 4) << QDate(2026, 3, 4);
    // A reversed appointment collapses to its start day; it neither stretches back to 1 March nor
    // gives a span whose last day precedes its first.
    QTest::newRow("ends before it starts") << timed(at(2026, 3, 4, 9), at(2026, 3, 1, 10)) << QDate(2026, 3, 4)
                                           << QDate(2026, 3, 4);
    QTest::newRow("zero length") << timed(at(2026, 3, 4, 9), at(2026, 3, 4, 9)) << QDate(2026, 3, 4)
                                 << QDate(2026, 3, 4);
    QTest::newRow("no end") << timed(at(2026, 3, 4, 9), QDateTime()) << QDate(2026, 3, 4) << QDate(2026, 3, 4);
    // The end is exclusive: finishing at 5 March 00:00 leaves the 5th untouched, while the next
    // row's extra hour brings it in.
    QTest::newRow("to midnight") << timed(at(2026, 3, 4, 22), at(2026, 3, 5)) << QDate(2026, 3, 4)
                                 << QDate(2026, 3, 4);
    QTest::newRow("over midnight") << timed(at(2026, 3, 4, 22), at(2026, 3, 5, 1)) << QDate(2026, 3, 4)
                                   << QDate(2026, 3, 5);
    QTest::newRow("all day, one day") << allDay(QDate(2026, 3, 4), QDate(2026, 3, 4)) << QDate(2026, 3, 4)
                                      << QDate(2026, 3, 4);
    // Europe's clock change falls on 29 March 2026: still four days, whatever the seconds say.
    QTest::newRow("over the clock change") << allDay(QDate(2026, 3, 28), QDate(2026, 3, 31)) << QDate(2026, 3, 28)
                                           << QDate(2026, 3, 31);
  }
  void spans() {
    QFETCH(CalendarAppointment, appointment);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // The inner parentheses keep the comma inside the braces from being read by the preprocessor
    // as another macro argument.
    QCOMPARE(layout::daySpan(appointment), (layout::DaySpan{first, last}));
  }

  void weeks_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("firstDay");
    // The grid starts on the last firstDay at or before the 1st of the month, the week on the last
    // one at or before the date itself. With Monday weeks, Sunday 1 March goes back six days to 23
    // February, while Wednesday the 18th goes back two to the 16th.
    QTest::addColumn<QDate>("gridStart");
    QTest::addColumn<QDate>("weekStart");
    // March 2026 starts on a Sunday.
    QTest::newRow("Sunday start, month on a Sunday") << QDate(2026, 3, 18) << int(Qt::Sunday) << QDate(2026, 3, 1)
                                                     << QDate(2026, 3, 15);
    QTest::newRow("Monday start, month on a Sunday") << QDate(2026, 3, 18) << int(Qt::Monday) << QDate(2026, 2, 23)
                                                     << QDate(2026, 3, 16);
    // 28 February 2026 is itself a Saturday, so it must be its own week start and not fall back
    // seven days. The 1st is a Sunday, which puts the grid start one day earlier, in January.
    QTest::newRow("Saturday start") << QDate(2026, 2, 28) << int(Qt::Saturday) << QDate(2026, 1, 31)
                                    << QDate(2026, 2, 28);
    QTest::newRow("over a year end") << QDate(2026, 1, 1) << int(Qt::Monday) << QDate(2025, 12, 29)
                                     << QDate(2025, 12, 29);
  }
  void weeks() {
    QFETCH(QDate, date);
    QFETCH(int, firstDay);
    QFETCH(QDate, gridStart);
    QFETCH(QDate, weekStart);
    const QList<QDate> month = layout::monthDates(date, Qt::DayOfWeek(firstDay));
    // Six full weeks whatever the month's length or first weekday, so the number of rows stays the
    // same from month to month.
    QCOMPARE(month.size(), 42);
    QCOMPARE(month.first(), gridStart);
    QCOMPARE(month.last(), gridStart.addDays(41));
    QCOMPARE(layout::weekStart(date, Qt::DayOfWeek(firstDay)), weekStart);
    QCOMPARE(layout::visibleDates(CalendarViewKind::week, date, Qt::DayOfWeek(firstDay)).first(), weekStart);
  }

  void visibleAndMiddle_data() {
    QTest::addColumn<CalendarViewKind>("view");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("count");
    // The middle is the entry at index size / 2, counted from zero: 7 dates give index 3, 28 give
    // 14, 31 give 15, 42 give 21 and a single date gives itself.
    QTest::addColumn<QDate>("middle");
    // A week from 29 September to 5 October (Monday start) is named after October.
    QTest::newRow("week") << CalendarViewKind::week << QDate(2025, 9, 30) << 7 << QDate(2025, 10, 2);
    // The work week still yields all seven dates here; leaving out days is not done by
    // visibleDates.
    QTest::newRow("work week as week") << CalendarViewKind::workWeek << QDate(2025, 9, 30) << 7 << QDate(2025, 10, 2);
    QTest::newRow("month: the 22nd day") << CalendarViewKind::month << QDate(2026, 3, 18) << 42 << QDate(2026, 3, 16);
    QTest::newRow("day") << CalendarViewKind::day << QDate(2026, 3, 18) << 1 << QDate(2026, 3, 18);
    // Unlike the month grid, the timeline month holds just the month's own days, so February 2026
    // gives 28 dates with no padding to whole weeks.
    QTest::newRow("timeline month") << CalendarViewKind::timelineMonth << QDate(2026, 2, 10) << 28
                                    << QDate(2026, 2, 15);
    QTest::newRow("timeline day") << CalendarViewKind::timelineDay << QDate(2026, 2, 10) << 1 << QDate(2026, 2, 10);
    QTest::newRow("timeline week") << CalendarViewKind::timelineWeek << QDate(2025, 9, 30) << 7
                                   << QDate(2025, 10, 2);
    QTest::newRow("schedule") << CalendarViewKind::schedule << QDate(2026, 3, 1) << 31 << QDate(2026, 3, 16);
  }
  void visibleAndMiddle() {
    QFETCH(CalendarViewKind, view);
    QFETCH(QDate, date);
    QFETCH(int, count);
    QFETCH(QDate, middle);
    const QList<QDate> dates = layout::visibleDates(view, date, Qt::Monday);
    QCOMPARE(dates.size(), count);
    QCOMPARE(layout::middleDate(dates), middle);
    QVERIFY(dates.contains(date));
    // An empty list must give an invalid date instead of reading an element that isn't there.
    QVERIFY(!layout::middleDate({}).isValid());
  }

  void stepping_data() {
    QTest::addColumn<CalendarViewKind>("view");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QDate>("expected");
    // February has no 31st, so the day is clamped to the 28th; carrying the surplus over would
    // land in March and skip a month.
    QTest::newRow("month, clamped day") << CalendarViewKind::month << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 28);
    QTest::newRow("week back") << CalendarViewKind::week << QDate(2026, 1, 5) << -1 << QDate(2025, 12, 29);
    QTest::newRow("day") << CalendarViewKind::day << QDate(2026, 2, 28) << 1 << QDate(2026, 3, 1);
    QTest::newRow("timeline month") << CalendarViewKind::timelineMonth << QDate(2026, 12, 1) << 1
                                    << QDate(2027, 1, 1);
  }
  void stepping() {
    QFETCH(CalendarViewKind, view);
    QFETCH(QDate, date);
    QFETCH(int, steps);
    QFETCH(QDate, expected);
    QCOMPARE(layout::stepped(view, date, steps), expected);
  }

  // Bars over two weeks (Sunday 1 March 2026 onwards), three lanes at most.
  void bars_data() {
    QTest::addColumn<QList<CalendarAppointment>>("appointments");
    QTest::addColumn<bool>("more");
    QTest::addColumn<QStringList>("pieces");
    // One count per column of the first row, column 0 being Sunday 1 March: the appointments of
    // that day that got no bar.
    QTest::addColumn<QList<int>>("hiddenFirstWeek");
    const QDate d(2026, 3, 1);
    // "long" and "short" both begin on Monday, and the longer one takes lane 0 although it comes
    // later in the list. "mid" meets "long" on Wednesday and goes to lane 1, where "short" also
    // fits because it only needs Monday.
    QTest::newRow("longest first, lowest free lane")
        << QList<CalendarAppointment>{timed(at(2026, 3, 2, 9), at(2026, 3, 2, 10), "short"),
                                      allDay(d.addDays(1), d.addDays(3), "long"),
                                      allDay(d.addDays(3), d.addDays(4), "mid")}
        << true << QStringList{"long 0@0:1-3", "mid 1@0:3-4", "short 1@0:1-1"}
        << QList<int>{0, 0, 0, 0, 0, 0, 0};
    // Friday 6 to Monday 9 March crosses a row end, so one appointment gives two pieces: columns
    // 5-6 of row 0 and columns 0-1 of row 1.
    QTest::newRow("split at the week end")
        << QList<CalendarAppointment>{allDay(d.addDays(5), d.addDays(8), "trip")} << true
        << QStringList{"trip 0@0:5-6", "trip 0@1:0-1"} << QList<int>{0, 0, 0, 0, 0, 0, 0};
    // Five one-hour appointments on Tuesday 3 March, starting at 8 to 12 o'clock. They don't
    // overlap in time, yet each needs its own lane, since bars compete for whole days.
    QList<CalendarAppointment> busy;
    for (int i = 0; i < 5; ++i) busy << timed(at(2026, 3, 3, 8 + i), at(2026, 3, 3, 9 + i), QString::number(i));
    busy << allDay(d.addDays(1), d.addDays(3), "span");
    // Tuesday has six: two lanes drawn and the indicator for the four others.
    QTest::newRow("more indicator cuts the last lane")
        << busy << true << QStringList{"0 1@0:2-2", "span 0@0:1-3"} << QList<int>{0, 0, 4, 0, 0, 0, 0};
    // With no indicator to make room for, all three lanes hold bars, which leaves 6 - 3 = 3
    // hidden. Hidden appointments are counted even when no indicator is asked for.
    QTest::newRow("no indicator: lanes up to the limit") << busy << false
                                                         << QStringList{"0 1@0:2-2", "1 2@0:2-2", "span 0@0:1-3"}
                                                         << QList<int>{0, 0, 3, 0, 0, 0, 0};
    QTest::newRow("ends before it starts: one day")
        << QList<CalendarAppointment>{timed(at(2026, 3, 4, 9), at(2026, 3, 2, 9), "odd")} << true
        << QStringList{"odd 0@0:3-3"} << QList<int>{0, 0, 0, 0, 0, 0, 0};
    // 10 February to 21 March reaches past both ends of the two rows; each row is filled from edge
    // to edge and no piece lies outside the grid.
    QTest::newRow("forty days, cut to the rows")
        << QList<CalendarAppointment>{allDay(QDate(2026, 2, 10), QDate(2026, 3, 21), "long")} << true
        << QStringList{"long 0@0:0-6", "long 0@1:0-6"} << QList<int>{0, 0, 0, 0, 0, 0, 0};
  }
  void bars() {
    QFETCH(QList<CalendarAppointment>, appointments);
    QFETCH(bool, more);
    QFETCH(QStringList, pieces);
    QFETCH(QList<int>, hiddenFirstWeek);
    // Two rows of seven columns from Sunday 1 March, with three lanes per row. When the last
    // argument is true, a day with too many bars gives up its last lane to the "more" indicator.
    const layout::BarLayout bars = layout::layoutBars(QDate(2026, 3, 1), 2, 7, appointments, 3, more);
    QCOMPARE(describe(bars, appointments), pieces);
    QList<int> hidden;
    for (int c = 0; c < 7; ++c) hidden << bars.hiddenAt(0, c);
    QCOMPARE(hidden, hiddenFirstWeek);
    // Every appointment of a cell is either drawn there once or counted as hidden.
    for (int cell = 0; cell < 14; ++cell) {
      int drawn = 0;
      for (const layout::BarPiece& p : bars.pieces) {
        // Row and column are flattened to row * 7 + column, the index that hidden and counts use.
        // A piece never leaves its row, so its two ends bound an unbroken run of cells: row 1,
        // columns 0-1 is cells 7 to 8.
        if (p.row * 7 + p.firstColumn <= cell && cell <= p.row * 7 + p.lastColumn) ++drawn;
      }
      QCOMPARE(drawn + bars.hidden[size_t(cell)], bars.counts[size_t(cell)]);
    }
  }

  void continuationMarks() {
    const QList<CalendarAppointment> list{allDay(QDate(2026, 2, 26), QDate(2026, 3, 9), "trip")};
    const layout::BarLayout bars = layout::layoutBars(QDate(2026, 3, 1), 2, 7, list, 5, true);
    // Must come before the lines below, which index both pieces.
    QCOMPARE(bars.pieces.size(), size_t(2));
    // The marks tell that the appointment goes on beyond this piece, be it past the grid or into
    // the next row. Here it began on 26 February, before the grid, and carries on into the second
    // week.
    QVERIFY(bars.pieces[0].continuesBefore && bars.pieces[0].continuesAfter);
    QVERIFY(bars.pieces[1].continuesBefore && !bars.pieces[1].continuesAfter);  // ends on the 9th
  }

  // Timed appointments of one day: "id column/count start-end".
  void overlaps_data() {
    QTest::addColumn<QList<CalendarAppointment>>("appointments");
    QTest::addColumn<QStringList>("expected");
    // One ends at 10:00 as the other starts, which is no overlap, so both keep the full width
    // (count 1). Minutes run from midnight: 9:00 is 540.
    QTest::newRow("apart") << QList<CalendarAppointment>{timed(at(2026, 3, 4, 9), at(2026, 3, 4, 10), "a"),
                                                         timed(at(2026, 3, 4, 10), at(2026, 3, 4, 11), "b")}
                           << QStringList{"a 0/1 540-600", "b 0/1 600-660"};
    // "b" ends at 10:00, so "c" takes over its column 1 and "d" needs column 2. The count of 3
    // holds for the whole connected group, even for "b", which only overlaps "a"; otherwise widths
    // within the group would not line up.
    QTest::newRow("three overlap, a fourth reuses a column")
        << QList<CalendarAppointment>{timed(at(2026, 3, 4, 9), at(2026, 3, 4, 12), "a"),
                                      timed(at(2026, 3, 4, 9, 30), at(2026, 3, 4, 10), "b"),
                                      timed(at(2026, 3, 4, 10), at(2026, 3, 4, 11), "c"),
                                      timed(at(2026, 3, 4, 10), at(2026, 3, 4, 10, 30), "d")}
        << QStringList{"a 0/3 540-720", "b 1/3 570-600", "c 1/3 600-660", "d 2/3 600-630"};
    // Both are stretched to 15 minutes from their start before columns are given out. The
    // stretched blocks 540-555 and 545-560 overlap, hence two columns although neither has any
    // real duration.
    QTest::newRow("zero length and reversed get a visible block")
        << QList<CalendarAppointment>{timed(at(2026, 3, 4, 9), at(2026, 3, 4, 9), "z"),
                                      timed(at(2026, 3, 4, 9, 5), at(2026, 3, 4, 8), "r")}
        << QStringList{"r 1/2 545-560", "z 0/2 540-555"};
    // 23:59 is minute 1439, and 15 minutes more would end at 1454, past the day's 1440. The block
    // is moved up to keep its height instead of being cut to one minute.
    QTest::newRow("late zero length stays inside the day")
        << QList<CalendarAppointment>{timed(at(2026, 3, 4, 23, 59), at(2026, 3, 4, 23, 59), "z")}
        << QStringList{"z 0/1 1425-1440"};
    // Crossing midnight alone doesn't send an appointment to the band: the four-hour "night" stays
    // and shows its part from 0 to 120. The 25-hour "long" and the all-day one give no timed
    // piece.
    QTest::newRow("over midnight: cut to the day, all-day band elsewhere")
        << QList<CalendarAppointment>{timed(at(2026, 3, 3, 22), at(2026, 3, 4, 2), "night"),
                                      timed(at(2026, 3, 4, 8), at(2026, 3, 5, 9), "long"),
                                      allDay(QDate(2026, 3, 4), QDate(2026, 3, 4), "day")}
        << QStringList{"night 0/1 0-120"};
  }
  void overlaps() {
    QFETCH(QList<CalendarAppointment>, appointments);
    QFETCH(QStringList, expected);
    QStringList out;
    for (const layout::TimedPiece& p : layout::layoutTimed(QDate(2026, 3, 4), 1, appointments)) {
      out << QStringLiteral("%1 %2/%3 %4-%5")
                 .arg(appointments.at(p.appointment).id)
                 .arg(p.column)
                 .arg(p.columnCount)
                 .arg(p.startMinute)
                 .arg(p.endMinute);
    }
    out.sort();
    QCOMPARE(out, expected);
  }

  // 200 appointments at the same hour: 200 columns, each its own (how long it takes is the
  // calendar benchmarks' to tell).
  void crowdedDay() {
    QList<CalendarAppointment> list;
    for (int i = 0; i < 200; ++i) list << timed(at(2026, 3, 4, 9), at(2026, 3, 4, 10), QString::number(i));
    const std::vector<layout::TimedPiece> pieces = layout::layoutTimed(QDate(2026, 3, 4), 7, list);
    const layout::BarLayout bars = layout::layoutBars(QDate(2026, 3, 1), 6, 7, list, 5, true);
    QCOMPARE(pieces.size(), size_t(200));
    // The pieces come to 200 and so must the distinct columns, which proves that no two share one.
    QSet<int> columns;
    for (const layout::TimedPiece& p : pieces) {
      QCOMPARE(p.columnCount, 200);
      columns.insert(p.column);
    }
    QCOMPARE(columns.size(), 200);
    // Column 3 of the first row is Wednesday the 4th. Of five lanes one goes to the indicator, so
    // four bars are drawn and 200 - 4 = 196 are hidden.
    QCOMPARE(bars.hiddenAt(0, 3), 196);
  }

  // A crowded month of one-day and several-day appointments: no two bars of a week share a lane
  // on a day, and each bar sits in the lowest lane that no bar placed before it takes on any of
  // its days (a lane left free below a bar would show as a gap in the week).
  void crowdedMonthLanes() {
    QList<CalendarAppointment> list;
    // A fixed seed gives the same 700 appointments on every run, so a piece number in a failure
    // message can be found again.
    quint32 seed = 7;
    // A linear congruential generator returning 0 to bound - 1; bound must be positive. Unsigned
    // arithmetic makes the overflow wrap in a defined way, and the upper bits are used because the
    // lowest ones repeat after a few steps.
    auto next = [&seed](int bound) {
      seed = seed * 1103515245U + 12345U;
      return int((seed >> 16) % quint32(bound));
    };
    for (int i = 0; i < 700; ++i) {
      // Starts run from 22 February, a week before the grid, to 4 April, so some bars enter from
      // outside. About one in five gets up to eight more days.
      const QDate first = QDate(2026, 2, 22).addDays(next(42));
      list << allDay(first, first.addDays(next(5) == 0 ? next(9) : 0), QString::number(i));
    }
    // The lane limit is far above the 700 appointments, so nothing can be hidden. The lane checks
    // below need this, as they only see the bars that were drawn.
    const layout::BarLayout bars = layout::layoutBars(QDate(2026, 3, 1), 6, 7, list, 100000, false);
    QCOMPARE(qsizetype(std::accumulate(bars.hidden.begin(), bars.hidden.end(), 0)), qsizetype(0));
    const std::vector<layout::BarPiece>& pieces = bars.pieces;
    for (size_t j = 0; j < pieces.size(); ++j) {
      const layout::BarPiece& p = pieces[j];
      // Both column ranges are inclusive, so bars that share a single day already overlap.
      auto overlaps = [&p](const layout::BarPiece& q) {
        return q.row == p.row && q.firstColumn <= p.lastColumn && q.lastColumn >= p.firstColumn;
      };
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (i != j && pieces[i].lane == p.lane) QVERIFY2(!overlaps(pieces[i]), qPrintable(QString::number(j)));
      }
      // Relies on pieces being in the order they were placed: only those before j could have
      // blocked a lower lane. A bar in lane 2 needs an earlier overlapping bar in lane 0 and
      // another in lane 1.
      for (int lane = 0; lane < p.lane; ++lane) {
        bool taken = false;
        for (size_t i = 0; i < j && !taken; ++i) taken = pieces[i].lane == lane && overlaps(pieces[i]);
        QVERIFY2(taken, qPrintable(QStringLiteral("piece %1 above a free lane %2").arg(j).arg(lane)));
      }
    }
  }

  void timeline() {
    // A member's position in this list is its row: ann is row 0 and bob row 1.
    const QList<CalendarResource> members{{"ann", "Ann", {}, {}}, {"bob", "Bob", {}, {}}};
    CalendarAppointment first = timed(at(2026, 3, 2, 9), at(2026, 3, 2, 10), "a1");
    first.resourceIds = {"ann"};
    CalendarAppointment both = allDay(QDate(2026, 3, 2), QDate(2026, 3, 3), "both");
    // The repeated "bob" must not put the appointment into his row twice; cell(1, 1) below expects
    // it once.
    both.resourceIds = {"bob", "ann", "bob"};
    CalendarAppointment stranger = timed(at(2026, 3, 2, 9), at(2026, 3, 2, 10), "x");
    // No member has this id, so with members given the appointment appears in no row; it shows up
    // only in the single row laid out without resources.
    stranger.resourceIds = {"carol"};
    CalendarAppointment earlier = timed(at(2026, 3, 2, 7), at(2026, 3, 1, 10), "early");  // ends before it starts
    earlier.resourceIds = {"ann"};
    const QList<CalendarAppointment> list{first, both, stranger, earlier};
    const layout::TimelineLayout rows = layout::layoutTimeline(QDate(2026, 3, 1), 31, members, list);
    QCOMPARE(rows.rows, 2);
    // Cells hold indexes into the list, and column 1 is 2 March. "early" stays on its start day,
    // the 2nd, although its end lies on the 1st.
    QCOMPARE(rows.cell(0, 1), (std::vector<int>{1, 3, 0}));  // start order: all-day 00:00, 07:00, 09:00
    QCOMPARE(rows.cell(0, 2), (std::vector<int>{1}));
    QCOMPARE(rows.cell(1, 1), (std::vector<int>{1}));
    QCOMPARE(rows.cell(1, 0), (std::vector<int>{}));
    // Without resources one row holds everything.
    const layout::TimelineLayout single = layout::layoutTimeline(QDate(2026, 3, 1), 31, {}, list);
    QCOMPARE(single.rows, 1);
    // All four count here, the one for carol included, and "both" just once in spite of its
    // several resources.
    QCOMPARE(single.cell(0, 1).size(), size_t(4));

    // As bars: each row's appointments over their days in lanes, named by their index in the list.
    const std::vector<layout::BarLayout> bars = layout::layoutTimelineBars(rows, QDate(2026, 3, 1), list, 2);
    QCOMPARE(bars.size(), size_t(2));
    // Bob's only bar is appointment 1 over columns 1 to 2. Each member has a separate BarLayout
    // with its own row 0, so bob's bar is in row 0 although his timeline row is 1.
    QCOMPARE(bars[1].pieces, (std::vector<layout::BarPiece>{{1, 0, 1, 2, 0, false, false}}));
    // Ann's busy day: what the lanes hold and "+n" for the rest count each appointment once.
    int drawnOnDay = 0;
    for (const layout::BarPiece& piece : bars[0].pieces) {
      if (piece.firstColumn <= 1 && piece.lastColumn >= 1) ++drawnOnDay;
    }
    // Three appointments on 2 March don't fit into two lanes, so something must be hidden; without
    // this check the sum below would also pass if the lane limit were ignored.
    QVERIFY(bars[0].hiddenAt(0, 1) > 0);
    QCOMPARE(drawnOnDay + bars[0].hiddenAt(0, 1), 3);
  }

  void schedule() {
    const QList<CalendarAppointment> list{timed(at(2026, 3, 2, 9), at(2026, 3, 2, 10), "late"),
                                          allDay(QDate(2026, 3, 2), QDate(2026, 3, 3), "day"),
                                          timed(at(2026, 2, 2, 9), at(2026, 2, 2, 10), "before")};
    const std::vector<layout::ScheduleLine> lines = layout::layoutSchedule(QDate(2026, 3, 1), QDate(2026, 3, 31), list);
    // An index of -1 is the day's heading, other values point into the list. The all-day entry
    // leads on the 2nd because it starts at 00:00, and it is repeated under the 3rd. Days with
    // nothing on them, such as the 1st, get no heading, and the February appointment is left out.
    const std::vector<layout::ScheduleLine> expected{{QDate(2026, 3, 2), -1},
                                                     {QDate(2026, 3, 2), 1},
                                                     {QDate(2026, 3, 2), 0},
                                                     {QDate(2026, 3, 3), -1},
                                                     {QDate(2026, 3, 3), 1}};
    QVERIFY(lines == expected);
  }

  void slotLabels() {
    QCOMPARE(layout::slotLabel(0, QLocale(QLocale::English)), QStringLiteral("00:00"));
    // Slots are half hours: 27 * 30 = 810 minutes, or 13:30, in 24-hour form even for an English
    // locale.
    QCOMPARE(layout::slotLabel(27, QLocale(QLocale::English)), QStringLiteral("13:30"));
    QCOMPARE(layout::kDayHeight, 48 * 60);
  }
};

// Runs the tests without creating an application object, so they must not come to depend on an
// event loop or widgets. The moc include has to follow the class, because the generated code needs
// its full definition.
QTEST_APPLESS_MAIN(CalendarLayoutTest)
#include "calendar_layout_test.moc"
