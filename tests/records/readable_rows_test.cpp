// A backend answer with rows this client cannot read: those rows are left out and each problem is
// named with its row, the readable rows still come back.
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "foundation/core/readable_rows.h"

namespace kivelo {

class ReadableRowsTest : public QObject {
    Q_OBJECT

private slots:
    void badRowsAreLeftOutAndNamed() {
        const QJsonArray rows = QJsonDocument::fromJson(R"([
            {"name": "rice", "points": 3},
            {"name": "NaN", "points": "NaN"},
            "not a row",
            {"name": "huge", "points": 4294967296},
            {"name": "tea", "points": 1}
        ])").array();
        auto read = [](const QJsonObject &row) {
            const JsonReader reader(row);
            return reader.string(QStringLiteral("name")) + QString::number(reader.integer(QStringLiteral("points")));
        };
        QStringList problems;
        QCOMPARE(readableRows(rows, read, &problems), (QList<QString>{"rice3", "tea1"}));
        QCOMPARE(problems.size(), 3);
        QVERIFY2(problems.at(0).startsWith("[1].points: "), qPrintable(problems.at(0)));
        QVERIFY2(problems.at(1).startsWith("[2]: expected object"), qPrintable(problems.at(1)));
        QVERIFY2(problems.at(2).startsWith("[3].points: "), qPrintable(problems.at(2)));
        // The strict reader still fails the whole answer, naming the first bad row.
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, JsonReader::rows(rows, read));
    }
};

} // namespace kivelo

QTEST_APPLESS_MAIN(kivelo::ReadableRowsTest)
#include "readable_rows_test.moc"
