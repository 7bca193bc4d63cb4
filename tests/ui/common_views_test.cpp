/*
 * Checks the error, empty and loading views in three ways: by the properties of their child
 * widgets, by their geometry, and by counting pixels of a colour in a rendered image. Expected
 * colours come straight from the palette and not from the active theme, so a view that ignores the
 * theme fails. A view has to be shown at a fixed size before its geometry is read or it is
 * rendered. The theme is one shared object, so cleanup() takes it away again after every test row.
 * Saving the images to disk is a separate test that runs on request.
 */
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon_view.h"
#include "design_system/paragraph_text.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QPainter>
#include <QtTest>

using namespace kivelo;

namespace {

// The expected side of each colour comparison; it builds a palette without touching the active
// theme.
AppColors paletteFor(bool dark)
{
    return AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light);
}

// The view as a screen shows it: on the theme's background.
QImage renderOnBackground(QWidget& view, const QColor& background)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(background);
    // DrawChildren alone leaves out the widget's own window background, which would otherwise
    // paint over the colour filled in above.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares each channel separately and ignores alpha. With the default tolerance, 103 matches 100
// but 104 does not.
bool near(QRgb pixel, const QColor& color, int tolerance = 3)
{
    return qAbs(qRed(pixel) - color.red()) <= tolerance && qAbs(qGreen(pixel) - color.green()) <= tolerance
           && qAbs(qBlue(pixel) - color.blue()) <= tolerance;
}

// The area must lie within the image. QRect's right and bottom are the last pixels inside it,
// hence the <= in both loops.
int countNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 3)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixel(x, y), color, tolerance) ? 1 : 0;
    return count;
}

// The colour a translucent slot shows on the background.
QColor over(const QColor& top, const QColor& background)
{
    // Ordinary alpha blending on an opaque background: black at 0.6 on white gives 0 * 0.6 + 1 *
    // 0.4 = 0.4 for each channel, about 102 of 255.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + background.redF() * (1 - a), top.greenF() * a + background.greenF() * (1 - a),
                            top.blueF() * a + background.blueF() * (1 - a));
}

void showAt(QWidget& view, const QSize& size)
{
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

}  // namespace

class CommonViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void errorView_data();
    void errorView();
    void emptyView_data();
    void emptyView();
    void emptyViewWithoutActionHasNoButton();
    void loadingView_data();
    void loadingView();
    void viewsFollowAThemeChange();
    void screenshots();
};

void CommonViewsTest::cleanup()
{
    // Back to no theme at all. The "no theme" row and viewsFollowAThemeChange() both count on
    // starting that way.
    AppTheme::instance().setColors(std::nullopt);
}

void CommonViewsTest::errorView_data()
{
    QTest::addColumn<bool>("setTheme");
    QTest::addColumn<bool>("dark");
    // Sets no theme but still compares with the light palette, which is the fallback the view must
    // use.
    QTest::newRow("no theme uses light values") << false << false;
    QTest::newRow("light") << true << false;
    QTest::newRow("dark") << true << true;
}

void CommonViewsTest::errorView()
{
    QFETCH(bool, setTheme);
    QFETCH(bool, dark);
    if (setTheme)
        AppTheme::instance().setColors(paletteFor(dark));
    const AppColors colors = paletteFor(dark);

    // Contains tags on purpose: if the text were taken as markup, they would vanish from the
    // display.
    const QString message = QStringLiteral("Exception: <b>load failed</b>");
    ErrorView view(message);
    showAt(view, {400, 300});

    auto* icon = view.findChild<MaterialIconView*>("errorViewIcon");
    auto* text = view.findChild<ParagraphText*>("errorViewMessage");
    QVERIFY(icon && text);
    QCOMPARE(icon->name(), QStringLiteral("error_outline"));
    QCOMPARE(icon->size(), QSize(48, 48));
    QCOMPARE(icon->color(), colors.red());
    QCOMPARE(text->color(), colors.secondaryLabel());
    QCOMPARE(text->text(), message);  // shown as written, never as markup
    QCOMPARE(text->font().pixelSize(), 14);
    QCOMPARE(text->font().weight(), QFont::Normal);
    QCOMPARE(text->lineHeight(), 1.5);

    // Inset by 24, icon centred above the message with a 16 px gap, the column centred vertically.
    QCOMPARE(text->geometry().left(), 24);
    // The width less the inset of 24 on both sides: 400 - 48 = 352.
    QCOMPARE(text->width(), 400 - 48);
    QCOMPARE(icon->geometry().center().x(), text->geometry().center().x());
    // QRect::bottom() is the last row inside, so the gap needs the extra -1: an icon from 100 to
    // 147 and a text starting at 164 leave 164 - 147 - 1 = 16 rows.
    QCOMPARE(text->geometry().top() - icon->geometry().bottom() - 1, 16);
    const int above = icon->geometry().top();
    const int below = view.height() - text->geometry().bottom() - 1;
    // An odd number of spare rows cannot be halved, so a difference of one is accepted, such as 85
    // above and 86 below.
    QVERIFY2(qAbs(above - below) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(above).arg(below)));

    const QImage image = renderOnBackground(view, colors.background());
    QVERIFY(countNear(image, icon->geometry(), colors.red()) > 100);
    // The label colour is translucent, so the image holds its blend with the background. The wider
    // tolerance of 12 also takes in glyph pixels that are not fully covered.
    QVERIFY(countNear(image, text->geometry(), over(colors.secondaryLabel(), colors.background()), 12) > 20);
}

void CommonViewsTest::emptyView_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void CommonViewsTest::emptyView()
{
    QFETCH(bool, dark);
    AppTheme::instance().setColors(paletteFor(dark));
    const AppColors colors = paletteFor(dark);

    int added = 0;
    EmptyView view("No events", "event_available", "Add event", [&] { ++added; });
    showAt(view, {400, 320});

    auto* icon = view.findChild<MaterialIconView*>("emptyViewIcon");
    auto* text = view.findChild<ParagraphText*>("emptyViewMessage");
    auto* button = view.findChild<QAbstractButton*>("emptyViewButton");
    QVERIFY(icon && text && button);
    QCOMPARE(view.button(), button);
    QCOMPARE(icon->name(), QStringLiteral("event_available"));
    QCOMPARE(icon->size(), QSize(48, 48));
    QCOMPARE(icon->color(), colors.secondaryLabel());
    QCOMPARE(text->color(), colors.secondaryLabel());
    QCOMPARE(text->text(), QStringLiteral("No events"));
    QCOMPARE(button->text(), QStringLiteral("Add event"));

    QCOMPARE(text->geometry().top() - icon->geometry().bottom() - 1, 16);
    QCOMPARE(button->geometry().top() - text->geometry().bottom() - 1, 24);
    QCOMPARE(button->geometry().center().x(), text->geometry().center().x());
    const int above = icon->geometry().top();
    // Here the column ends with the button, so the space below is measured from it and not from
    // the message.
    const int below = view.height() - button->geometry().bottom() - 1;
    QVERIFY2(qAbs(above - below) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(above).arg(below)));

    // A filled button in the brand colour with a white label.
    const QImage image = renderOnBackground(view, colors.background());
    const QRect body = button->geometry().adjusted(0, 0, 0, -2);
    // More than half of the area must have the brand colour, so a mere outline would fail while
    // the label still has room.
    QVERIFY(countNear(image, body, colors.primary()) > body.width() * body.height() / 2);
    // Small letters consist largely of smoothed edges, so near-white pixels count too.
    QVERIFY(countNear(image, body, Qt::white, 40) > 10);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(added, 1);
}

// The label is given but the action is empty; it is the missing action that leaves the button out,
// and button() then returns null.
void CommonViewsTest::emptyViewWithoutActionHasNoButton()
{
    EmptyView view("No notes", "note", "Add note", {});
    showAt(view, {300, 200});
    QVERIFY(!view.findChild<QAbstractButton*>());
    QCOMPARE(view.button(), nullptr);
}

void CommonViewsTest::loadingView_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void CommonViewsTest::loadingView()
{
    QFETCH(bool, dark);
    AppTheme::instance().setColors(paletteFor(dark));
    const AppColors colors = paletteFor(dark);

    LoadingView view;
    showAt(view, {300, 200});
    const QRect indicator = view.indicatorRect();
    QCOMPARE(indicator.size(), QSize(36, 36));
    // Both centres round the same way because both sizes are even: for a width of 300 the
    // indicator spans 132 to 167, and both centres come out at 149.
    QCOMPARE(indicator.center(), view.rect().center());

    const QImage image = renderOnBackground(view, colors.background());
    // A low limit, as the indicator need not fill its square of 36 by 36 pixels.
    QVERIFY(countNear(image, indicator, colors.primary()) > 30);
    // Nothing is drawn outside the indicator.
    QCOMPARE(countNear(image, view.rect(), colors.primary()), countNear(image, indicator, colors.primary()));
}

void CommonViewsTest::viewsFollowAThemeChange()
{
    ErrorView error("Exception: offline");
    EmptyView empty("No todos", "check_circle_outline", "Add", [] {});
    auto* errorText = error.findChild<ParagraphText*>("errorViewMessage");
    auto* emptyIcon = empty.findChild<MaterialIconView*>("emptyViewIcon");
    // No theme is set yet, so the views start with the light values; this makes the switch to dark
    // below a real change.
    QCOMPARE(errorText->color(), paletteFor(false).secondaryLabel());

    AppTheme::instance().setColors(paletteFor(true));
    // Compared without waiting: existing views must take the new colours during setColors(),
    // before the event loop runs again.
    QCOMPARE(errorText->color(), paletteFor(true).secondaryLabel());
    QCOMPARE(emptyIcon->color(), paletteFor(true).secondaryLabel());
}

void CommonViewsTest::screenshots()
{
    const QString dirPath = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    // Without a target directory the test is reported as skipped, so a normal run writes no files.
    if (dirPath.isEmpty())
        QSKIP("KIVELO_SCREENSHOT_DIR is not set");
    QDir dir(dirPath);
    // Creates the directory with any missing parents, and also succeeds if it already exists.
    QVERIFY(dir.mkpath(QStringLiteral(".")));

    for (bool dark : {false, true}) {
        const AppColors colors = paletteFor(dark);
        // Set before the views are built, so they start with this theme's colours.
        AppTheme::instance().setColors(colors);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        ErrorView error("Exception: Failed to load todos. Please check your connection and try again.");
        EmptyView empty("No notes yet", "note", "Add note", [] {});
        LoadingView loading;
        const QList<QPair<QString, QWidget*>> views{{"error_view", &error}, {"empty_view", &empty},
                                                    {"loading_view", &loading}};
        for (const auto& [name, view] : views) {
            showAt(*view, {360, 280});
            const QImage image = renderOnBackground(*view, colors.background());
            const QString file = dir.filePath(QStringLiteral("%1_%2.png").arg(name, theme));
            QVERIFY(image.save(file));
            // Read back from disk, so the checks cover the written file and not just the image in
            // memory.
            const QImage saved(file);
            QCOMPARE(saved.size(), QSize(360, 280));
            // A pixel near the corner, clear of the centred content, must match the background
            // exactly: the tolerance is 0.
            QVERIFY(near(saved.pixel(2, 2), colors.background(), 0));
        }
    }
}

QTEST_MAIN(CommonViewsTest)
#include "common_views_test.moc"
