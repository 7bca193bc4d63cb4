// Text in boxes as the client draws it, in the faces it installs: cut text ends in an ellipsis and
// fits its width at any width (a width the eliding could not reach once froze the window), and a
// line drawn into a box as high as the first face's line keeps all of its strokes, in a painted box
// and in a label of that height, in English, Japanese and Arabic.

#include "design_system/app_font.h"
#include "design_system/app_style.h"
#include "design_system/drawn_text.h"
#include "ui/components/fitted_text.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

void addTextRows() {
    QTest::addColumn<QString>("text");
    QTest::newRow("english") << u"Grilled salmon with rice and miso soup"_s;
    QTest::newRow("japanese") << u"鮭の塩焼きとご飯と味噌汁、ほうれん草のおひたし"_s;
    QTest::newRow("arabic") << u"التقويم المهام التسوق سمك السلمون المشوي مع الأرز"_s;
}

// The rows of `image` with any ink on them.
int inkedRows(const QImage &image) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

int inkedPixels(const QImage &image) {
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) pixels += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    }
    return pixels;
}

} // namespace

class FittedTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppFont::install();
        AppStyle::install();
    }

    void cutTextFitsEveryWidth_data() { addTextRows(); }
    void cutTextFitsEveryWidth() {
        QFETCH(QString, text);
        for (int pixels : {11, 12, 13}) {
            for (QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
                QFont font = QApplication::font();
                font.setPixelSize(pixels);
                font.setWeight(weight);
                const QFontMetricsF metrics(font);
                for (qreal width = 0.5; width < 120; width += 0.25) {
                    const FittedText one = FittedText::fit(text, font, QRectF(0, 0, width, 20));
                    QVERIFY2(metrics.horizontalAdvance(one.shown) <= width,
                             qPrintable(u"\"%1\" at %2 px"_s.arg(one.shown).arg(width)));
                    QVERIFY(one.isElided());
                    const FittedText two = FittedText::wrap(text, font, QRectF(0, 0, width, 0), 2);
                    QVERIFY(two.lineCount() <= 2);
                    for (const QString &line : two.shown.split(u'\n'))
                        QVERIFY2(metrics.horizontalAdvance(line) <= width,
                                 qPrintable(u"\"%1\" at %2 px"_s.arg(line).arg(width)));
                }
            }
        }
    }

    // Drawn into a box exactly as high as the first face's line, centred or from the top, the line
    // keeps every inked row it has when drawn with room to spare, and all of them inside the box.
    void lineKeepsItsStrokes_data() { addTextRows(); }
    void lineKeepsItsStrokes() {
        QFETCH(QString, text);
        QFont font = QApplication::font();
        font.setPixelSize(14);
        const QFontMetricsF metrics(font);
        const QString word = text.section(u' ', 0, 1);
        const int width = int(metrics.horizontalAdvance(word)) + 8;
        const int height = int(std::ceil(metrics.height()));
        const auto canvas = [&](QPainter &painter, QImage &image) {
            image.fill(Qt::white);
            painter.begin(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
        };
        QImage free(width, height * 4, QImage::Format_RGB32);
        QPainter painter;
        canvas(painter, free);
        painter.drawText(QPointF(4, height * 2), word);
        painter.end();
        for (int flags : {int(Qt::AlignVCenter | Qt::AlignLeft), int(Qt::AlignTop | Qt::AlignLeft)}) {
            QImage drawn(width, height * 4, QImage::Format_RGB32);
            canvas(painter, drawn);
            const QRectF box(4, height * 1.5, width - 8, height);
            DrawnText::draw(painter, box, flags, word);
            painter.end();
            QVERIFY2(inkedRows(drawn) >= inkedRows(free) - 1,
                     qPrintable(u"%1 of %2 rows"_s.arg(inkedRows(drawn)).arg(inkedRows(free))));
            const QImage outside = drawn.copy(0, 0, width, int(box.top()) - 1);
            const int belowTop = int(box.bottom()) + 2;
            const QImage below = drawn.copy(0, belowTop, width, drawn.height() - belowTop);
            QCOMPARE(inkedRows(outside) + inkedRows(below), 0);
        }
        QVERIFY(DrawnText::lineHeight(font, word) >= metrics.height());
    }

    // A label of fixed height, as rows and chips make them: the style draws its text whole.
    void labelOfLineHeightKeepsItsStrokes_data() { addTextRows(); }
    void labelOfLineHeightKeepsItsStrokes() {
        QFETCH(QString, text);
        const QString word = text.section(u' ', 0, 1);
        QWidget window;
        window.setStyleSheet(u"QWidget { background: white; } QLabel { color: black; }"_s);
        window.resize(400, 120);
        auto *fixed = new QLabel(word, &window);
        auto *free = new QLabel(word, &window);
        for (QLabel *label : {fixed, free}) {
            QFont font = label->font();
            font.setPixelSize(14);
            label->setFont(font);
        }
        fixed->setGeometry(10, 10, 300, int(std::ceil(QFontMetricsF(fixed->font()).height())));
        free->setGeometry(10, 50, 300, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage whole = free->grab().toImage();
        const QImage cut = fixed->grab().toImage();
        QCOMPARE(inkedRows(cut), inkedRows(whole));
        QCOMPARE(inkedPixels(cut), inkedPixels(whole));
    }

    // Lines end between words only when asked: a word is never split across two lines (it reads as
    // two other words), a word wider than the box ends its line with an ellipsis, and Japanese,
    // written without blanks, still breaks between its characters.
    void wordsAreNotSplit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf");
        QTest::addColumn<QStringList>("starts");  // what each shown line begins with
        QTest::addColumn<bool>("elided");
        QTest::newRow("two words, the first as wide as the box")
            << u"Chicken rice"_s << u"Chicken"_s << QStringList{u"Chicken"_s, u"rice"_s} << false;
        QTest::newRow("a word wider than the box") << u"Chickenteriyaki bowl"_s << u"Chicken"_s
                                                   << QStringList{u"Chick"_s, u"bowl"_s} << true;
        QTest::newRow("three words on two lines") << u"Chicken teriyaki bowl"_s << u"Chicken"_s
                                                  << QStringList{u"Chicken"_s, u"teri"_s} << true;
        QTest::newRow("japanese between characters")
            << u"鶏の照り焼き丼"_s << u"鶏の照り"_s << QStringList{u"鶏の照り"_s, u"焼き丼"_s} << false;
    }
    void wordsAreNotSplit() {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(QStringList, starts);
        QFETCH(bool, elided);
        QFont font = QGuiApplication::font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        const qreal width = std::ceil(QFontMetricsF(font).horizontalAdvance(widthOf)) + 1;
        const FittedText fitted =
            FittedText::wrap(text, font, QRectF(0, 0, width, 0), 2, FittedText::Breaks::betweenWordsOnly);
        const QStringList lines = fitted.shown.split(u'\n');
        QCOMPARE(lines.size(), starts.size());
        const QStringList words = text.split(u' ');
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].startsWith(starts[i]), qPrintable(fitted.shown));
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(lines[i]) <= width, qPrintable(lines[i]));
            // Every line begins a word of the text: none starts inside one.
            if (words.size() > 1) {
                QString begun = lines[i];
                begun.remove(u'…');
                QVERIFY2(std::any_of(words.begin(), words.end(),
                                     [&](const QString &word) { return word.startsWith(begun.section(u' ', 0, 0)); }),
                         qPrintable(fitted.shown));
            }
        }
        QCOMPARE(fitted.isElided(), elided);
        // Left to break anywhere, the same word is split instead.
        if (text == u"Chickenteriyaki bowl"_s) {
            const FittedText anywhere = FittedText::wrap(text, font, QRectF(0, 0, width, 0), 2);
            QVERIFY(!anywhere.shown.section(u'\n', 0, 0).endsWith(u'…'));
        }
    }

    void cleanupTestCase() {}
};

QTEST_MAIN(FittedTextTest)
#include "fitted_text_test.moc"
