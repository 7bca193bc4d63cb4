// Dates formatted by skeleton in the member's language: the same text whichever language or
// skeleton was asked for before, and on any thread.
#include "foundation/core/timestamp.h"
#include "ui/components/ui_kit.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace kivelo;

class DateFormatTest : public QObject {
    Q_OBJECT

private slots:
    void formatsBySkeletonAndLanguage_data();
    void formatsBySkeletonAndLanguage();
    void formatsOnAnotherThread();
};

void DateFormatTest::formatsBySkeletonAndLanguage_data() {
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("skeletons");
    QTest::addColumn<QStringList>("expected");
    const QStringList en = {QStringLiteral("09:05"), QStringLiteral("Dec 16, 2026")};
    const QStringList ja = {QStringLiteral("9:05"), QStringLiteral("2026年12月16日")};
    const QStringList de = {QStringLiteral("09:05"), QStringLiteral("16. Dez. 2026")};
    const QStringList skeletons = {QStringLiteral("Hm"), QStringLiteral("yMMMd")};
    // Each row asks in turns, so a format kept from an earlier call must never answer for another
    // language or skeleton.
    QTest::newRow("English, Japanese, English") << QStringList{QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("en")}
                                                << skeletons << (en + ja + en);
    QTest::newRow("German after Japanese") << QStringList{QStringLiteral("ja"), QStringLiteral("de")} << skeletons
                                           << (ja + de);
}

void DateFormatTest::formatsBySkeletonAndLanguage() {
    QFETCH(QStringList, tags);
    QFETCH(QStringList, skeletons);
    QFETCH(QStringList, expected);
    const Timestamp at = Timestamp::local(2026, 12, 16, 9, 5);
    int i = 0;
    for (const QString &tag : tags) {
        for (const QString &skeleton : skeletons) {
            QCOMPARE(UiKit::formatDate(at, skeleton, tag), expected.at(i));
            ++i;
        }
    }
}

void DateFormatTest::formatsOnAnotherThread() {
    const Timestamp at = Timestamp::local(2026, 12, 16, 9, 5);
    const QString here = UiKit::formatDate(at, QStringLiteral("yMMMd"), QStringLiteral("ja"));
    const QString there =
        QtConcurrent::run([at] { return UiKit::formatDate(at, QStringLiteral("yMMMd"), QStringLiteral("ja")); })
            .result();
    QCOMPARE(there, here);
    QCOMPARE(here, QStringLiteral("2026年12月16日"));
}

QTEST_GUILESS_MAIN(DateFormatTest)
#include "date_format_test.moc"
