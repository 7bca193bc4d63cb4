// What the client computes itself when the backend has no chore functions: point sums (penalties
// included), the statistics from single credits, the task lists from one read, and the link changes
// of a schedule. All on rows, no backend.

#include "data/chore_data_source.h"
#include "data/chore_table_calls.h"
#include "foundation/core/record_format_exception.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::chore_tables;

namespace {

QJsonArray array(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).array(); }

} // namespace

class ChoreTableCallsTest : public QObject {
    Q_OBJECT

private slots:
    // Earned sums every credit, penalties subtract; reserved and completed redemptions count,
    // cancelled ones nowhere; the available points may go below zero.
    void pointSumsFromTheRows() {
        const QJsonArray logs = array(R"([{"completed_by":"a","points":10},{"completed_by":"b","points":4},
                                          {"completed_by":"a","points":-3},{"completed_by":"a","points":5}])");
        const QJsonArray redemptions = array(R"([{"user_id":"a","points":7,"status":"reserved"},
                                                 {"user_id":"a","points":20,"status":"completed"},
                                                 {"user_id":"a","points":50,"status":"cancelled"},
                                                 {"user_id":"c","points":2,"status":"reserved"}])");
        const auto sums = pointSumsFromRows(logs, redemptions);
        QCOMPARE(sums.value(QStringLiteral("a")), (PointSums{12, 7, 20}));
        QCOMPARE(sums.value(QStringLiteral("a")).available(), -15);
        QCOMPARE(sums.value(QStringLiteral("b")), (PointSums{4, 0, 0}));
        QCOMPARE(sums.value(QStringLiteral("c")), (PointSums{0, 2, 0}));

        // The answer the balance function gives: every member asked for, in that order, zero when
        // there are no rows.
        const QJsonArray rows = balanceRows({QStringLiteral("c"), QStringLiteral("z"), QStringLiteral("a")}, sums);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("user_id")).toString(), QStringLiteral("z"));
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("total_earned")).toInt(), 0);
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("total_earned")).toInt(), 12);
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("used_points")).toInt(), 20);

        // A credit without points is a broken row, not zero: it names its place.
        try {
            pointSumsFromRows(array(R"([{"completed_by":"a","points":1},{"completed_by":"a","points":null}])"), {});
            QFAIL("a null amount was summed");
        } catch (const RecordFormatException &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("logs[1]")), e.what());
        }
    }

    // Single credits summed as the statistics function sums them: penalties subtract from the
    // member's and the category's points but still count as a completion; keys keep the order
    // of first appearance; no category counts under "その他".
    void statisticsFromSingleCredits() {
        const QJsonArray rows = array(R"([{"completed_by":"b","category_name":"料理","points":5},
                                          {"completed_by":"a","category_name":null,"points":10},
                                          {"completed_by":"b","category_name":"料理","points":-8},
                                          {"completed_by":"a","category_name":"料理","points":2}])");
        const ChoreStats stats = ChoreDataSource::statsFromRows(rows);
        QCOMPARE(stats.totalPoints(), 9);
        QCOMPARE(stats.totalCompleted(), 4);
        QCOMPARE(stats.pointsByUser().value(QStringLiteral("b")), -3);
        QCOMPARE(stats.countByUser().value(QStringLiteral("b")), 2);
        QCOMPARE(stats.pointsByCategory().value(QStringLiteral("その他")), 10);
        QCOMPARE(stats.pointsByCategory().value(QStringLiteral("料理")), -1);
        QCOMPARE(stats.pointsByUser().keys(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(stats.pointsByCategory().keys(), (QStringList{QStringLiteral("料理"), QStringLiteral("その他")}));
    }

    // A busy period's sums pass 2^31 (the statistics function answers them as 64-bit numbers):
    // they are read and added whole, not wrapped around or refused.
    void statisticsPastThirtyOneBits() {
        const QJsonArray rows = array(R"([{"completed_by":"a","category_name":"x","points":2170000000,"completions":21500},
                                          {"completed_by":"a","category_name":"y","points":50,"completions":1},
                                          {"completed_by":"b","category_name":"x","points":2147483647,"completions":1}])");
        const ChoreStats stats = ChoreDataSource::statsFromRows(rows);
        QCOMPARE(stats.pointsByUser().value(QStringLiteral("a")), Q_INT64_C(2170000050));
        QCOMPARE(stats.pointsByCategory().value(QStringLiteral("x")), Q_INT64_C(4317483647));
        QCOMPARE(stats.totalPoints(), Q_INT64_C(4317483697));
        QCOMPARE(stats.totalCompleted(), Q_INT64_C(21502));
    }

    void scheduleLinkChanges_data() {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QStringList>("add");
        QTest::addColumn<QStringList>("remove");
        QTest::newRow("unchanged") << QStringList{"a", "b"} << QStringList{"b", "a"} << QStringList{} << QStringList{};
        QTest::newRow("swap one") << QStringList{"a", "b"} << QStringList{"a", "c"} << QStringList{"c"} << QStringList{"b"};
        QTest::newRow("to nobody (all)") << QStringList{"a", "b"} << QStringList{} << QStringList{}
                                         << QStringList{"a", "b"};
        QTest::newRow("from nobody") << QStringList{} << QStringList{"c", "a"} << QStringList{"c", "a"} << QStringList{};
        QTest::newRow("repeated id written once") << QStringList{} << QStringList{"a", "a"} << QStringList{"a"}
                                                  << QStringList{};
    }

    void scheduleLinkChanges() {
        QFETCH(QStringList, current);
        QFETCH(QStringList, wanted);
        QFETCH(QStringList, add);
        QFETCH(QStringList, remove);
        QCOMPARE(linkChanges(current, wanted), (LinkChanges{add, remove}));
    }
};

QTEST_APPLESS_MAIN(ChoreTableCallsTest)
#include "chore_table_calls_test.moc"
