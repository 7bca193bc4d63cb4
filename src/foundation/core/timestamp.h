#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace kivelo {

// A point in time as the backend sends it: microsecond precision, and either UTC or a local
// wall-clock time without offset (local: the household's, HouseholdZone). Both forms are kept as they came and written back the same way,
// so a value read and saved again does not move.
//
// Text form (ISO-8601): "2024-05-10T12:34:56.123456Z" for UTC, "2024-05-10T12:34:56.123456" for
// local time; the microsecond digits appear only when they are not zero (".000" otherwise).
//
// Years run from kMinYear to kMaxYear: the microsecond count of every such instant, with any time
// zone offset applied, fits in 64 bits. Anything outside is refused (tryParse, utc, local,
// fromDateTime give nothing or a null value) rather than wrapped round.
class Timestamp {
public:
    static constexpr int kMinYear = -290000;
    static constexpr int kMaxYear = 290000;

    Timestamp() = default; // null

    static Timestamp utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0, int microsecond = 0);
    static Timestamp local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                           int millisecond = 0, int microsecond = 0);
    // From a QDateTime: UTC, offset and other zones' times become UTC; household-zone times (and
    // Qt::LocalTime values, whose fields are taken as household wall time) stay local.
    static Timestamp fromDateTime(const QDateTime &dateTime, int microsecond = 0);
    // Clamped to the supported years.
    static Timestamp fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc);
    static Timestamp now();    // local (AppClock, as household wall time)
    static Timestamp nowUtc(); // UTC

    // ISO-8601 date or date-time; a "Z" or numeric offset gives UTC, none gives local time.
    static std::optional<Timestamp> tryParse(QStringView text);

    bool isNull() const { return !_valid; }
    bool isUtc() const { return _utc; }

    // Microseconds since 1970-01-01T00:00Z (for local values: of the instant they denote now).
    qint64 microsecondsSinceEpoch() const;
    int microsecond() const; // 0..999, below the millisecond

    Timestamp toUtc() const;
    Timestamp toLocal() const;
    // Millisecond precision; in UTC or in the household zone like the value.
    QDateTime toDateTime() const;
    // The calendar date that the value carries in its own form (no conversion).
    QDate date() const;

    QString toIso8601() const;

    // Stops at the ends of the supported years.
    Timestamp addMicroseconds(qint64 microseconds) const;

    // Equal when the same form and the same time.
    bool operator==(const Timestamp &other) const = default;
    // Ordered by instant, whatever the form.
    std::weak_ordering operator<=>(const Timestamp &other) const;

private:
    Timestamp(qint64 micros, bool utc) : _micros(micros), _utc(utc), _valid(true) {}
    QDateTime wallClock() const; // the fields as a UTC QDateTime (ms precision)

    // UTC: microseconds since the epoch. Local: wall-clock microseconds since 1970-01-01T00:00,
    // as if that clock ran in UTC; the instant is worked out only when asked for.
    qint64 _micros = 0;
    bool _utc = false;
    bool _valid = false;
};

// Lets QCOMPARE print timestamps (found by argument-dependent lookup; QtTest frees the text).
char *toString(const Timestamp &timestamp);

} // namespace kivelo
