#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// Number formats and chart maths of the household screens.
namespace HouseholdFormat {

// The amount rounded to a whole number (halves away from zero) with "," between groups of three
// digits: 1234567 -> "1,234,567", -1234 -> "-1,234". Works for any finite double; not a number
// gives "-".
QString grouped(double amount);
// Every amount of money on show (lists, headers, dialogs, the dashboard): yen, the household's
// currency whatever the group's stored currency code says: "¥12,345", "-¥800".
QString yen(double amount);
// The charts' form: the sign before the grouped amount, minus included: "¥-1,234".
QString chartYen(double amount);
// The trend axis labels: 10000 and above in units of 10,000 with one decimal and "万" ("1.5万"),
// below as a whole number without grouping ("9999").
QString compact(double amount);
// The text kept left to right inside right-to-left text (amounts, "(4/26 - 5/25)").
QString isolated(const QString &text);
// A share of a total with one decimal, "12.5%"; 0 when the total is not above 0.
double share(double amount, double total);

} // namespace HouseholdFormat

// The household pictures: the page title's piggy bank, the expense and income wallets and the
// balance history's coin. Single-colour SVGs, tinted where they are drawn.
enum class HouseholdPicture { piggyBank, walletArrow, walletIncome, coin };
// The picture's resource path.
QString householdPicture(HouseholdPicture picture);

// The category colours of the charts: 30 colours for light and 30 for dark themes.
namespace CategoryColorPalette {
QColor color(std::optional<int> colorIndex, bool dark);
// Black on light colours (WCAG relative luminance above 0.5), white otherwise.
QColor getContrastingTextColor(const QColor &background);
double relativeLuminance(const QColor &color);
} // namespace CategoryColorPalette

// The ring chart's sections for the entries' amounts over the total.
struct RingSection {
    double value = 0.0;   // relative size
    int entryIndex = -1;  // -1: the grey placeholder of an empty chart
    bool faint = false;   // all-zero charts draw their sections at 0.3 opacity
    QString title;        // the share as "12%" when 5 % or more, else empty
};
QList<RingSection> ringSections(const QList<double> &amounts, double total);

// The trend chart's value axis: interval = largest / 2 (1 when nothing above 0), the axis up to
// largest * 1.1, ruled at every interval step from 0 within the axis and labelled there and at the
// axis's top end.
struct TrendAxis {
    double interval = 1.0;
    double maximum = 1.1;
    QList<double> steps;  // the grid lines: every interval from 0
    QList<double> labels; // the steps and both ends of the axis
};
TrendAxis trendAxis(const QList<double> &totals);

} // namespace kivelo
