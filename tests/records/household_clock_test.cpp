// The household's day and wall time come from one clock and one zone, whatever the machine's zone:
// the test runs with the process in Los Angeles, where the machine's day, the UTC day and the
// household's (Tokyo) day all differ in the evening.
#include <QtTest>

#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"
#include "foundation/core/local_time_batch.h"
#include "foundation/core/timestamp.h"

#include <ctime>

namespace kivelo {

class HouseholdClockTest : public QObject {
    Q_OBJECT

    QByteArray _machineZone;
    bool _hadZone = false;

    static QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
    }

private slots:
    void initTestCase() {
        _hadZone = qEnvironmentVariableIsSet("TZ");
        _machineZone = qgetenv("TZ");
        qputenv("TZ", "America/Los_Angeles");
        tzset();
    }

    void cleanupTestCase() {
        if (_hadZone) qputenv("TZ", _machineZone);
        else qunsetenv("TZ");
        tzset();
        AppClock::reset();
    }

    void cleanup() { AppClock::reset(); }

    void instantsAroundTheDayBoundaries_data() {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("wall");
        // 14:59/15:00 UTC is the household's midnight (Sunday to Monday here); 00:00 UTC is 09:00
        // there; the last is the US summer-time change, which the household does not have.
        QTest::newRow("before household midnight") << utc(2026, 12, 13, 14, 59, 59) << QDate(2026, 12, 13) << QTime(23, 59, 59);
        QTest::newRow("household midnight") << utc(2026, 12, 13, 15, 0) << QDate(2026, 12, 14) << QTime(0, 0);
        QTest::newRow("UTC midnight") << utc(2026, 12, 14, 0, 0) << QDate(2026, 12, 14) << QTime(9, 0);
        QTest::newRow("new year") << utc(2026, 12, 31, 15, 30) << QDate(2027, 1, 1) << QTime(0, 30);
        QTest::newRow("US summer time") << utc(2026, 3, 8, 10, 30) << QDate(2026, 3, 8) << QTime(19, 30);
    }

    void instantsAroundTheDayBoundaries() {
        QFETCH(QDateTime, instant);
        QFETCH(QDate, day);
        QFETCH(QTime, wall);
        const QDateTime local = HouseholdZone::toLocal(instant);
        QCOMPARE(local.date(), day);
        QCOMPARE(local.time(), wall);

        // Timestamps and the batch converter reckon the same way, and back again.
        const Timestamp at = Timestamp::fromDateTime(instant);
        const Timestamp expected = Timestamp::local(day.year(), day.month(), day.day(), wall.hour(), wall.minute(), wall.second());
        QCOMPARE(at.toLocal(), expected);
        LocalTimeBatch batch;
        QCOMPARE(batch.toLocal(at), expected);
        QCOMPARE(expected.toUtc(), at);
        QCOMPARE(expected.toDateTime(), local);

        // The clock set there gives the same day and wall time.
        AppClock::setFixed(instant);
        QCOMPARE(AppClock::today(), day);
        QCOMPARE(AppClock::now().time(), wall);
        QCOMPARE(AppClock::nowUtc(), instant);
        QCOMPARE(Timestamp::now(), expected);
    }

    // A wall time that the machine's zone skips (Los Angeles, 2026-03-08 02:30) is an ordinary
    // household time; values from a widget without a zone keep their fields as household time.
    void wallTimesAreTheHouseholds() {
        const Timestamp skipped = Timestamp::local(2026, 3, 8, 2, 30);
        QCOMPARE(skipped.toUtc(), Timestamp::utc(2026, 3, 7, 17, 30));
        QCOMPARE(HouseholdZone::at(QDate(2026, 3, 8), QTime(2, 30)).toUTC(), utc(2026, 3, 7, 17, 30));

        const QDateTime fromWidget(QDate(2026, 3, 8), QTime(9, 30), Qt::LocalTime);
        QCOMPARE(Timestamp::fromDateTime(fromWidget), Timestamp::local(2026, 3, 8, 9, 30));
        QCOMPARE(HouseholdZone::toLocal(fromWidget).toUTC(), utc(2026, 3, 8, 0, 30));
        // Another zone's time is an instant.
        const QDateTime inLosAngeles(QDate(2026, 12, 15), QTime(20, 0), QTimeZone("America/Los_Angeles"));
        QCOMPARE(Timestamp::fromDateTime(inLosAngeles), Timestamp::utc(2026, 12, 16, 4, 0));
    }

    // The test setting moves the clock to a household wall time, of the real household day or of
    // the day given, and lets it run on.
    void runFromWallTime_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDate>("day"); // invalid: the real household day
        QTest::addColumn<QTime>("wall"); // invalid: refused
        QTest::newRow("after midnight") << QByteArray("00:30") << QDate() << QTime(0, 30);
        QTest::newRow("before midnight") << QByteArray("23:30") << QDate() << QTime(23, 30);
        // Household 08:00 is 23:00 of the day before in UTC.
        QTest::newRow("a Saturday morning") << QByteArray("2026-12-19T08:00") << QDate(2026, 12, 19) << QTime(8, 0);
        QTest::newRow("a day far back") << QByteArray("2020-02-29T23:30") << QDate(2020, 2, 29) << QTime(23, 30);
        QTest::newRow("hour 24") << QByteArray("24:00") << QDate() << QTime();
        QTest::newRow("dated hour 24") << QByteArray("2026-12-19T24:00") << QDate() << QTime();
        QTest::newRow("no such day") << QByteArray("2026-02-30T08:00") << QDate() << QTime();
        QTest::newRow("a space for the T") << QByteArray("2026-12-19 08:00") << QDate() << QTime();
        QTest::newRow("seconds") << QByteArray("2026-12-19T08:00:00") << QDate() << QTime();
        QTest::newRow("not a time") << QByteArray("evening") << QDate() << QTime();
        QTest::newRow("empty") << QByteArray() << QDate() << QTime();
    }

    void runFromWallTime() {
        QFETCH(QByteArray, text);
        QFETCH(QDate, day);
        QFETCH(QTime, wall);
        const QDate realDay = QDateTime::currentDateTimeUtc().toTimeZone(HouseholdZone::zone()).date();
        QCOMPARE(AppClock::runFromWallTime(text), wall.isValid());
        if (!wall.isValid()) {
            QVERIFY(qAbs(AppClock::nowMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 1000);
            return;
        }
        const QDateTime now = AppClock::now();
        if (day.isValid()) {
            QCOMPARE(now.date(), day);
        } else {
            // The real household day may have just turned over between the two reads.
            QVERIFY(now.date() == realDay || now.date() == realDay.addDays(1));
        }
        QVERIFY2(now.time() >= wall && now.time() < wall.addSecs(60), qPrintable(now.toString(Qt::ISODate)));
        QTRY_VERIFY(AppClock::now() > now); // it runs on
    }
};

} // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::HouseholdClockTest)
#include "household_clock_test.moc"
