/*
 * Converts between instants and household wall time, with zone() as the single source of the
 * rules.
 */
#include "foundation/core/household_zone.h"

namespace kivelo {

const QTimeZone &HouseholdZone::zone() {
    // Looked up on first use and then kept for the life of the process.
    static const QTimeZone value = [] {
        QTimeZone named(kId);
        return named.isValid() ? named : QTimeZone(9 * 3600);
    }();
    return value;
}

QDateTime HouseholdZone::at(QDate date, QTime time) { return QDateTime(date, time, zone()); }

QDateTime HouseholdZone::toLocal(const QDateTime &value) {
    if (!value.isValid()) {
        return value;
    }
    // Fields are kept, not converted: 09:00 in local time becomes 09:00 household time, even on a
    // machine set to UTC.
    if (value.timeSpec() == Qt::LocalTime) {
        return QDateTime(value.date(), value.time(), zone());
    }
    if (value.timeSpec() == Qt::TimeZone && value.timeZone() == zone()) {
        return value;
    }
    return value.toTimeZone(zone());
}

qint64 HouseholdZone::offsetMillisAt(qint64 utcMillis) {
    return qint64(zone().offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMillis, QTimeZone::utc()))) * 1000;
}

qint64 HouseholdZone::utcMillisOfWall(qint64 wallMillis) {
    // UTC serves only to split the number into date and time fields, which are then read again as
    // household time.
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(wallMillis, QTimeZone::utc());
    return QDateTime(wall.date(), wall.time(), zone()).toMSecsSinceEpoch();
}

} // namespace kivelo
