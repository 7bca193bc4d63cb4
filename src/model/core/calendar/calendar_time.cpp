/*
 * Formats instants, wall-clock times and days as text for the calendar, and works out the local
 * zone's offset in whole hours.
 */
#include "model/core/calendar/calendar_time.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QDateTime>

namespace kivelo::calendar_time {

namespace {

// Milliseconds always, whatever the value's sub-millisecond part.
QString wallClockText(const QDateTime &dt) {
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

// Null returns before the suffix is added, so the result is empty text and not a lone "Z".
QString utcText(const Timestamp &value) {
    if (value.isNull()) return {};
    return wallClockText(value.toUtc().toDateTime().toUTC()) + QLatin1Char('Z');
}

QString localText(const Timestamp &value) {
    if (value.isNull()) return {};
    return wallClockText(value.toLocal().toDateTime());
}

QString dateText(const QDate &day) { return day.toString(Qt::ISODate); }

int wholeHourOffset(const Timestamp &at) {
    // The offset belongs to the instant, as daylight saving can change it; null takes the present
    // one.
    const QDateTime local = at.isNull() ? AppClock::now() : HouseholdZone::toLocal(at.toUtc().toDateTime());
    // -3:30 is -12600 s and gives -3, where rounding down would give -4.
    return local.offsetFromUtc() / 3600; // integer division truncates towards zero
}

QString offsetIntervalText(int hours) { return QString::number(hours) + QStringLiteral(" hours"); }

} // namespace kivelo::calendar_time
