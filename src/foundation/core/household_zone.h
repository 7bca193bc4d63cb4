#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace kivelo {

// The household's zone: every day a member sees and every local date and time the client stores
// is reckoned here, whatever the machine's own zone (which the client never changes, so the
// programs it starts keep it). All conversions between instants and local wall time go through
// this one object; a QDateTime in local time is one in this zone, never Qt::LocalTime.
class HouseholdZone {
public:
    static constexpr const char *kId = "Asia/Tokyo";

    // The zone from the system's database; without it, its standard offset (+9, exact for Tokyo
    // since 1951).
    static const QTimeZone &zone();

    // The wall time `time` on `date` in the zone.
    static QDateTime at(QDate date, QTime time = QTime(0, 0));
    // The same instant as household wall time. A Qt::LocalTime value (from a widget that knows no
    // zone) is taken to carry household wall fields and keeps them.
    static QDateTime toLocal(const QDateTime &value);
    // The household day of an instant.
    static QDate dateOf(const QDateTime &value) { return toLocal(value).date(); }
    // How far the household's wall clock is ahead of UTC at an instant, in milliseconds.
    static qint64 offsetMillisAt(qint64 utcMillis);
    // The instant of a wall time (as milliseconds since the epoch of that wall clock read as UTC).
    static qint64 utcMillisOfWall(qint64 wallMillis);
};

} // namespace kivelo
