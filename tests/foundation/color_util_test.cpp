/*
 * Tests colour text parsing and hex output with Qt's data-driven pattern: each _data function
 * fills a table, and the function of the same name runs once per row, fetching the columns by
 * name. Parsed colours are compared as 32-bit ARGB numbers with alpha in the top byte. Text that
 * fits no accepted form gives one fixed green instead of an error. The last test chains both
 * directions and shows that alpha does not survive the trip.
 */
#include "foundation/color_util.h"

#include <QtTest>

using kivelo::ColorUtil;

class ColorUtilTest : public QObject
{
    Q_OBJECT

private slots:
    void parseColor_data();
    void parseColor();
    void colorToHex_data();
    void colorToHex();
    void hexRoundTripGivesTheOpaqueColour_data();
    void hexRoundTripGivesTheOpaqueColour();
};

void ColorUtilTest::parseColor_data()
{
    // When set, the test passes std::nullopt and ignores the input column, which keeps a missing
    // value apart from an empty string.
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("input");
    QTest::addColumn<uint>("expected");

    // QTest stops on a value whose type differs from its column, so this is a uint and the
    // literals carry a u; 0x00FF5733 without it would be an int.
    const uint green = 0xFF4CAF50;
    // "#" with six or eight digits.
    QTest::newRow("hash six") << false << "#FF5733" << 0xFFFF5733u;
    QTest::newRow("hash six lower case") << false << "#ff5733" << 0xFFFF5733u;
    QTest::newRow("white space around") << false << " \t#FF5733\n " << 0xFFFF5733u;
    QTest::newRow("hash eight keeps alpha") << false << "#80FF5733" << 0x80FF5733u;
    // Bare digits.
    QTest::newRow("bare six is opaque") << false << "FF5733" << 0xFFFF5733u;
    QTest::newRow("bare eight keeps alpha") << false << "80FF5733" << 0x80FF5733u;
    QTest::newRow("bare eight mixed case") << false << "80fF57aB" << 0x80FF57ABu;
    // "0x" forms.
    QTest::newRow("0xff and six") << false << "0xFFFF5733" << 0xFFFF5733u;
    QTest::newRow("0XFF upper prefix") << false << "0XFFff5733" << 0xFFFF5733u;
    QTest::newRow("0xff# form") << false << "0xff#FF5733" << 0xFFFF5733u;
    QTest::newRow("0xFF# form") << false << "0xFF#ff5733" << 0xFFFF5733u;
    QTest::newRow("0x with alpha") << false << "0x80FF5733" << 0x80FF5733u;
    QTest::newRow("0X with alpha") << false << "0X80ff5733" << 0x80FF5733u;
    // After 0x the digits are one whole number, so six of them leave the alpha byte at 00, while
    // the same six bare digits are opaque.
    QTest::newRow("0x and six is transparent") << false << "0xFF5733" << 0x00FF5733u;
    // Everything else is the stand-by green.
    QTest::newRow("absent") << true << QString() << green;
    QTest::newRow("empty") << false << "" << green;
    QTest::newRow("only blanks") << false << "   " << green;
    QTest::newRow("colour word") << false << "red" << green;
    QTest::newRow("hash six not hex") << false << "#GG5733" << green;
    QTest::newRow("hash five digits") << false << "#F5733" << green;
    QTest::newRow("hash seven digits") << false << "#FF57331" << green;
    QTest::newRow("bare five digits") << false << "F5733" << green;
    QTest::newRow("bare six not hex") << false << "FF57ZZ" << green;
    QTest::newRow("blank inside") << false << "FF 733" << green;
    // Six characters long like a valid colour, so a length check alone would not reject it.
    QTest::newRow("signed digits") << false << "+F5733" << green;
    QTest::newRow("0x alone") << false << "0x" << green;
    QTest::newRow("0x not hex") << false << "0xZZ5733" << green;
    // Nine digits; keeping just the low 32 bits would wrongly give FFFF5733.
    QTest::newRow("0x beyond 32 bits") << false << "0x1FFFF5733" << green;
    QTest::newRow("0xff# with bad digits") << false << "0xff#FF57ZZ" << green;
    QTest::newRow("css function") << false << "rgb(255,87,51)" << green;
}

void ColorUtilTest::parseColor()
{
    QFETCH(bool, absent);
    QFETCH(QString, input);
    QFETCH(uint, expected);

    const QColor color = ColorUtil::parseColor(absent ? std::nullopt : std::optional<QString>(input));
    // Both sides are turned into base 16 text so that a failure prints readable ARGB digits.
    QCOMPARE(QString::number(color.rgba(), 16), QString::number(expected, 16));
}

void ColorUtilTest::colorToHex_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("expected");

    QTest::newRow("opaque") << QColor::fromRgba(0xFFFF5733) << "ff5733";
    QTest::newRow("alpha dropped") << QColor::fromRgba(0x80000000) << "000000";
    // Each channel keeps two digits; without the padding this would come out as "abc".
    QTest::newRow("leading zeros") << QColor::fromRgba(0xFF0A0B0C) << "0a0b0c";
    QTest::newRow("white") << QColor(Qt::white) << "ffffff";
    // 0.5 of 255 is 127.5, which must become 128 (80); cutting it off would give 7f.
    QTest::newRow("half rounds up") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << "808080";
    QTest::newRow("other colour model") << QColor::fromHsv(0, 255, 255) << "ff0000";
}

void ColorUtilTest::colorToHex()
{
    QFETCH(QColor, color);
    QFETCH(QString, expected);
    QCOMPARE(ColorUtil::colorToHex(color), expected);
}

void ColorUtilTest::hexRoundTripGivesTheOpaqueColour_data()
{
    QTest::addColumn<uint>("argb");
    QTest::newRow("opaque") << 0xFFFF5733u;
    QTest::newRow("translucent") << 0x40123456u;
    QTest::newRow("transparent black") << 0x00000000u;
    QTest::newRow("the fallback itself") << 0xFF4CAF50u;
}

void ColorUtilTest::hexRoundTripGivesTheOpaqueColour()
{
    QFETCH(uint, argb);
    const QString hex = ColorUtil::colorToHex(QColor::fromRgba(argb));
    // The hex text has six digits and parses as opaque, so 0x40123456 becomes "123456" and returns
    // as 0xFF123456.
    QCOMPARE(ColorUtil::parseColor(hex).rgba(), argb | 0xFF000000u);
    QCOMPARE(ColorUtil::parseColor(QLatin1Char('#') + hex.toUpper()).rgba(), argb | 0xFF000000u);
}

QTEST_GUILESS_MAIN(ColorUtilTest)
#include "color_util_test.moc"
