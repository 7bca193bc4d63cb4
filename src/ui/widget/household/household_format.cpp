/*
 * Turns amounts into the texts, colours and chart geometry of the household screens. grouped()
 * does the rounding and the comma grouping; yen() and chartYen() add the currency sign to its
 * result and differ in where a minus goes. ringSections() and trendAxis() only compute values from
 * the lists they are given and keep no state. householdPicture() maps a picture to a resource path
 * after registering the icon resources.
 */
#include "ui/widget/household/household_format.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

// Outside the namespace: the resource initialiser of a static library has a global name.
static void initHouseholdIconResources() {
    // The static initialiser runs the registration on the first call and skips it afterwards.
    static const bool registered = [] {
        Q_INIT_RESOURCE(household_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kivelo {

namespace HouseholdFormat {

QString grouped(double amount) {
    if (!std::isfinite(amount)) return QStringLiteral("-");
    const double rounded = std::round(amount); // halves away from zero
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    // A group is matched only when a multiple of three digits follows it up to the end. For
    // "1234567" the match backs off from "123" to "1", since "234567" is six digits, then takes
    // "234" and leaves "567".
    static const QRegularExpression groups(QStringLiteral("(\\d{1,3})(?=(\\d{3})+(?!\\d))"));
    digits.replace(groups, QStringLiteral("\\1,"));
    // The sign comes from the rounded value, so -0.4 gives "0" and not "-0".
    return rounded < 0 ? QStringLiteral("-") + digits : digits;
}

QString yen(double amount) {
    const QString text = grouped(amount);
    // The size check leaves out the lone "-" of a non-finite amount, which becomes "¥-".
    if (text.startsWith(u'-') && text.size() > 1) return QStringLiteral("-¥") + text.mid(1);
    return QStringLiteral("¥") + text;
}

QString chartYen(double amount) { return QStringLiteral("¥") + grouped(amount); }

QString compact(double amount) {
    if (!std::isfinite(amount)) return QStringLiteral("-");
    // Negative amounts never reach this branch: -20000 is written as "-20000".
    if (amount >= 10000) return QString::number(amount / 10000.0, 'f', 1) + QStringLiteral("万");
    return QString::number(std::round(amount), 'f', 0);
}

// U+2066 opens a left-to-right isolate and U+2069 closes it, so the two must stay paired.
QString isolated(const QString &text) { return QChar(0x2066) + text + QChar(0x2069); }

double share(double amount, double total) { return total > 0 ? amount / total * 100.0 : 0.0; }

} // namespace HouseholdFormat

namespace CategoryColorPalette {

namespace {
constexpr std::array<QRgb, 30> kLight{
    0xE57373, 0x81C784, 0x64B5F6, 0xFFB74D, 0xBA68C8, 0x4DB6AC, 0xF06292, 0xAED581, 0x4FC3F7, 0xFF8A65,
    0x9575CD, 0x4DD0E1, 0xDCE775, 0xFFD54F, 0x90A4AE, 0xA1887F, 0xE53935, 0x43A047, 0x1E88E5, 0xFB8C00,
    0x8E24AA, 0x00897B, 0xD81B60, 0x7CB342, 0x039BE5, 0xF4511E, 0x5E35B1, 0x00ACC1, 0xC0CA33, 0xFFB300};
constexpr std::array<QRgb, 30> kDark{
    0xEF9A9A, 0xA5D6A7, 0x90CAF9, 0xFFCC80, 0xCE93D8, 0x80CBC4, 0xF48FB1, 0xC5E1A5, 0x81D4FA, 0xFFAB91,
    0xB39DDB, 0x80DEEA, 0xE6EE9C, 0xFFE082, 0xB0BEC5, 0xBCAAA4, 0xFF7961, 0x66BB6A, 0x42A5F5, 0xFFA726,
    0xAB47BC, 0x26A69A, 0xEC407A, 0x9CCC65, 0x29B6F6, 0xFF7043, 0x7E57C2, 0x26C6DA, 0xD4E157, 0xFFCA28};

double linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

QColor color(std::optional<int> colorIndex, bool dark) {
    const int n = 30;
    // The second modulo brings negative indexes into range: -1 gives 29, 30 gives 0. No index
    // counts as 0.
    const int i = ((colorIndex.value_or(0) % n) + n) % n;
    return QColor::fromRgb(dark ? kDark.at(i) : kLight.at(i));
}

double relativeLuminance(const QColor &c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor getContrastingTextColor(const QColor &background) {
    return relativeLuminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace CategoryColorPalette

QList<RingSection> ringSections(const QList<double> &amounts, double total) {
    QList<RingSection> out;
    if (total > 0) {
        for (int i = 0; i < amounts.size(); ++i) {
            // The negated test also skips NaN. Skipped entries leave gaps in entryIndex, which
            // still points into the caller's list.
            if (!(amounts.at(i) > 0)) continue;
            RingSection s;
            s.value = amounts.at(i);
            s.entryIndex = i;
            const double percent = amounts.at(i) / total * 100.0;
            if (percent >= 5.0) s.title = QString::number(std::round(percent), 'f', 0) + QStringLiteral("%");
            out.append(s);
        }
        return out;
    }
    if (amounts.isEmpty()) {
        out.append(RingSection{1.0, -1, true, QString()});
        return out;
    }
    // Without a positive total the entries share the ring equally: four entries get 25 each.
    for (int i = 0; i < amounts.size(); ++i) out.append(RingSection{100.0 / amounts.size(), i, true, QString()});
    return out;
}

TrendAxis trendAxis(const QList<double> &totals) {
    double largest = 0.0;
    for (double t : totals) {
        if (std::isfinite(t)) largest = std::max(largest, t);
    }
    TrendAxis axis;
    axis.interval = largest > 0 ? largest / 2.0 : 1.0;
    axis.maximum = (largest > 0 ? largest : 1.0) * 1.1;
    // With a largest total of 200 the interval is 100, the maximum about 220 and the steps 0, 100
    // and 200; the top end is then added to the labels. The small tolerance absorbs rounding, and
    // the bound of 100 ends the loop in any case.
    for (int i = 0; i * axis.interval <= axis.maximum + 1e-9 && i < 100; ++i) axis.steps.append(i * axis.interval);
    axis.labels = axis.steps;
    if (axis.steps.isEmpty() || axis.maximum - axis.steps.last() > 1e-9) axis.labels.append(axis.maximum);
    return axis;
}

QString householdPicture(HouseholdPicture picture) {
    initHouseholdIconResources();
    switch (picture) {
    case HouseholdPicture::piggyBank: return QStringLiteral(":/household/icons/piggy-bank.svg");
    case HouseholdPicture::walletArrow: return QStringLiteral(":/household/icons/wallet-arrow.svg");
    case HouseholdPicture::walletIncome: return QStringLiteral(":/household/icons/wallet-income.svg");
    case HouseholdPicture::coin: return QStringLiteral(":/household/icons/coin.svg");
    }
    return {};
}

} // namespace kivelo
