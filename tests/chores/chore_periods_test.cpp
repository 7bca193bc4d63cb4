// The statistics periods (week, month with year rollover, year), the duty week, and the ranking's
// competition ranks, as tables over fixed days.

#include "state/chore/chore_periods.h"

#include <QtTest>

using namespace kivelo;

// Table slots run once per row that their _data partner adds, and QFETCH looks a value up by
// column name and type, so a column renamed or retyped on one side must change on the other too.
class ChorePeriodsTest : public QObject {
    Q_OBJECT

private slots:
    // Expected bounds are ISO text, which pins the fraction as well: the start prints with
    // milliseconds, the end with microseconds because it is the last microsecond of its day.
    void statsRanges_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        const int week = int(StatsPeriod::week), month = int(StatsPeriod::month), year = int(StatsPeriod::year);
        // 2025-03-12 is a Wednesday.
        QTest::newRow("week of a Wednesday") << QDate(2025, 3, 12) << week << 0 << "2025-03-10T00:00:00.000"
                                             << "2025-03-16T23:59:59.999999";
        // Monday and Sunday are the two edges of the week, and both must give the same range as
        // the Wednesday between them.
        QTest::newRow("week of a Monday") << QDate(2025, 3, 10) << week << 0 << "2025-03-10T00:00:00.000"
                                          << "2025-03-16T23:59:59.999999";
        QTest::newRow("week of a Sunday") << QDate(2025, 3, 16) << week << 0 << "2025-03-10T00:00:00.000"
                                          << "2025-03-16T23:59:59.999999";
        // 2025-01-02 is a Thursday in the week that starts on 2024-12-30, so one week back starts
        // on 2024-12-23.
        QTest::newRow("previous week across the year")
            << QDate(2025, 1, 2) << week << -1 << "2024-12-23T00:00:00.000" << "2024-12-29T23:59:59.999999";
        QTest::newRow("month") << QDate(2024, 2, 10) << month << 0 << "2024-02-01T00:00:00.000"
                               << "2024-02-29T23:59:59.999999";
        // Month 3 minus 3 is 0, which has to become December of the year before.
        QTest::newRow("month -3 rolls back a year") << QDate(2025, 3, 15) << month << -3 << "2024-12-01T00:00:00.000"
                                                    << "2024-12-31T23:59:59.999999";
        // Month 3 plus 10 is 13, which has to become January of the next year.
        QTest::newRow("month +10 rolls on a year") << QDate(2025, 3, 15) << month << 10 << "2026-01-01T00:00:00.000"
                                                   << "2026-01-31T23:59:59.999999";
        // Moving the day itself would land on 31 February, so the result must not depend on the
        // day of the month.
        QTest::newRow("month on the 31st, +1") << QDate(2025, 1, 31) << month << 1 << "2025-02-01T00:00:00.000"
                                               << "2025-02-28T23:59:59.999999";
        QTest::newRow("year") << QDate(2025, 6, 1) << year << 0 << "2025-01-01T00:00:00.000"
                              << "2025-12-31T23:59:59.999999";
        QTest::newRow("last year") << QDate(2025, 6, 1) << year << -1 << "2024-01-01T00:00:00.000"
                                   << "2024-12-31T23:59:59.999999";
    }

    void statsRanges() {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(int, offset);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The 14:30 has to drop out: the expected starts are midnights.
        const auto range = ChorePeriods::stats(QDateTime(today, QTime(14, 30)), StatsPeriod(period), offset);
        QCOMPARE(range.start.toIso8601(), start);
        QCOMPARE(range.end.toIso8601(), end);
        QVERIFY(!range.start.isUtc());
        // A completion on the first day at 06:00 and on the last at 22:00 both count.
        QVERIFY(range.start <= Timestamp::local(range.start.date().year(), range.start.date().month(),
                                                range.start.date().day(), 6));
        // The end is inclusive: 23:59:59.999 is still below an end of 23:59:59.999999.
        QVERIFY(Timestamp::local(range.end.date().year(), range.end.date().month(), range.end.date().day(), 23, 59, 59,
                                 999) <= range.end);
    }

    void dutyWeek_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDate>("monday");
        QTest::newRow("this week") << QDate(2025, 3, 12) << 0 << QDate(2025, 3, 10);
        // Sunday the 16th still belongs to the week of the 10th, so the next week begins just one
        // day later.
        QTest::newRow("next week from a Sunday") << QDate(2025, 3, 16) << 1 << QDate(2025, 3, 17);
        // 2025-01-01 lies in the week of 2024-12-30, and 14 days before that is 2024-12-16.
        QTest::newRow("two weeks back") << QDate(2025, 1, 1) << -2 << QDate(2024, 12, 16);
    }

    void dutyWeek() {
        QFETCH(QDate, today);
        QFETCH(int, offset);
        QFETCH(QDate, monday);
        const auto range = ChorePeriods::week(QDateTime(today, QTime(23, 0)), offset);
        QCOMPARE(range.start.date(), monday);
        // The end falls on the Sunday, six days on, not on the following Monday.
        QCOMPARE(range.end.date(), monday.addDays(6));
    }

    void ranking_data() {
        QTest::addColumn<QList<int>>("points");
        QTest::addColumn<QList<int>>("ranks");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("1, 1, 3") << QList<int>{50, 30, 50} << QList<int>{1, 1, 3} << QStringList{"m0", "m2", "m1"};
        // Two members with 50 share rank 1, the two with 30 take rank 3 because two stand before
        // them, and the last gets 5. Ties keep the order in which the members are shown.
        QTest::newRow("1, 1, 3, 3, 5") << QList<int>{10, 50, 30, 50, 30} << QList<int>{1, 1, 3, 3, 5}
                                       << QStringList{"m1", "m3", "m2", "m4", "m0"};
        // Members without points are still ranked, and they tie for first place.
        QTest::newRow("all zero") << QList<int>{0, 0} << QList<int>{1, 1} << QStringList{"m0", "m1"};
        // Nobody is shown here, yet the stats still hold the hidden earner, so the result must be
        // empty.
        QTest::newRow("none") << QList<int>{} << QList<int>{} << QStringList{};
    }

    void ranking() {
        QFETCH(QList<int>, points);
        QFETCH(QList<int>, ranks);
        QFETCH(QStringList, order);
        ChoreStats::Fields f;
        QStringList shown;
        for (qsizetype i = 0; i < points.size(); ++i) {
            // Ids follow the index in the points column, which is how the order column can name
            // members as m0, m1 and so on.
            const QString id = QStringLiteral("m%1").arg(i);
            f.pointsByUser.add(id, points[i]);
            f.countByUser.add(id, 1);
            shown.append(id);
        }
        // Someone not shown in chores earned the most: left out of the ranking.
        f.pointsByUser.add(QStringLiteral("hidden"), 999);
        const auto ranked = ChorePeriods::ranking(ChoreStats(f), shown);
        QList<int> gotRanks;
        QStringList gotOrder;
        for (const auto &r : ranked) {
            gotRanks.append(r.rank);
            gotOrder.append(r.userId);
        }
        QCOMPARE(gotRanks, ranks);
        QCOMPARE(gotOrder, order);
    }
};

QTEST_GUILESS_MAIN(ChorePeriodsTest)
#include "chore_periods_test.moc"
