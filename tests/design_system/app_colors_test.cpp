/*
 * Checks the colour palettes, their blending and the theme that hands out the current one.
 * Expected values are written as 0xAARRGGBB numbers and compared with what AppColors::fromPattern
 * builds, mostly as hex text so that a failure prints readable colours. The palette tests work on
 * values built afresh for each use, while the theme tests change the one AppTheme instance. That
 * instance outlives each test, so cleanup() takes its colours away again and no test sees a
 * palette set by an earlier one.
 */
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "design_system/palettes/dark/app_8bit_colors.h"
#include "design_system/palettes/dark/app_bio_hazard_colors.h"
#include "design_system/palettes/dark/app_dark_colors.h"
#include "design_system/palettes/light/app_cream_colors.h"
#include "design_system/palettes/light/app_light_colors.h"

#include <QSignalSpy>
#include <QtTest>

#include <set>

using kivelo::AppColors;
using kivelo::AppColorSlot;
using kivelo::AppTheme;
using kivelo::ColorPattern;

namespace {

// Alpha is part of the text, and padding to eight digits keeps its leading zero: 0x08000000 stays
// "0x08000000". toUpper() also raises the prefix, so the last replace restores it; X is no hex
// digit, so nothing else can match.
QString hex(const QColor& color)
{
    return QStringLiteral("0x%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

AppColors light()
{
    return AppColors::fromPattern(ColorPattern::light);
}

AppColors dark()
{
    return AppColors::fromPattern(ColorPattern::dark);
}

}  // namespace

class AppColorsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void paletteSlots_data();
    void paletteSlots();
    void lightAndDarkDifferExactlyWhereExpected();
    void everyPaletteIsCompleteAndStable();
    void patternOrderAndTextForm();
    void lerpEnds();
    void lerpBlendsEveryChannelIncludingAlpha();
    void constructorRejectsAMissingColour();

    void themeFallsBackToLightPalette();
    void themeAnimatesToTheTarget();
};

// Qt Test calls this after every test function and after every data row, also when one has failed,
// so a test that stops early still leaves no palette behind.
void AppColorsTest::cleanup()
{
    AppTheme::instance().setColors(std::nullopt);
}

void AppColorsTest::paletteSlots_data()
{
    QTest::addColumn<ColorPattern>("pattern");
    QTest::addColumn<AppColorSlot>("slot");
    QTest::addColumn<uint>("expected");

    // The values must be streamed in the order of the columns above and with exactly their types.
    // The uint parameter matters here: a literal such as 0x08000000 is an int by itself, while
    // 0xFF2D3541 is already unsigned.
    const auto row = [](const char* name, ColorPattern p, AppColorSlot s, uint v) {
        QTest::newRow(name) << p << s << v;
    };
    row("light primary", ColorPattern::light, AppColorSlot::primary, 0xFF2D3541);
    row("light label", ColorPattern::light, AppColorSlot::label, 0xFF2D3541);
    // Same red, green and blue as the label above, with alpha 0x99 (153 of 255, or 60 %).
    row("light secondaryLabel", ColorPattern::light, AppColorSlot::secondaryLabel, 0x992D3541);
    row("light tertiaryLabel", ColorPattern::light, AppColorSlot::tertiaryLabel, 0x592D3541);
    row("light background", ColorPattern::light, AppColorSlot::background, 0xFFFEFEFE);
    row("light secondaryBackground", ColorPattern::light, AppColorSlot::secondaryBackground, 0xFFF2F2F7);
    row("light tertiaryBackground nearly transparent", ColorPattern::light, AppColorSlot::tertiaryBackground,
        0x08000000);
    row("light accent", ColorPattern::light, AppColorSlot::accent, 0xFF007AFF);
    row("light blue", ColorPattern::light, AppColorSlot::blue, 0xFF007AFF);
    row("light floatingButton", ColorPattern::light, AppColorSlot::floatingButton, 0xFF007AFF);
    row("light blue5", ColorPattern::light, AppColorSlot::blue5, 0xFF007AFF);
    row("light orange", ColorPattern::light, AppColorSlot::orange, 0xFFF0A30A);
    row("light green", ColorPattern::light, AppColorSlot::green, 0xFF32D74B);
    row("light tertiary", ColorPattern::light, AppColorSlot::tertiary, 0xFFFFD759);
    row("light red", ColorPattern::light, AppColorSlot::red, 0xFFFF453A);
    row("light separator", ColorPattern::light, AppColorSlot::separator, 0x1F3C3C43);
    row("light calendarSelection", ColorPattern::light, AppColorSlot::calendarSelection, 0xA1000000);
    row("light canvas2", ColorPattern::light, AppColorSlot::canvas2, 0xFFF2F2F7);
    row("dark primary is not the accent", ColorPattern::dark, AppColorSlot::primary, 0xFF8E9AAD);
    row("dark accent", ColorPattern::dark, AppColorSlot::accent, 0xFF0A84FF);
    row("dark blue2", ColorPattern::dark, AppColorSlot::blue2, 0xFF0A84FF);
    row("dark tertiaryLabel", ColorPattern::dark, AppColorSlot::tertiaryLabel, 0x30EBEBF5);
    // A slot's name does not fix its hue: blue5 is 0xFF007AFF in the light palette and this value
    // in the dark one.
    row("dark blue5", ColorPattern::dark, AppColorSlot::blue5, 0xFFD0A200);
    row("dark coral", ColorPattern::dark, AppColorSlot::coral, 0xFFFFD759);
    row("dark label", ColorPattern::dark, AppColorSlot::label, 0xFFFFFFFF);
    row("dark secondaryLabel", ColorPattern::dark, AppColorSlot::secondaryLabel, 0x99EBEBF5);
    row("dark quaternaryLabel", ColorPattern::dark, AppColorSlot::quaternaryLabel, 0x18EBEBF5);
    row("dark tertiaryFill", ColorPattern::dark, AppColorSlot::tertiaryFill, 0x246F7278);
    row("dark parchment", ColorPattern::dark, AppColorSlot::parchment, 0x18747480);
    // The further palettes carry their own brand colours.
    row("cream accent", ColorPattern::cream, AppColorSlot::accent, 0xFFE6B980);
    row("pastel label", ColorPattern::pastel, AppColorSlot::label, 0xFF6B5E62);
    row("cyber background", ColorPattern::cyber, AppColorSlot::background, 0xFF0F1620);
    row("bioHazard primary", ColorPattern::bioHazard, AppColorSlot::primary, 0xFFC45D5D);
}

void AppColorsTest::paletteSlots()
{
    QFETCH(ColorPattern, pattern);
    QFETCH(AppColorSlot, slot);
    QFETCH(uint, expected);
    // fromRgba keeps the alpha byte, whereas the QColor constructor taking a QRgb would make every
    // expected colour opaque.
    QCOMPARE(hex(AppColors::fromPattern(pattern).color(slot)), hex(QColor::fromRgba(expected)));
}

void AppColorsTest::lightAndDarkDifferExactlyWhereExpected()
{
    // Slots (1-based) that hold the same value in both palettes; every other slot differs.
    const std::set<int> shared{2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 19, 20, 37, 39, 42, 44, 45, 52, 53, 54, 56, 58};
    // The set above refers to slots by number, so the count and some enum positions are pinned
    // first; a slot inserted or moved would shift the meaning of the numbers.
    QCOMPARE(kivelo::kAppColorSlotCount, 60);
    QCOMPARE(QString(AppColors::slotName(AppColorSlot::primary)), QStringLiteral("primary"));
    QCOMPARE(QString(AppColors::slotName(AppColorSlot::background)), QStringLiteral("background"));
    QCOMPARE(int(AppColorSlot::background), 20);
    QCOMPARE(int(AppColorSlot::label), 25);
    QCOMPARE(int(AppColorSlot::accent), 56);
    QCOMPARE(QString(AppColors::slotName(AppColorSlot::canvas2)), QStringLiteral("canvas2"));
    for (int i = 0; i < kivelo::kAppColorSlotCount; ++i) {
        const auto slot = static_cast<AppColorSlot>(i);
        const bool same = light().color(slot) == dark().color(slot);
        // The enum counts from 0 and the set from 1. Background is 20 in the enum, so it is looked
        // up as 21, which is absent: its two values must differ, as 0xFFFEFEFE and 0xFF0F0F0F do.
        QVERIFY2(same == shared.contains(i + 1), AppColors::slotName(slot));
    }
}

void AppColorsTest::everyPaletteIsCompleteAndStable()
{
    for (ColorPattern pattern : kivelo::allColorPatterns()) {
        const AppColors colors = AppColors::fromPattern(pattern);
        for (const QColor& color : colors.values())
            QVERIFY2(color.isValid(), qPrintable(kivelo::toString(pattern)));
        // A second build of the same pattern must give equal colours.
        QVERIFY(colors == AppColors::fromPattern(pattern));
        // Palettes of the dark group keep the dark structure, the others the light one.
        const AppColors base = kivelo::isDarkPattern(pattern) ? dark() : light();
        QCOMPARE(hex(colors.secondaryBackground()), hex(base.secondaryBackground()));
    }
    QVERIFY(light() != dark());
    // The palette headers' own constants must agree with what fromPattern delivers, checked on the
    // primary colour of five palettes.
    QCOMPARE(hex(kivelo::AppLightColors::primary), hex(light().primary()));
    QCOMPARE(hex(kivelo::AppDarkColors::primary), hex(dark().primary()));
    QCOMPARE(hex(kivelo::AppCreamColors::primary), hex(AppColors::fromPattern(ColorPattern::cream).primary()));
    QCOMPARE(hex(kivelo::App8BitColors::primary), hex(AppColors::fromPattern(ColorPattern::eightBit).primary()));
    QCOMPARE(hex(kivelo::AppBioHazardColors::primary),
             hex(AppColors::fromPattern(ColorPattern::bioHazard).primary()));
}

void AppColorsTest::patternOrderAndTextForm()
{
    // With 17 patterns counted from 0, bioHazard at 16 is the last one. Inserting a pattern
    // earlier shifts these numbers and fails here.
    QCOMPARE(kivelo::kColorPatternCount, 17);
    QCOMPARE(int(ColorPattern::light), 0);
    QCOMPARE(int(ColorPattern::dark), 1);
    QCOMPARE(int(ColorPattern::eightBit), 14);
    QCOMPARE(int(ColorPattern::bioHazard), 16);
    QCOMPARE(kivelo::toString(ColorPattern::eightBit), QStringLiteral("ColorPattern.eightBit"));
    QCOMPARE(kivelo::toString(ColorPattern::bioHazard), QStringLiteral("ColorPattern.bioHazard"));
}

void AppColorsTest::lerpEnds()
{
    // The ends must be hit exactly, with no rounding error left in any slot.
    QVERIFY(light().lerp(dark(), 0.0) == light());
    QVERIFY(light().lerp(dark(), 1.0) == dark());
    QVERIFY(dark().lerp(light(), 1.0) == light());
}

void AppColorsTest::lerpBlendsEveryChannelIncludingAlpha()
{
    // Channels are blended separately and not weighted by alpha. For tertiaryBackground, alpha
    // gives (8 + 255) / 2 = 131.5, rounded to 132 (0x84), and red gives (0 + 44) / 2 = 22 (0x16).
    const AppColors half = light().lerp(dark(), 0.5);
    // 0xFFFEFEFE -> 0xFF0F0F0F: (254 + 15) / 2 = 134.5, rounded to 135.
    QCOMPARE(hex(half.background()), QStringLiteral("0xFF878787"));
    // 0x08000000 -> 0xFF2C2C2E: alpha moves too.
    QCOMPARE(hex(half.tertiaryBackground()), QStringLiteral("0x84161617"));
    // Shared slots stay put.
    QCOMPARE(hex(half.secondary()), hex(light().secondary()));
}

void AppColorsTest::constructorRejectsAMissingColour()
{
    AppColors::Slots values = light().values();
    // One invalid colour among otherwise valid slots is enough for the constructor to throw.
    values[10] = QColor();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppColors{values});
}

void AppColorsTest::themeFallsBackToLightPalette()
{
    // Holds only while no colours are set, which cleanup() ensures after earlier tests. current()
    // is then empty, yet colors() still yields a palette.
    QVERIFY(!AppTheme::instance().current().has_value());
    QVERIFY(AppTheme::colors() == light());

    QSignalSpy changed(&AppTheme::instance(), &AppTheme::colorsChanged);
    AppTheme::instance().setColors(dark());
    // No event loop runs in between, so the signal has to come from within setColors itself, and
    // once only.
    QCOMPARE(changed.count(), 1);
    QVERIFY(AppTheme::colors() == dark());
}

void AppColorsTest::themeAnimatesToTheTarget()
{
    AppTheme& theme = AppTheme::instance();
    // Set before the spy exists, so this change is not counted below.
    theme.setColors(light());
    QSignalSpy changed(&theme, &AppTheme::colorsChanged);
    QList<QColor> backgrounds;
    QObject listener;  // disconnects with the list when the test ends
    // The lambda holds a reference to the local list, while the theme lives on. The listener is
    // declared after the list and so destroyed before it, which ends the connection before
    // cleanup() touches the theme.
    connect(&theme, &AppTheme::colorsChanged, &listener, [&] { backgrounds.append(AppTheme::colors().background()); });

    theme.animateTo(dark(), 200);
    // Runs the event loop while waiting, which lets the animation advance.
    QTRY_VERIFY(AppTheme::colors() == dark());
    // A jump straight to the target would give fewer signals.
    QVERIFY(changed.count() >= 3);
    // Somewhere on the way the background was neither end.
    const bool passedBetween = std::any_of(backgrounds.begin(), backgrounds.end(), [](const QColor& c) {
        // 0xFE and 0x0F are the red values of the light and dark backgrounds. The strict
        // comparison excludes both ends; a halfway 0x87 passes.
        return c.red() < 0xFE && c.red() > 0x0F;
    });
    QVERIFY(passedBetween);
}

// Colours, signals and timers need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(AppColorsTest)
#include "app_colors_test.moc"
