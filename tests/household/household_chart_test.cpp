// The household number formats and chart maths: grouped and yen amounts, the compact axis labels,
// the ring's sections and titles, the palette and its contrast colour, the trend axis; and the pie
// chart's legend rows for spending, zero and all-zero months.

#include "ui/widget/household/category_pie_chart.h"
#include "ui/widget/household/household_format.h"

#include <QtTest>

#include <limits>

using namespace kivelo;

// Pins the household number formats, ring, palette and trend axis as plain function results, and
// the pie chart through the legend rows a real widget reports. Slots ending in _data fill a table,
// and Qt Test runs the slot of the same name once for each row, fetching the columns by name. No
// state is shared between the slots, so they can run alone or in another order. The legend test is
// the one with a sequence inside it: it sets an input, clicks the group row, then sets a second
// input on the same chart.
class HouseholdChartTest : public QObject {
    Q_OBJECT

private slots:
    void amounts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("grouped");
        QTest::addColumn<QString>("yen");
        QTest::newRow("small") << 999.0 << "999" << "¥999";
        QTest::newRow("thousand") << 1000.0 << "1,000" << "¥1,000";
        QTest::newRow("million") << 1234567.0 << "1,234,567" << "¥1,234,567";
        QTest::newRow("negative") << -1234.0 << "-1,234" << "-¥1,234";
        QTest::newRow("half rounds away from zero") << 2.5 << "3" << "¥3";
        // Together with 2.5 giving 3, this rules out rounding halves to even, which would give 2
        // and -800.
        QTest::newRow("negative half") << -800.5 << "-801" << "-¥801";
        QTest::newRow("zero") << 0.0 << "0" << "¥0";
        // 1e20 is above the largest 64-bit integer, about 9.2e18, so the digits cannot come from a
        // cast to one.
        QTest::newRow("beyond 64 bits") << 1e20 << "100,000,000,000,000,000,000" << "¥100,000,000,000,000,000,000";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "-" << "¥-";
    }

    void amounts() {
        QFETCH(double, amount);
        QFETCH(QString, grouped);
        QFETCH(QString, yen);
        QCOMPARE(HouseholdFormat::grouped(amount), grouped);
        QCOMPARE(HouseholdFormat::yen(amount), yen);
    }

    // The sign stands after the yen mark here, whereas yen() puts it in front: -1234 is "¥-1,234"
    // on the chart and "-¥1,234" elsewhere.
    void chartAmounts() { QCOMPARE(HouseholdFormat::chartYen(-1234), QStringLiteral("¥-1,234")); }

    void compact_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("below") << 9999.0 << "9999";
        QTest::newRow("exactly") << 10000.0 << "1.0万";
        QTest::newRow("one and a half") << 15000.0 << "1.5万";
        // 123456 / 10000 is 12.3456, shown with one decimal.
        QTest::newRow("larger") << 123456.0 << "12.3万";
        QTest::newRow("zero") << 0.0 << "0";
    }

    void compact() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(HouseholdFormat::compact(amount), text);
    }

    // Shares: positive entries only, a title from 5 % on; all-zero charts get equal faint sections;
    // nothing at all gives one grey placeholder.
    void sections() {
        // The 0 and the -3 get no section, so four inputs leave two.
        const auto s = ringSections({95.0, 0.0, 5.0, -3.0}, 100.0);
        QCOMPARE(s.size(), 2);
        QCOMPARE(s.at(0).title, QStringLiteral("95%"));
        // entryIndex points into the input list, not the section list: 5.0 is the second section
        // but input 2.
        QCOMPARE(s.at(1).entryIndex, 2);
        QCOMPARE(s.at(1).title, QStringLiteral("5%"));
        QCOMPARE(ringSections({96.0, 4.0}, 100.0).at(1).title, QString());
        const auto zeros = ringSections({0.0, 0.0, 0.0, 0.0}, 0.0);
        QCOMPARE(zeros.size(), 4);
        // With nothing to share out, four entries take 100 / 4 = 25 each.
        QCOMPARE(zeros.at(0).value, 25.0);
        QVERIFY(zeros.at(0).faint && zeros.at(0).title.isEmpty());
        const auto none = ringSections({}, 0.0);
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.at(0).entryIndex, -1);
    }

    void palette() {
        QCOMPARE(CategoryColorPalette::color(0, false), QColor(0xE5, 0x73, 0x73));
        // Indexes wrap at 30: 30 lands on 0, 31 on 1 and -1 on 29. The last needs folding, since %
        // in C++ keeps the negative sign.
        QCOMPARE(CategoryColorPalette::color(30, false), CategoryColorPalette::color(0, false));
        QCOMPARE(CategoryColorPalette::color(31, true), CategoryColorPalette::color(1, true));
        QCOMPARE(CategoryColorPalette::color(-1, false), CategoryColorPalette::color(29, false));
        QCOMPARE(CategoryColorPalette::color(std::nullopt, true), QColor(0xEF, 0x9A, 0x9A));
    }

    void contrast_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("light yellow") << QColor(0xFF, 0xE0, 0x82) << QColor(Qt::black);
        QTest::newRow("purple") << QColor(0x5E, 0x35, 0xB1) << QColor(Qt::white);
        // By the usual 0.299, 0.587 and 0.114 weights this grey has a brightness of about 159 of
        // 255, so a threshold at the midpoint would pick black.
        QTest::newRow("mid grey stays white") << QColor(0x90, 0xA4, 0xAE) << QColor(Qt::white);
    }

    void contrast() {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QCOMPARE(CategoryColorPalette::getContrastingTextColor(background), text);
    }

    void trendAxis() {
        // The namespace is needed: inside the class the plain name finds this slot, not the free
        // function.
        const TrendAxis axis = kivelo::trendAxis({900, 300, 0, 450});
        QCOMPARE(axis.interval, 450.0);
        // The top value 900 gives an interval of 900 / 2 and a maximum of 900 * 1.1.
        QCOMPARE(axis.maximum, 990.0);
        QCOMPARE(axis.steps, (QList<double>{0, 450, 900}));
        // Both ends of the axis are labelled: 990 at its top as well.
        const QList<double> labels{0, 450, 900, 990};
        QCOMPARE(axis.labels.size(), labels.size());
        // Compared one by one because QCOMPARE allows two doubles a rounding difference, while
        // whole lists have to be exactly equal.
        for (qsizetype i = 0; i < labels.size(); ++i) QCOMPARE(axis.labels.at(i), labels.at(i));
        const TrendAxis empty = kivelo::trendAxis({0, 0});
        QCOMPARE(empty.interval, 1.0);
        QCOMPARE(kivelo::trendAxis({-5, std::numeric_limits<double>::infinity()}).interval, 1.0);
    }

    // Spending categories largest first, the zero ones behind the group line (in palette order
    // once opened); an all-zero month lists every category in the given order.
    void legend() {
        // z2 is listed before z1 but carries 3 against its 2, so palette order and given order can
        // be told apart.
        QList<CategoryChartData> entries{{QStringLiteral("a"), QStringLiteral("A"), QString(), 100, 0, {}},
                                         {QStringLiteral("z2"), QStringLiteral("Z2"), QString(), 0, 3, {}},
                                         {QStringLiteral("b"), QStringLiteral("B"), QString(), 300, 1, 500.0},
                                         {QStringLiteral("z1"), QStringLiteral("Z1"), QString(), 0, 2, {}}};
        CategoryPieChart chart({});
        chart.resize(400, 800);
        CategoryPieChart::Input input;
        input.entries = entries;
        input.allEntries = entries;
        input.total = 400;
        input.totalBudget = 500;
        chart.setInput(input);
        auto ids = [&] {
            QStringList out;
            for (const auto &row : chart.legendRows()) {
                out.append(row.kind == CategoryPieChart::LegendRow::Kind::group ? QStringLiteral("group")
                                                                                : row.entry.categoryId);
            }
            return out;
        };
        QCOMPARE(ids(), (QStringList{"b", "a", "group"}));
        // Copied before the click, while the closed group is still the last row.
        const QRect group = chart.legendRows().last().rect;
        QTest::mouseClick(&chart, Qt::LeftButton, {}, group.center());
        QVERIFY(chart.zeroGroupExpanded());
        QCOMPARE(ids(), (QStringList{"b", "a", "group", "z1", "z2"}));

        // The entries keep their 100 and 300; the total of 0 alone switches to the given order,
        // and the opened group's row disappears.
        input.total = 0;
        chart.setInput(input);
        QCOMPARE(ids(), (QStringList{"a", "z2", "b", "z1"}));
    }
};

QTEST_MAIN(HouseholdChartTest)
#include "household_chart_test.moc"
