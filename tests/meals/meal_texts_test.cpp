// The meal screens' date texts: a day's title in each language's own order and words (the
// weekday, month and day pattern), and the day choice label that stays Japanese everywhere,
// across a month end.

#include "ui/widget/meal/meal_texts.h"

#include <QtTest>

using namespace kivelo;

// Compares the strings built by MealTexts with fixed expected ones and shares no state between
// tests. The title test runs once per language row, each naming a locale and the exact text for
// one and the same date. The label test has no rows: it builds a run of consecutive days in a loop
// and compares the whole list at once.
class MealTextsTest : public QObject {
    Q_OBJECT

private slots:
    void dayTitleFollowsTheLanguage_data() {
        // The enum travels through the table as an int and is cast back to AppLocale in the test,
        // so both casts have to stay in step.
        QTest::addColumn<int>("locale");
        QTest::addColumn<QString>("expected");
        // Monday 6 January 2025.
        QTest::newRow("en") << int(AppLocale::en) << QStringLiteral("Mon, Jan 6");
        QTest::newRow("ja") << int(AppLocale::ja) << QStringLiteral("1月6日(月)");
        QTest::newRow("de") << int(AppLocale::de) << QStringLiteral("Mo., 6. Jan.");
        QTest::newRow("fr") << int(AppLocale::fr) << QStringLiteral("lun. 6 janv.");
        QTest::newRow("es") << int(AppLocale::es) << QStringLiteral("lun, 6 ene");
        QTest::newRow("it") << int(AppLocale::it) << QStringLiteral("lun 6 gen");
        QTest::newRow("pt") << int(AppLocale::pt) << QStringLiteral("seg., 6 de jan.");
        QTest::newRow("ru") << int(AppLocale::ru) << QStringLiteral("пн, 6 янв.");
        QTest::newRow("tr") << int(AppLocale::tr) << QStringLiteral("6 Ocak Pzt");
        QTest::newRow("ko") << int(AppLocale::ko) << QStringLiteral("1월 6일 (월)");
        QTest::newRow("zh-CN") << int(AppLocale::zhCn) << QStringLiteral("1月6日周一");
        QTest::newRow("zh-TW") << int(AppLocale::zhTw) << QStringLiteral("1月6日 週一");
        QTest::newRow("id") << int(AppLocale::id) << QStringLiteral("Sen, 6 Jan");
        QTest::newRow("hi") << int(AppLocale::hi) << QStringLiteral("सोम, 6 जन॰");
        // Arabic expects its own digit for the 6 and its own comma, so the day number has to go
        // through the locale too.
        QTest::newRow("ar") << int(AppLocale::ar) << QStringLiteral("الاثنين، ٦ يناير");
    }
    void dayTitleFollowsTheLanguage() {
        QFETCH(int, locale);
        QFETCH(QString, expected);
        QCOMPARE(MealTexts::dayTitle(QDate(2025, 1, 6), static_cast<AppLocale>(locale)), expected);
    }

    void planChipsRunIntoTheNextMonth() {
        QStringList labels;
        // The count starts at 1, so 30 January itself gets no label: adding 1 gives 31 January and
        // adding 6 gives 5 February.
        for (int i = 1; i < 7; ++i) labels.append(MealTexts::planChipText(QDate(2025, 1, 30).addDays(i)));
        QCOMPARE(labels, (QStringList{"1/31(金)", "2/1(土)", "2/2(日)", "2/3(月)", "2/4(火)", "2/5(水)"}));
    }
};

QTEST_MAIN(MealTextsTest)
#include "meal_texts_test.moc"
