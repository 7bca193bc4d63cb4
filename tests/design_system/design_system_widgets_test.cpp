#include "design_system/app_colors.h"
#include "design_system/app_text.h"
#include "design_system/app_text_button.h"
#include "design_system/app_theme.h"
#include "design_system/drawn_text.h"
#include "design_system/own_direction_text.h"
#include "design_system/material_icon.h"
#include "design_system/paragraph_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QtTest>

#include <limits>
#include <vector>

using namespace kivelo;

namespace {

// Renders the widget alone onto transparent pixels, so fills can be read back exactly.
QImage renderAlone(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int countPixels(const QImage& image, const std::function<bool(QRgb)>& match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    return count;
}

}  // namespace

class DesignSystemWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void iconGlyphsByName();
    void iconPixmapIsDrawnInItsColour();
    void appTextIsPlainWhiteSemibold();
    void paragraphLineHeight();
    void buttonWithActionIsFilledAndRuns();
    void buttonWithoutActionIsFadedAndIgnoresPresses();
    void buttonOfASlotFollowsTheThemeAndTheKeyboard();
    void textKeepsItsOwnDirection_data();
    void textKeepsItsOwnDirection();
};

void DesignSystemWidgetsTest::cleanup()
{
    AppTheme::instance().setColors(std::nullopt);
}

void DesignSystemWidgetsTest::iconGlyphsByName()
{
    QCOMPARE(MaterialIcon::glyph("event_available"), QString(QChar(0xe614)));
    QCOMPARE(MaterialIcon::glyph("error_outline"), QString(QChar(0xe001)));
    QCOMPARE(MaterialIcon::glyph("check_circle_outline"), QString(QChar(0xe92d)));
    QCOMPARE(MaterialIcon::glyph("note"), QString(QChar(0xe06f)));
    QVERIFY(MaterialIcon::glyph("no_such_icon").isEmpty());
    QVERIFY(MaterialIcon::glyph("").isEmpty());
    QVERIFY(QFontInfo(MaterialIcon::font(24)).family().contains("Material", Qt::CaseInsensitive));
}

void DesignSystemWidgetsTest::iconPixmapIsDrawnInItsColour()
{
    const QImage image = MaterialIcon::pixmap("error_outline", 48, QColor(0xFF, 0x45, 0x3A)).toImage();
    QCOMPARE(image.size(), QSize(48, 48));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // The outline ring is solid red somewhere; nothing is drawn in any other colour.
    const int red = countPixels(image, [](QRgb p) { return qAlpha(p) == 255 && (p & 0xFFFFFF) == 0xFF453A; });
    QVERIFY2(red > 100, qPrintable(QString::number(red)));

    const QImage unknown = MaterialIcon::pixmap("no_such_icon", 16, Qt::black).toImage();
    QCOMPARE(countPixels(unknown, [](QRgb p) { return qAlpha(p) != 0; }), 0);
}

void DesignSystemWidgetsTest::appTextIsPlainWhiteSemibold()
{
    AppText text("<b>Expense</b>");
    QCOMPARE(text.textFormat(), Qt::PlainText);
    QCOMPARE(text.text(), QStringLiteral("<b>Expense</b>"));
    QCOMPARE(text.font().pixelSize(), 14);
    QCOMPARE(text.font().weight(), QFont::DemiBold);
    QCOMPARE(text.palette().color(QPalette::WindowText), QColor(Qt::white));
}

void DesignSystemWidgetsTest::paragraphLineHeight()
{
    ParagraphText one("Nothing here yet", 14, QFont::Normal, 1.5, Qt::AlignHCenter);
    QCOMPARE(one.heightForWidth(400), 21);
    ParagraphText three("first\nsecond\nthird", 14, QFont::Normal, 1.5, Qt::AlignHCenter);
    QCOMPARE(three.heightForWidth(400), 63);
    // A narrow width wraps the words onto more lines.
    QVERIFY(one.heightForWidth(40) > 21);
}

void DesignSystemWidgetsTest::buttonWithActionIsFilledAndRuns()
{
    int presses = 0;
    const QColor orange = AppColors::fromPattern(ColorPattern::light).orange();
    QWidget container;
    auto* layout = new QHBoxLayout(&container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new AppTextButton(orange, [&] { ++presses; }, new AppText("Expense"), 44);
    layout->addWidget(button);
    container.resize(300, 60);
    layout->activate();

    QCOMPARE(button->height(), 44);
    QCOMPARE(button->width(), 300);
    QVERIFY(button->isEnabled());

    // Rendered before the pointer can rest on it, so without the hover veil.
    const QImage image = renderAlone(*button);
    // Inside the rounded corners the fill is the colour itself...
    QCOMPARE(QColor::fromRgba(image.pixel(20, 6)), orange);
    // ...and the corner itself stays clear.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);

    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(150, 22));
    QCOMPARE(presses, 1);
}

void DesignSystemWidgetsTest::buttonWithoutActionIsFadedAndIgnoresPresses()
{
    const QColor green = AppColors::fromPattern(ColorPattern::light).green();
    AppTextButton button(green, {}, new AppText("Income"), 40);
    button.resize(200, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(!button.isEnabled());

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(100, 20));
    QCOMPARE(clicked.count(), 0);

    const QColor fill = QColor::fromRgba(renderAlone(button).pixel(20, 6));
    QVERIFY2(qAbs(fill.alpha() - 97) <= 1, qPrintable(QString::number(fill.alpha())));  // 38 % of 255
    // Translucent pixels lose a little precision in the painter.
    QVERIFY(qAbs(fill.red() - green.red()) <= 2 && qAbs(fill.green() - green.green()) <= 2
            && qAbs(fill.blue() - green.blue()) <= 2);
}

// A button given a theme slot paints the slot's colour of the moment; Return and Space press it
// when it has the focus, and a button disabled for a while (a save running) ignores them.
void DesignSystemWidgetsTest::buttonOfASlotFollowsTheThemeAndTheKeyboard()
{
    int presses = 0;
    AppTextButton button(AppColorSlot::orange, [&] { ++presses; }, new AppText("Save"), 40);
    button.resize(100, 40);
    for (const ColorPattern pattern : {ColorPattern::light, ColorPattern::dark, ColorPattern::light}) {
        const AppColors colours = AppColors::fromPattern(pattern);
        AppTheme::instance().setColors(colours);
        QCOMPARE(button.color(), colours.orange());
        QCOMPARE(QColor::fromRgba(renderAlone(button).pixel(20, 6)), colours.orange());
    }

    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setFocus(Qt::TabFocusReason);
    QVERIFY(button.hasFocus());
    QTest::keyClick(&button, Qt::Key_Return);
    QTRY_COMPARE(presses, 1);
    QTest::keyClick(&button, Qt::Key_Space);
    QTRY_COMPARE(presses, 2);
    button.setEnabled(false);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::qWait(150);  // longer than the pressed look of a key press
    QCOMPARE(presses, 2);
}

void DesignSystemWidgetsTest::textKeepsItsOwnDirection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    // Trailing neutrals (the ellipsis, a closing bracket) are where the text's own direction puts them.
    QTest::newRow("latin, elided") << QStringLiteral("Swimming less\u2026") << int(Qt::AlignLeading);
    QTest::newRow("latin, elided, trailing side") << QStringLiteral("Swimming less\u2026") << int(Qt::AlignTrailing);
    QTest::newRow("arabic, elided") << QStringLiteral("\u0633\u0628\u0627\u062D\u0629\u2026") << int(Qt::AlignLeading);
}

// A line drawn in its own direction has the same glyphs whatever the painter's direction (a
// trailing ellipsis or bracket stays at the text's end), at the side of the box that the
// painter's direction names.
void DesignSystemWidgetsTest::textKeepsItsOwnDirection()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    struct Ink {
        QImage image;
        int left = -1;
        int right = -1;
    };
    const auto drawn = [&](Qt::LayoutDirection direction, bool own) {
        QImage image(240, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setLayoutDirection(direction);
            p.setPen(Qt::black);
            QFont font = p.font();
            font.setPixelSize(14);
            p.setFont(font);
            const int flags = alignment | Qt::AlignVCenter;
            if (own) OwnDirectionText::draw(p, QRectF(0, 0, 240, 24), flags, text);
            else DrawnText::draw(p, QRectF(0, 0, 240, 24), flags, text);
        }
        Ink ink;
        ink.left = image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
        if (ink.right >= 0) ink.image = image.copy(ink.left, 0, ink.right - ink.left + 1, image.height());
        return ink;
    };
    const bool rtlText = text.isRightToLeft();
    const Ink expected = drawn(rtlText ? Qt::RightToLeft : Qt::LeftToRight, false);
    QVERIFY(!expected.image.isNull());
    const Qt::LayoutDirection other = rtlText ? Qt::LeftToRight : Qt::RightToLeft;
    const Ink own = drawn(other, true);
    // The same glyphs in the same order (placed a fraction of a pixel apart at the other side,
    // so compared by their ink, not pixel by pixel); drawn plainly in the other direction, the
    // trailing neutral goes to the other end of the line.
    // Each line's ink by column, smoothed over three columns so that a fraction of a pixel does
    // not count, compared at the best of three shifts.
    const auto profile = [](const QImage &image) {
        std::vector<qint64> columns(size_t(image.width()) + 2, 0);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) columns[size_t(x) + 1] += 255 - qGray(image.pixel(x, y));
        std::vector<qint64> smooth(columns.size(), 0);
        for (size_t x = 1; x + 1 < columns.size(); ++x) smooth[x] = columns[x - 1] + columns[x] + columns[x + 1];
        return smooth;
    };
    const std::vector<qint64> wanted = profile(expected.image);
    const auto difference = [&](const QImage &a) {
        const std::vector<qint64> got = profile(a);
        qint64 best = std::numeric_limits<qint64>::max();
        for (int shift = -1; shift <= 1; ++shift) {
            qint64 sum = 0;
            const int n = int(std::max(got.size(), wanted.size())) + 1;
            for (int x = 0; x < n; ++x) {
                const int xs = x + shift;
                const qint64 g = xs >= 0 && xs < int(got.size()) ? got[size_t(xs)] : 0;
                const qint64 w = x < int(wanted.size()) ? wanted[size_t(x)] : 0;
                sum += std::abs(g - w);
            }
            best = std::min(best, sum);
        }
        return best;
    };
    const qint64 ownDifference = difference(own.image);
    const qint64 plainDifference = difference(drawn(other, false).image);
    QVERIFY2(ownDifference * 3 < plainDifference,
             qPrintable(QStringLiteral("own direction %1, painter's %2").arg(ownDifference).arg(plainDifference)));
    // Leading in a right-to-left painter is the right side, in a left-to-right one the left.
    const bool atRight = (alignment == int(Qt::AlignLeading)) == (other == Qt::RightToLeft);
    QVERIFY(atRight ? own.right > 200 : own.left < 40);
}

QTEST_MAIN(DesignSystemWidgetsTest)
#include "design_system_widgets_test.moc"
