/*
 * Two builders turn ids, titles, dates and colors into CalendarAppointment values, and two list
 * makers call them to fill a month. Dates become times through HouseholdZone, so the entries don't
 * depend on the machine's zone. householdMonth is a fixed list whose ids and counts the tests rely
 * on, while bulkMonth draws from a seeded generator. Nothing is shared between calls; each returns
 * a new list.
 */
#pragma once

// Appointments for the calendar view's tests, screenshots and benchmark: a believable household
// month around a given day, and bulk months of many appointments.
#include "foundation/core/household_zone.h"
#include "widgets/calendar/calendar_appointment.h"

#include <QRandomGenerator>

namespace kivelo::test {

// Start and end are stored unchecked, so a caller can build an entry that ends before it starts.
// Resources are left unset for the caller to fill in.
inline CalendarAppointment sampleAppointment(const QString& id, const QString& subject, const QDateTime& start,
                                             const QDateTime& end, const QColor& color, bool allDay = false) {
  CalendarAppointment a;
  a.id = id;
  a.subject = subject;
  a.start = start;
  a.end = end;
  a.color = color;
  a.allDay = allDay;
  return a;
}

inline CalendarAppointment sampleAllDay(const QString& id, const QString& subject, const QDate& first, const QDate& last,
                                        const QColor& color) {
  // The last day is inclusive, so the end is midnight of the day after: 6 to 10 March ends at
  // 00:00 on the 11th.
  return sampleAppointment(id, subject, HouseholdZone::at(first, QTime(0, 0)), HouseholdZone::at(last.addDays(1), QTime(0, 0)), color,
                           true);
}

// A household's month around `day`: trips and holidays over several days, appointments of the
// day, a crowded day (`day` itself), a very long title and the awkward ones (ending before they
// start, zero length).
inline QList<CalendarAppointment> householdMonth(const QDate& day) {
  const QDate m(day.year(), day.month(), 1);
  const auto at = [](const QDate& d, int h, int min = 0) { return HouseholdZone::at(d, QTime(h, min)); };
  const QColor blue(0xFF007AFFu), red(0xFFF05C4Bu), green(0xFF27AE60u), purple(0xFF9B59B6u), orange(0xFFF0A30Au),
      teal(0xFF2980B9u), yellow(0xFFFFD759u);
  // Offsets count from the 1st and reach 27 at most, so every entry here fits even a 28-day
  // February. With 18 March as the day, the long title (offset 17) lands on the crowded day and
  // brings its count to nine.
  QList<CalendarAppointment> list{
      sampleAllDay("trip", "Family trip to the coast", m.addDays(5), m.addDays(9), teal),
      sampleAllDay("holiday", "Public holiday", m.addDays(14), m.addDays(14), red),
      sampleAllDay("visit", "Grandma visits", m.addDays(12), m.addDays(16), purple),
      sampleAllDay("camp", "Summer camp (Mia)", m.addDays(19), m.addDays(25), green),
      sampleAppointment("dentist", "Dentist", at(m.addDays(2), 9), at(m.addDays(2), 10), blue),
      sampleAppointment("swim", "Swimming lesson", at(m.addDays(3), 16), at(m.addDays(3), 17), orange),
      sampleAppointment("parents", "Parents' evening at school", at(m.addDays(10), 18), at(m.addDays(10), 19, 30), yellow),
      sampleAppointment("long", QStringLiteral("A very long title that never fits into one cell ").repeated(40),
                        at(m.addDays(17), 11), at(m.addDays(17), 12), purple),
      sampleAppointment("odd", "Ends before it starts", at(m.addDays(20), 15), at(m.addDays(19), 9), red),
      sampleAppointment("zero", "Reminder", at(m.addDays(20), 8), at(m.addDays(20), 8), blue),
      sampleAppointment("night", "Night flight", at(m.addDays(26), 22), at(m.addDays(27), 6), teal),
  };
  const char* crowded[] = {"Breakfast with Ann", "School run",   "Team call",       "Plumber",
                           "Lunch",              "Piano lesson", "Football training", "Dinner party"};
  const QColor colors[] = {blue, orange, green, purple, teal, red, yellow, blue};
  // The bound must match the lengths of both arrays above.
  for (int i = 0; i < 8; ++i) {
    // Starts run 7:00, 8:30, 11:00, 13:30, 14:00, 17:30, 19:00, 20:30. With lengths cycling
    // through 45, 75 and 105 minutes, 13:30 to 14:15 overlaps the one at 14:00, and 17:30 to 19:15
    // the one at 19:00.
    const QDateTime start = at(day, 7 + i * 2 - (i % 3 == 1 ? 1 : 0), i % 2 ? 30 : 0);
    list << sampleAppointment(QStringLiteral("busy%1").arg(i), QString::fromLatin1(crowded[i]), start,
                              start.addSecs(60 * (45 + 30 * (i % 3))), colors[i]);
  }
  // The day before the crowded day: three at once.
  for (int i = 0; i < 3; ++i) {
    // Starts are 10:00, 10:20 and 11:40, all ending at 12:00, so the three coincide only in the
    // last twenty minutes.
    list << sampleAppointment(QStringLiteral("overlap%1").arg(i), QStringLiteral("Meeting %1").arg(i + 1),
                              at(day.addDays(-1), 10 + i / 2, i * 20), at(day.addDays(-1), 12, 0), colors[i + 3]);
  }
  return list;
}

// `count` appointments spread over the month of `day`: one in five all-day, some over several days.
inline QList<CalendarAppointment> bulkMonth(const QDate& day, int count, quint32 seed = 7) {
  // The fixed default seed repeats the same draws on each run; adding or reordering a draw changes
  // all later appointments.
  QRandomGenerator random(seed);
  const QDate m(day.year(), day.month(), 1);
  QList<CalendarAppointment> list;
  list.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The bound is exclusive, so the first day stays inside the month, though a span of up to four
    // days may run past its end.
    const QDate d = m.addDays(random.bounded(day.daysInMonth()));
    const QColor color = QColor::fromHsv(random.bounded(360), 160, 220);
    if (i % 5 == 0) {
      list << sampleAllDay(QStringLiteral("b%1").arg(i), QStringLiteral("All-day %1").arg(i), d,
                           d.addDays(random.bounded(4)), color);
    } else {
      const QDateTime start = HouseholdZone::at(d, QTime(random.bounded(24), random.bounded(4) * 15));
      // Lengths are 15 to 194 minutes, so a late start can cross midnight.
      list << sampleAppointment(QStringLiteral("b%1").arg(i), QStringLiteral("Event %1").arg(i), start,
                                start.addSecs(60 * (15 + random.bounded(180))), color);
    }
  }
  return list;
}

}  // namespace kivelo::test
