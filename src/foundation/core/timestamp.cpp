/*
 * Converts timestamps between text, QDateTime and one 64-bit microsecond count paired with a UTC
 * flag. Calendar fields pass through wallMicros, which checks them and counts as if their clock
 * ran in UTC; a local value keeps that count and asks HouseholdZone for an offset when its instant
 * is needed. Reading tries a hand-written scanner first and a regular expression second, and both
 * fill the same ParsedParts. Text and fields outside the supported years are refused, while
 * arithmetic and zone conversion clamp to minMicros and maxMicros.
 */
#include "foundation/core/timestamp.h"

#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>

namespace kivelo {

namespace {

constexpr qint64 microsPerMilli = 1000;

// C++ division rounds toward zero, which would put times before 1970 in the wrong millisecond.
// Rounding down gives floorDiv(-1, 1000) = -1 where plain division gives 0.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Never negative for a positive b: floorMod(-1, 1000) = 999, which together with floorDiv's -1
// adds up to -1 again.
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

bool yearInRange(int year) { return year >= Timestamp::kMinYear && year <= Timestamp::kMaxYear; }

// The microsecond counts of the first and the last instant of the supported years.
qint64 minMicros() {
    static const qint64 value =
        QDateTime(QDate(Timestamp::kMinYear, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * microsPerMilli;
    return value;
}

qint64 maxMicros() {
    // QTime stops at milliseconds, so the last 999 microseconds of the final day are added by
    // hand.
    static const qint64 value =
        QDateTime(QDate(Timestamp::kMaxYear, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch() *
            microsPerMilli +
        999;
    return value;
}

// The one check for calendar fields, shared by utc, local and tryParse. QDate and QTime refuse
// values such as 30 February, second 60 or year 0, which QDate does not have.
std::optional<qint64> wallMicros(int year, int month, int day, int hour, int minute, int second,
                                 int millisecond, int microsecond) {
    if (!yearInRange(year)) {
        return std::nullopt;
    }
    const QDate d(year, month, day);
    const QTime t(hour, minute, second, millisecond);
    if (!d.isValid() || !t.isValid() || microsecond < 0 || microsecond > 999) {
        return std::nullopt;
    }
    const QDateTime dt(d, t, Qt::UTC);
    return dt.toMSecsSinceEpoch() * microsPerMilli + microsecond;
}

} // namespace

Timestamp Timestamp::utc(int year, int month, int day, int hour, int minute, int second,
                         int millisecond, int microsecond) {
    const auto micros = wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
    return micros ? Timestamp(*micros, true) : Timestamp();
}

Timestamp Timestamp::local(int year, int month, int day, int hour, int minute, int second,
                           int millisecond, int microsecond) {
    const auto micros = wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
    return micros ? Timestamp(*micros, false) : Timestamp();
}

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime, int microsecond) {
    // The year is checked in the value's own zone and again in UTC, because an offset can carry a
    // time near either limit into the next or previous year.
    if (!dateTime.isValid() || !yearInRange(dateTime.date().year()) ||
        !yearInRange(dateTime.toUTC().date().year()) || microsecond < 0 || microsecond > 999) {
        return {};
    }
    if (dateTime.timeSpec() == Qt::LocalTime ||
        (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == HouseholdZone::zone())) {
        // Relabels the wall-clock fields as UTC without shifting them, which is how a local value
        // is stored: 09:30 in the household zone is counted as 09:30.
        const QDateTime wall(dateTime.date(), dateTime.time(), Qt::UTC);
        return Timestamp(wall.toMSecsSinceEpoch() * microsPerMilli + microsecond, false);
    }
    return Timestamp(dateTime.toMSecsSinceEpoch() * microsPerMilli + microsecond, true);
}

Timestamp Timestamp::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc) {
    // Clamped before conversion, so toLocal looks up the zone offset for an instant within the
    // supported years.
    const Timestamp asUtc(std::clamp(microseconds, minMicros(), maxMicros()), true);
    return isUtc ? asUtc : asUtc.toLocal();
}

Timestamp Timestamp::now() { return nowUtc().toLocal(); }

Timestamp Timestamp::nowUtc() {
    return Timestamp(AppClock::nowMSecsSinceEpoch() * microsPerMilli, true);
}

namespace {

// The fields of a timestamp text, as read by either reader below.
struct ParsedParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0; // fraction: micros
    bool hasZone = false;
    qint64 offsetMinutes = 0;
};

// The forms the backend and our writers use ("2026-12-14", "2026-12-14T09:30:00.123+09:00",
// "2026-12-14 09:30:00Z", ...), read without a regular expression: a large answer holds thousands
// of them. Anything else returns nothing, and the general reader decides.
std::optional<ParsedParts> parseCommonForm(QStringView t) {
    // Checks the upper bound itself, so it may be asked about a position past the end. The helper
    // two() does not, so both of its positions must have passed digit() first.
    const auto digit = [&](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    const auto two = [&](qsizetype i) { return (t[i].unicode() - '0') * 10 + (t[i + 1].unicode() - '0'); };
    if (t.size() < 10 || !digit(0) || !digit(1) || !digit(2) || !digit(3) || t[4] != u'-' || !digit(5) ||
        !digit(6) || t[7] != u'-' || !digit(8) || !digit(9)) {
        return std::nullopt;
    }
    ParsedParts p;
    p.year = two(0) * 100 + two(2);
    p.month = two(5);
    p.day = two(8);
    qsizetype i = 10;
    if (i == t.size()) return p;
    if (t[i] != u'T' && t[i] != u' ') return std::nullopt;
    ++i;
    if (!digit(i) || !digit(i + 1)) return std::nullopt;
    p.hour = two(i);
    i += 2;
    if (i < t.size() && t[i] == u':') {
        if (!digit(i + 1) || !digit(i + 2)) return std::nullopt;
        p.minute = two(i + 1);
        i += 3;
        if (i < t.size() && t[i] == u':') {
            if (!digit(i + 1) || !digit(i + 2)) return std::nullopt;
            p.second = two(i + 1);
            i += 3;
            if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
                ++i;
                if (!digit(i)) return std::nullopt;
                // Up to six fraction digits count; further digits are below our precision and are cut.
                int count = 0;
                // Counts the digits beyond six too, so that i ends up behind the whole fraction.
                for (; digit(i); ++i, ++count) {
                    if (count < 6) p.fraction = p.fraction * 10 + (t[i].unicode() - '0');
                }
                // Scales a short fraction up to microseconds: ".123" is read as 123 with count 3,
                // then multiplied three times to 123000.
                for (; count < 6; ++count) p.fraction *= 10;
            }
        }
    } else {
        return std::nullopt; // compact times are left to the general reader
    }
    if (i < t.size() && t[i] == u' ') ++i;
    if (i == t.size()) return p;
    if (t[i] == u'Z' || t[i] == u'z') {
        if (i + 1 != t.size()) return std::nullopt;
        p.hasZone = true;
        return p;
    }
    if (t[i] != u'+' && t[i] != u'-') return std::nullopt;
    const int sign = t[i] == u'-' ? -1 : 1;
    if (!digit(i + 1) || !digit(i + 2)) return std::nullopt;
    const int hh = two(i + 1);
    int mm = 0;
    i += 3;
    // The colon is optional, so "+09:00", "+0900" and "+09" are all read here.
    if (i < t.size() && t[i] == u':') ++i;
    if (i < t.size()) {
        if (!digit(i) || !digit(i + 1) || i + 2 != t.size()) return std::nullopt;
        mm = two(i);
    } else if (t[i - 1] == u':') {
        // A colon with no minutes behind it, as in "+09:", is refused.
        return std::nullopt;
    }
    p.hasZone = true;
    p.offsetMinutes = sign * (hh * 60 + mm);
    return p;
}

std::optional<ParsedParts> parseAnyForm(const QString &text) {
    // Also takes compact text and signed or longer years, which toIso8601 writes outside 0 to
    // 9999. Groups 1 to 6 are year to second, 7 is the fraction and 8 the zone; renumbering them
    // means changing the reads below.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"( ?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // Groups that took no part in the match are empty and count as 0, so a bare date means
    // midnight.
    const auto num = [&](int i) { return m.capturedView(i).isEmpty() ? 0 : m.capturedView(i).toInt(); };
    ParsedParts p;
    if (m.hasCaptured(7)) {
        // Up to six fraction digits count; further digits are below our precision and are cut.
        p.fraction = (m.captured(7) + QStringLiteral("000000")).left(6).toInt();
    }
    p.year = num(1);
    p.month = num(2);
    p.day = num(3);
    p.hour = num(4);
    p.minute = num(5);
    p.second = num(6);
    if (m.hasCaptured(8)) {
        p.hasZone = true;
        const QStringView zone = m.capturedView(8);
        if (zone != u"Z" && zone != u"z") {
            const int sign = zone.front() == u'-' ? -1 : 1;
            // Without the colon, "+05:30" and "+0530" both become "0530", giving 5 * 60 + 30 = 330
            // minutes.
            QString digits = zone.mid(1).toString().remove(u':');
            const int hh = digits.left(2).toInt();
            const int mm = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            p.offsetMinutes = sign * (hh * 60 + mm);
        }
    }
    return p;
}

} // namespace

// The scanner checks shape only; values such as month 13 get through it and are refused by
// wallMicros.
std::optional<Timestamp> Timestamp::tryParse(QStringView text) {
    const QStringView trimmed = text.trimmed();
    std::optional<ParsedParts> parts = parseCommonForm(trimmed);
    if (!parts) parts = parseAnyForm(trimmed.toString());
    if (!parts) {
        return std::nullopt;
    }
    // 24:00:00 is not accepted; QTime rejects it.
    const auto wall = wallMicros(parts->year, parts->month, parts->day, parts->hour, parts->minute, parts->second,
                                 parts->fraction / 1000, parts->fraction % 1000);
    if (!wall) {
        return std::nullopt;
    }
    if (!parts->hasZone) {
        return Timestamp(*wall, false);
    }
    // An offset says how far the wall clock is ahead of UTC, so it is subtracted: 09:30+09:00 is
    // 540 minutes ahead and becomes 00:30Z.
    const qint64 instant = *wall - parts->offsetMinutes * 60 * 1000 * microsPerMilli;
    if (instant < minMicros() || instant > maxMicros()) {
        return std::nullopt;
    }
    return Timestamp(instant, true);
}

// The zone lookup works in whole milliseconds, so the microseconds are split off and added back
// afterwards. Callers here test _valid first, as a null value would be computed as local midnight
// of 1970-01-01.
qint64 Timestamp::microsecondsSinceEpoch() const {
    if (_utc) {
        return _micros;
    }
    return HouseholdZone::utcMillisOfWall(floorDiv(_micros, microsPerMilli)) * microsPerMilli + microsecond();
}

int Timestamp::microsecond() const { return static_cast<int>(floorMod(_micros, microsPerMilli)); }

Timestamp Timestamp::toUtc() const {
    if (!_valid || _utc) {
        return *this;
    }
    return Timestamp(microsecondsSinceEpoch(), true);
}

Timestamp Timestamp::toLocal() const {
    if (!_valid || !_utc) {
        return *this;
    }
    const qint64 millis = floorDiv(_micros, microsPerMilli);
    // The offset is the one in force at this instant. With +09:00, 00:30Z is stored as wall time
    // 09:30.
    const qint64 wall = (millis + HouseholdZone::offsetMillisAt(millis)) * microsPerMilli + microsecond();
    // Near the limits the offset alone can push the wall time out of range.
    return Timestamp(std::clamp(wall, minMicros(), maxMicros()), false);
}

QDateTime Timestamp::wallClock() const {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(_micros, microsPerMilli), Qt::UTC);
}

QDateTime Timestamp::toDateTime() const {
    if (!_valid) {
        return {};
    }
    const QDateTime wall = wallClock();
    return _utc ? wall : QDateTime(wall.date(), wall.time(), HouseholdZone::zone());
}

QDate Timestamp::date() const { return _valid ? wallClock().date() : QDate(); }

QString Timestamp::toIso8601() const {
    if (!_valid) {
        return {};
    }
    const QDateTime wall = wallClock();
    const QDate d = wall.date();
    const QTime t = wall.time();
    QString text;
    const int year = d.year();
    // Four digits cover years 0 to 9999; others need a sign and six digits, so 12026 is written
    // "+012026", a form parseAnyForm reads back.
    if (year >= 0 && year <= 9999) {
        text = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    } else {
        text = (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
               QStringLiteral("%1").arg(std::abs(year), 6, 10, QLatin1Char('0'));
    }
    text += QStringLiteral("-%1-%2T%3:%4:%5.%6")
                .arg(d.month(), 2, 10, QLatin1Char('0'))
                .arg(d.day(), 2, 10, QLatin1Char('0'))
                .arg(t.hour(), 2, 10, QLatin1Char('0'))
                .arg(t.minute(), 2, 10, QLatin1Char('0'))
                .arg(t.second(), 2, 10, QLatin1Char('0'))
                .arg(t.msec(), 3, 10, QLatin1Char('0'));
    // Follows the three millisecond digits directly: 123 ms and 45 µs give ".123045".
    if (microsecond() != 0) {
        text += QStringLiteral("%1").arg(microsecond(), 3, 10, QLatin1Char('0'));
    }
    if (_utc) {
        text += QLatin1Char('Z');
    }
    return text;
}

Timestamp Timestamp::addMicroseconds(qint64 microseconds) const {
    if (!_valid) {
        return *this;
    }
    qint64 sum = 0;
    // On overflow sum is unusable, so the direction of the step picks the limit.
    if (qAddOverflow(_micros, microseconds, &sum)) {
        sum = microseconds < 0 ? minMicros() : maxMicros();
    }
    return Timestamp(std::clamp(sum, minMicros(), maxMicros()), _utc);
}

// Null sorts before every other value, and two nulls are equivalent. A UTC and a local value of
// one instant are equivalent here, though == tells them apart.
std::weak_ordering Timestamp::operator<=>(const Timestamp &other) const {
    if (_valid != other._valid) {
        return _valid ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    if (!_valid) {
        return std::weak_ordering::equivalent;
    }
    if (_utc == other._utc) {
        return _micros <=> other._micros;
    }
    return microsecondsSinceEpoch() <=> other.microsecondsSinceEpoch();
}

// Copies the text to the heap because the temporary byte array is gone once the statement ends.
char *toString(const Timestamp &timestamp) {
    return qstrdup(timestamp.isNull() ? "null" : timestamp.toIso8601().toUtf8().constData());
}

} // namespace kivelo
