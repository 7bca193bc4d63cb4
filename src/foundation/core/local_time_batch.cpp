#include "foundation/core/local_time_batch.h"

#include <limits>

namespace kivelo {

namespace {

constexpr qint64 kMillisPerDay = 86400LL * 1000;
constexpr qint64 kMicrosPerDay = kMillisPerDay * 1000;
constexpr int kChangingDay = std::numeric_limits<int>::min();

qint64 dayOf(qint64 micros) { return micros / kMicrosPerDay - (micros % kMicrosPerDay < 0 ? 1 : 0); }

} // namespace

Timestamp LocalTimeBatch::toLocal(const Timestamp &value) {
    if (value.isNull() || !value.isUtc()) return value;
    const qint64 micros = value.microsecondsSinceEpoch();
    const qint64 day = dayOf(micros);
    // 1900 to 2200; outside it the zone rules are Qt's own guesses, asked value by value.
    if (day < -25567 || day > 84006) return value.toLocal();
    auto it = _offsets.constFind(day);
    if (it == _offsets.cend()) {
        const qint64 start = day * kMillisPerDay;
        const int first = QDateTime::fromMSecsSinceEpoch(start, Qt::LocalTime).offsetFromUtc();
        const int last = QDateTime::fromMSecsSinceEpoch(start + kMillisPerDay - 1, Qt::LocalTime).offsetFromUtc();
        it = _offsets.insert(day, first == last ? first : kChangingDay);
    }
    // A day with a change of offset is converted value by value.
    if (*it == kChangingDay) return value.toLocal();
    // The wall-clock fields of the instant moved by the offset, read without any zone rules.
    const qint64 wallMicros = micros + qint64(*it) * 1000 * 1000;
    const qint64 wallMillis = wallMicros / 1000 - (wallMicros % 1000 < 0 ? 1 : 0);
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(wallMillis, Qt::UTC);
    const QDate date = wall.date();
    const QTime time = wall.time();
    return Timestamp::local(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                            time.msec(), int(wallMicros - wallMillis * 1000));
}

} // namespace kivelo
