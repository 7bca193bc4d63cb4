// Where a new row of an ordered list goes, from the answer of the read of the last one: after it,
// first in an empty list, beside it when it already holds the largest place, and never from an
// answer that is not a row with a number.

#include "data/table_access.h"
#include "foundation/core/record_format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

using namespace kivelo;

class TableAccessPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void placeAfterTheLastRow_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("place");
        QTest::newRow("empty list") << QByteArray("[]") << 0;
        QTest::newRow("after the last") << QByteArray(R"([{"sort_order": 7}])") << 8;
        QTest::newRow("fraction dropped") << QByteArray(R"([{"sort_order": 3.9}])") << 4;
        QTest::newRow("negative") << QByteArray(R"([{"sort_order": -1}])") << 0;
        QTest::newRow("largest place shared")
            << QByteArray(R"([{"sort_order": 2147483647}])") << std::numeric_limits<int>::max();
    }
    void placeAfterTheLastRow() {
        QFETCH(QByteArray, answer);
        QFETCH(int, place);
        QCOMPARE(TableAccess::placeAfter(QJsonDocument::fromJson(answer).array()), place);
    }

    void anAnswerWithoutAPlaceFails_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("key");
        QTest::newRow("not a row") << QByteArray("[5]") << QStringLiteral("[0]");
        QTest::newRow("no place") << QByteArray("[{}]") << QStringLiteral("sort_order");
        QTest::newRow("text") << QByteArray(R"([{"sort_order": "3"}])") << QStringLiteral("sort_order");
        QTest::newRow("beyond int") << QByteArray(R"([{"sort_order": 1e12}])") << QStringLiteral("sort_order");
    }
    void anAnswerWithoutAPlaceFails() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, key);
        try {
            TableAccess::placeAfter(QJsonDocument::fromJson(answer).array());
            QFAIL("no failure");
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.key(), key);
        }
    }
};

QTEST_GUILESS_MAIN(TableAccessPlaceTest)
#include "table_access_place_test.moc"
