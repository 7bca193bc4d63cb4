/*
 * Works out the date ranges for the chore lists and statistics, and ranks members by points. The
 * first and last day are found as plain dates and only then turned into local timestamps, so a
 * clock change cannot shift a day. Nothing here reads the clock; the caller passes `now`.
 */
#include "state/chore/chore_periods.h"

#include <algorithm>

namespace kivelo::ChorePeriods {

namespace {

Timestamp startOf(const QDate &day) { return Timestamp::local(day.year(), day.month(), day.day()); }

Timestamp endOf(const QDate &day) {
    return Timestamp::local(day.year(), day.month(), day.day(), 23, 59, 59, 999, 999);
}

// dayOfWeek() runs from 1 (Monday) to 7 (Sunday). On a Sunday with offset -1 this moves by -6 - 7
// = -13 days.
QDate mondayOf(const QDate &day, int weekOffset) { return day.addDays(-(day.dayOfWeek() - 1) + 7LL * weekOffset); }

} // namespace

Range week(const QDateTime &now, int weekOffset) {
    const QDate monday = mondayOf(now.date(), weekOffset);
    const QDate sunday = monday.addDays(6);
    return {startOf(monday), startOf(sunday)};
}

Range stats(const QDateTime &now, StatsPeriod period, int offset) {
    const QDate today = now.date();
    QDate first;
    QDate last;
    switch (period) {
    case StatsPeriod::week:
        first = mondayOf(today, offset);
        last = first.addDays(6);
        break;
    case StatsPeriod::month: {
        // Going to day 1 before moving matters: addMonths() from the 31st would be cut to a
        // shorter month's last day.
        first = QDate(today.year(), today.month(), 1).addMonths(offset);
        last = first.addDays(first.daysInMonth() - 1);
        break;
    }
    case StatsPeriod::year:
        first = QDate(today.year() + offset, 1, 1);
        last = QDate(today.year() + offset, 12, 31);
        break;
    }
    return {startOf(first), endOf(last)};
}

QList<RankedMember> ranking(const ChoreStats &stats, const QStringList &shownMemberIds) {
    QList<RankedMember> out;
    for (const auto &[userId, points] : stats.pointsByUser().entries()) {
        if (shownMemberIds.contains(userId)) {
            out.append({userId, points, stats.countByUser().value(userId), 0});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RankedMember &a, const RankedMember &b) { return a.points > b.points; });
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Relies on the sort above, since a tie is only looked for in the previous entry: 50, 30,
        // 30, 10 give 1, 2, 2, 4.
        out[i].rank = (i > 0 && out[i].points == out[i - 1].points) ? out[i - 1].rank : static_cast<int>(i + 1);
    }
    return out;
}

} // namespace kivelo::ChorePeriods
