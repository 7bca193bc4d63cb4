#pragma once

#include "foundation/core/timestamp.h"

#include <QDate>
#include <QString>

namespace kivelo::calendar_time {

// The three text forms of time the calendar sends. Every instant goes out as UTC with milliseconds
// and "Z" ("2025-02-28T15:00:00.000Z"); a wall-clock time without offset only where the value is
// a local time and nothing else ("2025-03-01T00:00:00.000"); a pure day as a bare date
// ("2025-03-01").
QString utcText(const Timestamp &value);
QString localText(const Timestamp &value);
QString dateText(const QDate &day);

// The local zone's offset from UTC at `at`, in whole hours truncated towards zero (+5:30 gives 5,
// -3:30 gives -3), and the interval text the single-event read takes ("9 hours", "-5 hours").
int wholeHourOffset(const Timestamp &at);
QString offsetIntervalText(int hours);

} // namespace kivelo::calendar_time
