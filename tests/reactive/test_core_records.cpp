/*
 * Checks the values that records are built from: JSON fields, timestamps, exceptions and ids. JSON
 * text goes through parseObject into a JsonReader or ExampleRecord::fromJson, and the tests then
 * compare either the values or the key and problem of the RecordFormatException. main sets the
 * time zone to Asia/Tokyo before anything runs, and the local-time expectations rest on that. The
 * one test that switches zones puts the old one back when it leaves, so the order of the tests
 * does not matter.
 */
#include "example_record.h"

#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "foundation/core/local_time_batch.h"
#include "foundation/core/record_format_exception.h"
#include "foundation/core/timestamp.h"
#include "foundation/core/uuid.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <limits>
#include <stdexcept>

using namespace kivelo;

namespace {

// Text that is not valid JSON, or not an object, gives an empty object instead of an error, so a
// typo in a test row shows up as a missing key.
QJsonObject parseObject(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// sort_order and is_done differ from their defaults 0 and false, so a field that gets lost on the
// way is noticed. One time has an offset and the other has none, which covers both the UTC and the
// local form.
const QByteArray validRow =
    R"({"id":"a1","title":"Milk","memo":null,"sort_order":3,"is_done":true,)"
    R"("created_at":"2024-05-10T12:34:56.123456+00:00","due_at":"2024-05-11T09:00:00"})";

} // namespace

class TestCoreRecords : public QObject {
    Q_OBJECT

private slots:
    void readerNamesTheFailingKey_data();
    void readerNamesTheFailingKey();
    void readerNullablesAndDefaults();
    void readerKeepsIntegersInRange_data();
    void readerKeepsIntegersInRange();
    void nestedListErrorCarriesThePath();
    void recordRoundTripKeepsKeyOrder();
    void copyWithEqualityAndTextForm();
    void timestampRoundTrip_data();
    void timestampRoundTrip();
    void timestampRejectsNonsense_data();
    void timestampRejectsNonsense();
    void timestampStaysInItsYears();
    void timestampConvertsBetweenForms();
    void localTimeBatchMatchesOneByOne_data();
    void localTimeBatchMatchesOneByOne();
    void exceptionTextForm();
    void uuidIsVersion4();
};

// Each row has one fault and is otherwise valid, so the reported key cannot depend on the order in
// which fields are read. For a required key, absence and null are told apart: "missing" against
// "got null".
void TestCoreRecords::readerNamesTheFailingKey_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("problem");
    QTest::newRow("string given a number") << QByteArray(R"({"id":"a","title":5,"created_at":"2024-01-01"})")
                                           << "title" << "expected string, got number";
    QTest::newRow("required key missing") << QByteArray(R"({"title":"x","created_at":"2024-01-01"})") << "id"
                                          << "missing";
    QTest::newRow("required key null") << QByteArray(R"({"id":null,"title":"x","created_at":"2024-01-01"})") << "id"
                                       << "expected string, got null";
    // The type is right here and only the value is wrong, so the message quotes the number 1.5
    // instead of naming a type.
    QTest::newRow("integer given a fraction")
        << QByteArray(R"({"id":"a","title":"x","sort_order":1.5,"created_at":"2024-01-01"})") << "sort_order"
        << "expected integer, got 1.5";
    QTest::newRow("integer given a string")
        << QByteArray(R"({"id":"a","title":"x","sort_order":"2","created_at":"2024-01-01"})") << "sort_order"
        << "expected integer, got string";
    QTest::newRow("bool given a string")
        << QByteArray(R"({"id":"a","title":"x","is_done":"true","created_at":"2024-01-01"})") << "is_done"
        << "expected bool, got string";
    // Nullable allows null or an absent key, not a value of another type.
    QTest::newRow("nullable given the wrong type")
        << QByteArray(R"({"id":"a","title":"x","memo":[],"created_at":"2024-01-01"})") << "memo"
        << "expected string, got array";
    QTest::newRow("timestamp not a date") << QByteArray(R"({"id":"a","title":"x","created_at":"soon"})")
                                          << "created_at" << "expected ISO-8601 date-time, got \"soon\"";
}

void TestCoreRecords::readerNamesTheFailingKey() {
    QFETCH(QByteArray, row);
    QFETCH(QString, key);
    QFETCH(QString, problem);
    try {
        ExampleRecord::fromJson(parseObject(row));
        QFAIL("a row that does not fit must throw");
    } catch (const RecordFormatException &e) {
        QCOMPARE(e.key(), key);
        QCOMPARE(e.problem(), problem);
        QVERIFY2(e.toString().contains(key), qPrintable(e.toString()));
    }
}

void TestCoreRecords::readerNullablesAndDefaults() {
    const auto minimal = ExampleRecord::fromJson(parseObject(R"({"id":"a","title":"x","created_at":"2024-01-01"})"));
    QCOMPARE(minimal.memo(), std::nullopt);
    QCOMPARE(minimal.sortOrder(), 0);
    QCOMPARE(minimal.isDone(), false);
    QCOMPARE(minimal.dueAt(), std::nullopt);

    // A null counts as absent for defaults as well.
    const JsonReader r(parseObject(R"({"n":null,"s":"v","big":9007199254740991})"));
    QCOMPARE(r.integer(QStringLiteral("n"), 7), 7);
    QCOMPARE(r.string(QStringLiteral("s"), QStringLiteral("d")), QStringLiteral("v"));
    // 9007199254740991 is 2^53 - 1, inside the span where a double holds every integer exactly, so
    // it must come back unchanged. It is far above the int maximum 2147483647, so integer() has to
    // throw for the same key.
    QCOMPARE(r.int64(QStringLiteral("big")), Q_INT64_C(9007199254740991));
    QVERIFY_THROWS_EXCEPTION(RecordFormatException, r.integer(QStringLiteral("big")));
    QCOMPARE(r.number(QStringLiteral("n"), 1.5), 1.5);
}

void TestCoreRecords::readerKeepsIntegersInRange_data() {
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("wide"); // int64 rather than int
    QTest::addColumn<bool>("fits");
    QTest::newRow("int max") << QByteArray("2147483647") << false << true;
    QTest::newRow("int max + 1") << QByteArray("2147483648") << false << false;
    QTest::newRow("int min") << QByteArray("-2147483648") << false << true;
    QTest::newRow("int min - 1") << QByteArray("-2147483649") << false << false;
    // As a double, 9223372036854775807 becomes 9223372036854775808, which is 2^63 and one too many
    // for int64. An upper check written as "value <= int64 max" would let it through, because the
    // maximum itself rounds up in the comparison. -2^63 is exact and is the int64 minimum, so that
    // row fits.
    QTest::newRow("2^63 (rounds from int64 max)") << QByteArray("9223372036854775807") << true << false;
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << true << false;
    QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << true << true;
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024.
    QTest::newRow("largest double below 2^63") << QByteArray("9223372036854774784") << true << true;
    QTest::newRow("1e300") << QByteArray("1e300") << true << false;
    QTest::newRow("-1e300") << QByteArray("-1e300") << false << false;
}

// Both outcomes are checked against fits: a value that is returned must be one that fits, and an
// exception must belong to one that does not.
void TestCoreRecords::readerKeepsIntegersInRange() {
    QFETCH(QByteArray, number);
    QFETCH(bool, wide);
    QFETCH(bool, fits);
    const JsonReader r(parseObject("{\"size\":" + number + "}"));
    const QString key = QStringLiteral("size");
    try {
        // Both branches end as double so that they can be compared with number(). The wide rows
        // that fit are exact doubles, so the conversion loses nothing.
        const double read = wide ? static_cast<double>(r.int64(key)) : r.integer(key);
        QVERIFY2(fits, "an integer outside the type's range must be refused");
        QCOMPARE(read, r.number(key));
    } catch (const RecordFormatException &e) {
        QVERIFY2(!fits, qPrintable(e.toString()));
        QCOMPARE(e.key(), key);
        QVERIFY2(e.problem().contains(QStringLiteral("outside the range")), qPrintable(e.problem()));
    }
}

void TestCoreRecords::nestedListErrorCarriesThePath() {
    const JsonReader r(parseObject(
        R"({"items":[{"id":"a","title":"x","created_at":"2024-01-01"},{"id":"b","title":false,"created_at":"2024-01-01"}]})"));
    try {
        // The second element has a bool as its title. The list puts its key and the index, counted
        // from 0, before the key the record reports: "items" + "[1]" + ".title".
        r.list(QStringLiteral("items"), &ExampleRecord::fromJson);
        QFAIL("expected a failure");
    } catch (const RecordFormatException &e) {
        QCOMPARE(e.key(), QStringLiteral("items[1].title"));
    }
    QCOMPARE(r.listOrEmpty(QStringLiteral("absent"), &ExampleRecord::fromJson).size(), 0);
    try {
        // A top-level array has no key of its own, so the path starts with the index. The 7 is not
        // an object, so the path also ends there.
        JsonReader::rows(QJsonDocument::fromJson(R"([{"id":"a","title":"x","created_at":"2024-01-01"},7])").array(),
                         &ExampleRecord::fromJson);
        QFAIL("expected a failure");
    } catch (const RecordFormatException &e) {
        QCOMPARE(e.key(), QStringLiteral("[1]"));
        QCOMPARE(e.problem(), QStringLiteral("expected object, got number"));
    }
    // The same list passes with a function that does not look at title, so the failure above comes
    // from the element's reader and not from the list.
    QCOMPARE(r.list(QStringLiteral("items"), [](const QJsonObject &o) { return o.value("id").toString(); }),
             (QList<QString>{"a", "b"}));
}

void TestCoreRecords::recordRoundTripKeepsKeyOrder() {
    const auto record = ExampleRecord::fromJson(parseObject(validRow));
    // The text differs from validRow in its times only: "+00:00" is written as "Z", and due_at
    // gains ".000" but no "Z" because it is local.
    const QByteArray expected =
        R"({"id":"a1","title":"Milk","memo":null,"sort_order":3,"is_done":true,)"
        R"("created_at":"2024-05-10T12:34:56.123456Z","due_at":"2024-05-11T09:00:00.000"})";
    QCOMPARE(record.toJson().toJson(), expected);
    // QJsonObject sorts its keys, so the field order is lost on this way back; the record must
    // still be equal, since fields are found by key.
    QCOMPARE(ExampleRecord::fromJson(record.toJson().toJsonObject()), record);

    OrderedJsonObject outer;
    // "z" stands before "nested" on purpose: a container that sorts its keys would put them the
    // other way round.
    outer.insert(QStringLiteral("z"), 1).insert(QStringLiteral("nested"), record.toJson());
    outer.insert(QStringLiteral("z"), 2); // replacing keeps the position
    QVERIFY(outer.toJson().startsWith(R"({"z":2,"nested":{"id":"a1","title")"));
}

void TestCoreRecords::copyWithEqualityAndTextForm() {
    const auto record = ExampleRecord::fromJson(parseObject(validRow));
    QCOMPARE(record.copyWith({}), record);

    const auto renamed = record.copyWith({.title = QStringLiteral("Eggs"), .memo = QStringLiteral("two")});
    QVERIFY(renamed != record);
    QCOMPARE(renamed.title(), QStringLiteral("Eggs"));
    QCOMPARE(renamed.memo(), QStringLiteral("two"));
    QCOMPARE(renamed.id(), record.id());
    QCOMPARE(renamed.createdAt(), record.createdAt());

    // The typed empty optional is needed: it fills the outer optional with an empty inner one,
    // which clears the field. A bare std::nullopt would leave the outer one empty and keep the old
    // due date.
    const auto cleared = record.copyWith({.dueAt = std::optional<Timestamp>()});
    QCOMPARE(cleared.dueAt(), std::nullopt);
    QCOMPARE(cleared.title(), record.title());

    QCOMPARE(record.toString(),
             QStringLiteral("ExampleRecord(id: a1, title: Milk, memo: null, sortOrder: 3, isDone: true, "
                            "createdAt: 2024-05-10T12:34:56.123456Z, dueAt: 2024-05-11T09:00:00.000)"));
}

// Input with an offset or "Z" becomes UTC, input without one stays local. The fraction is written
// with three digits when the microseconds below the millisecond are zero, and with six otherwise.
void TestCoreRecords::timestampRoundTrip_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("written");
    QTest::newRow("utc offset zero, microseconds") << "2024-05-10T12:34:56.123456+00:00" << true
                                                   << "2024-05-10T12:34:56.123456Z";
    QTest::newRow("Z suffix") << "2024-05-10T12:34:56.123456Z" << true << "2024-05-10T12:34:56.123456Z";
    QTest::newRow("local without offset") << "2024-05-10T12:34:56.123456" << false << "2024-05-10T12:34:56.123456";
    QTest::newRow("local, only milliseconds") << "2024-05-10T12:34:56.120" << false << "2024-05-10T12:34:56.120";
    QTest::newRow("local, microseconds below a millisecond")
        << "2024-05-10T00:00:00.000001" << false << "2024-05-10T00:00:00.000001";
    QTest::newRow("offset moves to UTC") << "2024-05-10 09:00:00+09:00" << true << "2024-05-10T00:00:00.000Z";
    // A negative offset is added to reach UTC: 20:30 + 3:30 = 24:00, which is midnight of the next
    // day.
    QTest::newRow("negative offset, compact") << "2024-05-10T20:30:00-0330" << true << "2024-05-11T00:00:00.000Z";
    QTest::newRow("date only is local midnight") << "2024-05-10" << false << "2024-05-10T00:00:00.000";
    // The seventh digit is cut off, not rounded; rounding .1234567 would give .123457.
    QTest::newRow("more than six fraction digits") << "2024-05-10T12:00:00.1234567Z" << true
                                                   << "2024-05-10T12:00:00.123456Z";
    // This is -1 microsecond from the epoch, so splitting it into seconds and fraction must round
    // down. Division that rounds towards zero gives second 0, which is already in 1970.
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.999999Z" << true << "1969-12-31T23:59:59.999999Z";
    QTest::newRow("minutes only") << "2024-05-10T12:34Z" << true << "2024-05-10T12:34:00.000Z";
    QTest::newRow("comma fraction, space, hour offset") << "2024-05-10T12:34:56,5 +09" << true
                                                         << "2024-05-10T03:34:56.500Z";
    QTest::newRow("hour only") << "2024-05-10T07" << false << "2024-05-10T07:00:00.000";
    QTest::newRow("basic form") << "20240510T0700" << false << "2024-05-10T07:00:00.000";
    QTest::newRow("six-digit year") << "+012024-05-10T07:00:00Z" << true << "+012024-05-10T07:00:00.000Z";
}

void TestCoreRecords::timestampRoundTrip() {
    QFETCH(QString, input);
    QFETCH(bool, utc);
    QFETCH(QString, written);
    const auto parsed = Timestamp::tryParse(input);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->isUtc(), utc);
    QCOMPARE(parsed->toIso8601(), written);
    // What is written must read back as the same value in the same form, since a UTC and a local
    // time are unequal even at the same instant.
    const auto again = Timestamp::tryParse(written);
    QVERIFY(again.has_value());
    QCOMPARE(*again, *parsed);
}

void TestCoreRecords::timestampRejectsNonsense_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("empty") << "";
    QTest::newRow("word") << "yesterday";
    QTest::newRow("month 13") << "2024-13-01";
    QTest::newRow("hour 25") << "2024-05-10T25:00:00";
    QTest::newRow("30 February") << "2024-02-30";
    QTest::newRow("trailing text") << "2024-05-10T10:00:00Zabc";
    QTest::newRow("offset cut after its colon") << "2024-05-10T12:34:56+09:";
    QTest::newRow("fraction without digits") << "2024-05-10T12:34:56.Z";
    QTest::newRow("year past the 64-bit microsecond range") << "294248-01-01T00:00:00Z";
    QTest::newRow("far past") << "-294248-01-01T00:00:00";
    // 23:00 at -02:00 is 01:00 UTC on the next day, in the year 290001, so the limit has to hold
    // after the offset is applied and not only for the year in the text.
    QTest::newRow("last year, pushed over by its offset") << "+290000-12-31T23:00:00-02:00";
}

void TestCoreRecords::timestampRejectsNonsense() {
    QFETCH(QString, input);
    QVERIFY(!Timestamp::tryParse(input).has_value());
}

void TestCoreRecords::timestampStaysInItsYears() {
    // The ends of the range are read and written back unchanged.
    for (const QString &text : {QStringLiteral("+290000-12-31T23:59:59.999999Z"),
                                QStringLiteral("-290000-01-01T00:00:00.000"),
                                QStringLiteral("+290000-12-31T23:59:59.999999")}) {
        const auto parsed = Timestamp::tryParse(text);
        QVERIFY2(parsed.has_value(), qPrintable(text));
        QCOMPARE(parsed->toIso8601(), text);
        // The conversions between the forms stay defined at the ends, too.
        QCOMPARE(parsed->toUtc().toLocal().isNull(), false);
    }
    // Building a time outside the years gives a null value, while the arithmetic below stops at
    // the nearest end.
    QVERIFY(Timestamp::utc(Timestamp::kMaxYear + 1, 1, 1).isNull());
    QVERIFY(Timestamp::fromDateTime(QDateTime(QDate(300000, 1, 1), QTime(0, 0), Qt::UTC)).isNull());
    // Arithmetic stops at the ends instead of wrapping round.
    const auto last = *Timestamp::tryParse(u"+290000-12-31T23:59:59.999999Z");
    QCOMPARE(last.addMicroseconds(std::numeric_limits<qint64>::max()), last);
    const auto first = Timestamp::utc(Timestamp::kMinYear, 1, 1);
    QCOMPARE(first.addMicroseconds(std::numeric_limits<qint64>::min()), first);
    QCOMPARE(Timestamp::fromMicrosecondsSinceEpoch(std::numeric_limits<qint64>::max(), true), last);
}

void TestCoreRecords::timestampConvertsBetweenForms() {
    // main() runs the test in Asia/Tokyo (UTC+9, no daylight saving).
    const auto local = Timestamp::local(2024, 5, 10, 9, 0, 0, 0, 1);
    const auto utc = local.toUtc();
    QVERIFY(utc.isUtc());
    QCOMPARE(utc.toIso8601(), QStringLiteral("2024-05-10T00:00:00.000001Z"));
    QCOMPARE(utc.toLocal(), local);
    QVERIFY(utc != local);            // same instant, different form
    QVERIFY(utc <= local && local <= utc); // ordered by instant
    QCOMPARE(local.date(), QDate(2024, 5, 10));
    // At this instant it is already 08:00 on 10 May in Tokyo; date() must answer in the value's
    // own form, which is UTC.
    QCOMPARE(Timestamp::utc(2024, 5, 9, 23).date(), QDate(2024, 5, 9));
    QCOMPARE(local.microsecondsSinceEpoch(), utc.microsecondsSinceEpoch());
    QCOMPARE(Timestamp::fromDateTime(QDateTime(QDate(2024, 5, 10), QTime(9, 0), Qt::LocalTime)).toIso8601(),
             QStringLiteral("2024-05-10T09:00:00.000"));
    // A QDateTime in a zone other than local time becomes UTC: 09:00 at one hour ahead is 08:00Z.
    QCOMPARE(Timestamp::fromDateTime(QDateTime(QDate(2024, 5, 10), QTime(9, 0), QTimeZone(3600))).toIso8601(),
             QStringLiteral("2024-05-10T08:00:00.000Z"));
}

void TestCoreRecords::exceptionTextForm() {
    const Exception e(QStringLiteral("Not authenticated"));
    QCOMPARE(e.toString(), QStringLiteral("Exception: Not authenticated"));
    QCOMPARE(QString::fromUtf8(e.what()), e.toString());
    QCOMPARE(Exception::textOf(std::make_exception_ptr(e)), e.toString());
    QCOMPARE(Exception::textOf(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));
    QCOMPARE(Exception::textOf(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
}

void TestCoreRecords::localTimeBatchMatchesOneByOne_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("daylight saving (Berlin)") << QByteArray("Europe/Berlin");
    QTest::newRow("southern daylight saving (Sydney)") << QByteArray("Australia/Sydney");
    QTest::newRow("half-hour shift (Lord Howe)") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("fixed offset (Tokyo)") << QByteArray("Asia/Tokyo");
}

void TestCoreRecords::localTimeBatchMatchesOneByOne() {
    // The batch looks the offset up once per UTC day; every value must still come out as
    // toLocal gives it, on the days the clocks change too, before 1970 and after 2038.
    QFETCH(QByteArray, zone);
    const QByteArray before = qgetenv("TZ");
    // Runs on every way out, including the early return of a failed QCOMPARE; otherwise later
    // tests would run in the wrong zone. before is declared first because the guard holds a
    // reference to it. tzset is needed after each change so that the C library reads TZ again.
    const auto restore = qScopeGuard([&before] {
        qputenv("TZ", before);
        tzset();
    });
    qputenv("TZ", zone);
    tzset();
    QList<Timestamp> values;
    for (const int year : {1965, 2026, 2040}) {
        // Since 7 and 24 have no common factor, 24 steps (168 hours, 7 days) touch each hour of
        // the day once, so the samples fall at changing distances from a clock change.
        for (int hour = 0; hour < 24 * 366; hour += 7) {
            const Timestamp t = Timestamp::utc(year, 1, 1).addMicroseconds(qint64(hour) * 3'600'000'000 + 1'234'567);
            // The second sample lies 59 minutes later, near the end of the same hour. The cast is
            // needed because 59 * 60,000,000 = 3,540,000,000 does not fit in an int.
            values << t << t.addMicroseconds(qint64(59) * 60'000'000);
        }
    }
    // Three values out of the ordinary: a null one, one that is already local (02:30 on this day
    // is skipped in Berlin), and the last instant of the range.
    values << Timestamp() << Timestamp::local(2026, 3, 29, 2, 30) << *Timestamp::tryParse(u"+290000-12-31T23:59:59.999999Z");
    // One batch serves all the values, so an offset it remembers for one day and wrongly uses for
    // another would show up.
    LocalTimeBatch batch;
    for (const Timestamp &value : std::as_const(values)) {
        QCOMPARE(batch.toLocal(value), value.toLocal());
    }
}

void TestCoreRecords::uuidIsVersion4() {
    // The 4 that opens the third group is the version; 8, 9, a or b opening the fourth means that
    // its top two bits are 10, the standard variant.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = Uuid::v4();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 200);
}

// Written out instead of using a QTest main macro because the zone must be set before the
// application and the first local-time conversion.
int main(int argc, char **argv) {
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    QCoreApplication app(argc, argv);
    TestCoreRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_core_records.moc"
