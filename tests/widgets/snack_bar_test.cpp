// The message bar: a message is shown whole, wrapped onto more lines where one is not enough,
// and cut with an ellipsis only when it would take more than four lines.

#include "widgets/snack_bar.h"

#include <QPointer>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

// Each data row pairs a message and a window width with whether the text must survive uncut; the
// test shows the bar in a window of that width and checks the text it reports.
class SnackBarTest : public QObject {
    Q_OBJECT

private slots:
    void messagesShowWhole_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short") << u"Saved"_s << 1200 << true;
        QTest::newRow("a deletion of a long title")
            << u"Deleted \"Swimming lesson with the whole family at the city pool\" for this event and future events"_s
            << 1200 << true;
        QTest::newRow("narrow window") << u"Deleted \"Swimming lesson\" for this event and future events"_s << 420
                                       << true;
        QTest::newRow("arabic") << u"تم حذف \"درس السباحة مع العائلة كلها في المسبح\" لهذا الحدث والأحداث التالية"_s
                                << 1200 << true;
        // 400 repeats of five characters make 2000, the one row that expects a cut.
        QTest::newRow("beyond four lines") << QString(u"word "_s).repeated(400) << 1200 << false;
    }
    void messagesShowWhole() {
        QFETCH(QString, message);
        QFETCH(int, windowWidth);
        QFETCH(bool, whole);
        QWidget window;
        window.resize(windowWidth, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The QPointer becomes null if the bar is deleted, so the next check fails rather than
        // passing a dangling pointer on.
        QPointer<SnackBar> bar = SnackBar::show(&window, message, Qt::darkGreen);
        QVERIFY(bar);
        QVERIFY(window.rect().contains(bar->geometry()));
        QString shown = bar->shownText();
        if (whole) {
            // Wrapping may break a line at any space, so breaks become spaces and both sides are
            // simplified: "a\nb" equals "a b".
            QCOMPARE(shown.replace(u'\n', u' ').simplified(), message.simplified());
        } else {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            // Three breaks separate four lines, the most allowed.
            QVERIFY(shown.count(u'\n') <= 3);
            QVERIFY(bar->height() < 200);
        }
    }
};

QTEST_MAIN(SnackBarTest)
#include "snack_bar_test.moc"
