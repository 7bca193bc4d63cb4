/*
 * Works out the first and last day of a month's budget period and builds both the instants and the
 * label from them. The two helpers expect the first day of the month, which their callers build,
 * so the day inside the given month has no effect.
 */
#include "state/household/household_period.h"

#include <algorithm>

namespace kivelo::HouseholdPeriod {

namespace {

Timestamp atMidnight(QDate day) { return Timestamp::local(day.year(), day.month(), day.day()); }

QDate startDay(QDate first, std::optional<int> closingDate) {
    if (!closingDate || *closingDate <= 0) return first;
    // With closing day 25, May looks at April 1 and adds 25 days, giving April 26. With 31,
    // April's 30 days are too few, so the period starts on May 1.
    const QDate previous = first.addMonths(-1);
    if (previous.daysInMonth() < *closingDate) return first;
    return previous.addDays(*closingDate); // day D + 1 of the previous month
}

QDate endDay(QDate first, std::optional<int> closingDate) {
    if (!closingDate || *closingDate <= 0) return QDate(first.year(), first.month(), first.daysInMonth());
    // Closing day 31 in a 30-day month ends on the 30th.
    return QDate(first.year(), first.month(), std::min(*closingDate, first.daysInMonth()));
}

} // namespace

ClosingPeriod calculate(QDate month, std::optional<int> closingDate) {
    const QDate first(month.year(), month.month(), 1);
    const QDate last = endDay(first, closingDate);
    ClosingPeriod period;
    period.start = atMidnight(startDay(first, closingDate));
    period.end = Timestamp::local(last.year(), last.month(), last.day(), 23, 59, 59);
    period.nextStart = atMidnight(last.addDays(1));
    return period;
}

QString formatClosingDateRange(QDate month, std::optional<int> closingDate) {
    const QDate first(month.year(), month.month(), 1);
    const QDate from = startDay(first, closingDate);
    const QDate to = endDay(first, closingDate);
    return QStringLiteral("(%1/%2 - %3/%4)").arg(from.month()).arg(from.day()).arg(to.month()).arg(to.day());
}

QDate shiftMonth(QDate month, int delta) { return QDate(month.year(), month.month(), 1).addMonths(delta); }

} // namespace kivelo::HouseholdPeriod
