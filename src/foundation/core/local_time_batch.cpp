#include "foundation/core/local_time_batch.h"

#include "foundation/core/household_zone.h"

namespace kivelo {

namespace {

constexpr qint64 kMillisPerDay = 86'400'000;

qint64 floorDivision(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// How far the household's wall clock is ahead of UTC at an instant, in milliseconds, worked out
// as Timestamp::toLocal does.
qint64 localOffsetAt(qint64 utcMillis) { return HouseholdZone::offsetMillisAt(utcMillis); }

// The supported range of wall-clock microseconds: inside it a value is made as it is given.
qint64 firstMicros() {
    static const qint64 first = Timestamp::utc(Timestamp::kMinYear, 1, 1).microsecondsSinceEpoch();
    return first;
}
qint64 lastMicros() {
    static const qint64 last = Timestamp::utc(Timestamp::kMaxYear, 12, 31, 23, 59, 59, 999, 999).microsecondsSinceEpoch();
    return last;
}

} // namespace

Timestamp LocalTimeBatch::toLocal(const Timestamp &value) {
    if (value.isNull() || !value.isUtc()) {
        return value;
    }
    const qint64 millis = floorDivision(value.microsecondsSinceEpoch(), 1000);
    const qint64 day = floorDivision(millis, kMillisPerDay);
    auto known = _dayOffsets.constFind(day);
    if (known == _dayOffsets.cend()) {
        // The same offset at the first and the last millisecond of the day: no change between.
        const qint64 first = localOffsetAt(day * kMillisPerDay);
        const qint64 last = localOffsetAt(day * kMillisPerDay + kMillisPerDay - 1);
        known = _dayOffsets.insert(day, first == last ? std::optional<qint64>(first) : std::nullopt);
    }
    const qint64 offset = known->has_value() ? **known : localOffsetAt(millis);
    const qint64 wall = (millis + offset) * 1000 + value.microsecond();
    // Past the supported years (an instant at their very end, a zone ahead of UTC) the value
    // itself knows what to give.
    if (wall < firstMicros() || wall > lastMicros()) {
        return value.toLocal();
    }
    const qint64 wallMillis = floorDivision(wall, 1000);
    const QDateTime fields = QDateTime::fromMSecsSinceEpoch(wallMillis, Qt::UTC);
    const QDate d = fields.date();
    const QTime t = fields.time();
    return Timestamp::local(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(),
                            int(wall - wallMillis * 1000));
}

} // namespace kivelo
