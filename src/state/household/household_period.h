#pragma once

#include "foundation/core/timestamp.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kivelo {

// The budget period of a month: from `start` (the first included instant) up to and including the
// second `end` (23:59:59 local). Entries belong to a period when start <= date < nextStart, so a
// time within that last second (23:59:59.5) still counts and consecutive periods meet without a
// gap or an overlap.
struct ClosingPeriod {
    Timestamp start;
    Timestamp end;
    Timestamp nextStart;
};

namespace HouseholdPeriod {

// The period named after the month of `month` (only its year and month are used) for a closing
// day: none or 0 is the month end (the calendar month); D from 1 to 31 ends the period on day D
// (or the month's last day when shorter) and starts it the day after the previous month's closing
// day (on the 1st when the previous month is shorter than D).
ClosingPeriod calculate(QDate month, std::optional<int> closingDate);
// The label of that period: "(M/D - M/D)" of its first and last days, e.g. "(4/26 - 5/25)".
QString formatClosingDateRange(QDate month, std::optional<int> closingDate);
// Day 1 of the month `delta` months away.
QDate shiftMonth(QDate month, int delta);

} // namespace HouseholdPeriod

} // namespace kivelo
