// Bounded user text: cut without breaking characters, elided to the lines that fit, and fast
// whatever the size of the text.
#include "widgets/bounded_text.h"
#include "widgets/fitted_label.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

using namespace kivelo;

class BoundedTextTest : public QObject {
    Q_OBJECT

private slots:
    void clip_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("max");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << QStringLiteral("Buy milk") << qsizetype(10) << QStringLiteral("Buy milk");
        QTest::newRow("exact") << QStringLiteral("0123456789") << qsizetype(10) << QStringLiteral("0123456789");
        QTest::newRow("cut") << QStringLiteral("0123456789ab") << qsizetype(10) << QStringLiteral("0123456789…");
        // U+1F600 is two UTF-16 units: a cut through it drops the whole character.
        QTest::newRow("surrogate pair") << (QStringLiteral("012345678") + QString::fromUcs4(U"\U0001F600x"))
                                        << qsizetype(10) << QStringLiteral("012345678…");
    }
    void clip() {
        QFETCH(QString, text);
        QFETCH(qsizetype, max);
        QFETCH(QString, expected);
        QCOMPARE(BoundedText::clip(text, max), expected);
    }

    void lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("expectedLines");
        QTest::addColumn<bool>("elided");
        QTest::newRow("fits one line") << QStringLiteral("Water plants") << 2 << 1 << false;
        QTest::newRow("two lines") << QStringLiteral("word ").repeated(6).trimmed() << 2 << 2 << false;
        QTest::newRow("longer than two lines") << QStringLiteral("word ").repeated(60) << 2 << 2 << true;
        QTest::newRow("one word wider than a line") << QStringLiteral("x").repeated(500) << 2 << 2 << true;
        QTest::newRow("line breaks count as spaces") << QStringLiteral("a\nb\nc") << 1 << 1 << false;
        QTest::newRow("empty") << QString() << 2 << 0 << false;
    }
    void lines() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, expectedLines);
        QFETCH(bool, elided);
        QFont font;
        font.setPixelSize(15);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(QStringLiteral("word word word")) + 5; // three words a line
        const QStringList shown = BoundedText::lines(text, font, width, maxLines);
        QCOMPARE(shown.size(), expectedLines);
        for (const QString &line : shown) {
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
            QVERIFY(!line.contains(QLatin1Char('\n')));
        }
        QCOMPARE(!shown.isEmpty() && shown.last().endsWith(QChar(0x2026)), elided);
    }

    void hugeTextCostsNoMoreThanALine() {
        // A title of 4 MiB written by another member: bounded before it is measured.
        const QString huge = QStringLiteral("no spaces here ").repeated(4 * 1024 * 1024 / 30);
        QFont font;
        font.setPixelSize(15);
        // Only its beginning is laid out: the lines are those of the text cut to what is ever shown.
        const QStringList shown = BoundedText::lines(huge, font, 400, 2);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown, BoundedText::lines(BoundedText::clip(huge), font, 400, 2));
    }

    void aFittedLabelFollowsItsWidth() {
        QLabel label;
        const QString title = QStringLiteral("<b>a title</b> that runs on and on ").repeated(20);
        fitToWidth(&label, title, 2);
        label.show(); // a hidden widget gets its resize only when shown
        label.resize(300, 60);
        QCOMPARE(label.text(), BoundedText::lines(title, label.font(), 300, 2).join(u'\n'));
        QCOMPARE(label.textFormat(), Qt::PlainText); // markup from another member stays text
        label.resize(120, 60);
        QCOMPARE(label.text(), BoundedText::lines(title, label.font(), 120, 2).join(u'\n'));
        // Fitted again with another text: only the new text follows the width.
        fitToWidth(&label, QStringLiteral("short"), 1);
        label.resize(200, 60);
        QCOMPARE(label.text(), QStringLiteral("short"));
    }
};

QTEST_MAIN(BoundedTextTest)
#include "bounded_text_test.moc"
