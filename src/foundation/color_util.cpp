/*
 * Turns stored hex texts into colours and back, and does the arithmetic of text contrast.
 * parseColor reduces a text to one of a few shapes, told apart by prefix and length, and passes
 * the bare digits to readArgb; a shape or digit that does not fit ends in the fallback colour.
 * contrastRatio rests on relativeLuminance, which leaves alpha out, so a translucent colour has to
 * go through composited first. Nothing here keeps state.
 */
#include "foundation/color_util.h"

#include <algorithm>
#include <cmath>

namespace kivelo {

namespace {

// Checked ahead of toUInt, which is more lenient (it takes a leading plus, for one).
bool isHexDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

// Reads up to eight hex digits as an ARGB value; nothing when the digits are missing, invalid or
// do not fit into 32 bits.
std::optional<QRgb> readArgb(QStringView digits)
{
    if (!isHexDigits(digits) || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QRgb(value);
}

QColor fromArgb(QRgb argb)
{
    return QColor::fromRgba(argb);
}

}  // namespace

QColor ColorUtil::parseColor(const std::optional<QString>& input)
{
    const QColor fallback = fromArgb(kFallback);
    if (!input || input->isEmpty())
        return fallback;

    QString text = input->trimmed();
    // "0xff#4CAF50" becomes "#4CAF50" and is then read by the seven-character branch below.
    if (text.contains(QLatin1String("0xFF#")) || text.contains(QLatin1String("0xff#"))) {
        text.replace(QLatin1String("0xFF#"), QLatin1String("#"));
        text.replace(QLatin1String("0xff#"), QLatin1String("#"));
    }
    // "0xFF4CAF50" is cut to "4CAF50"; the six-digit branch at the end puts the full alpha back.
    if (text.size() == 10 && text.startsWith(QLatin1String("0xff"), Qt::CaseInsensitive))
        text = text.mid(4);

    if (text.startsWith(QLatin1Char('#'))) {
        if (text.size() == 7) {
            // Six digits leave the alpha byte zero, which would be transparent: 0x4CAF50 becomes
            // 0xFF4CAF50.
            const auto rgb = readArgb(QStringView(text).mid(1));
            return rgb ? fromArgb(*rgb | 0xFF000000u) : fallback;
        }
        if (text.size() == 9) {
            const auto argb = readArgb(QStringView(text).mid(1));
            return argb ? fromArgb(*argb) : fallback;
        }
    }

    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // One to eight digits are accepted here, so "0xFF" is 0x000000FF. Unreadable digits fall
        // through, and the "x" then fails the digit check below.
        if (const auto argb = readArgb(QStringView(text).mid(2)))
            return fromArgb(*argb);
    }

    if (text.size() == 8) {
        const auto argb = readArgb(text);
        return argb ? fromArgb(*argb) : fallback;
    }
    if (text.size() == 6) {
        const auto rgb = readArgb(text);
        return rgb ? fromArgb(*rgb | 0xFF000000u) : fallback;
    }
    return fallback;
}

QString ColorUtil::colorToHex(const QColor& color)
{
    const auto channel = [](float value) {
        // 0.5 gives 127.5, rounds to 128 and is written "80"; the zero fill keeps values under 16
        // at two digits.
        const long scaled = std::lround(double(value) * 255.0);
        return QStringLiteral("%1").arg(scaled & 0xFF, 2, 16, QLatin1Char('0'));
    };
    const QColor rgb = color.toRgb();
    return (channel(rgb.redF()) + channel(rgb.greenF()) + channel(rgb.blueF())).toLower();
}

namespace {

double linearChannel(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF()) +
           0.0722 * linearChannel(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21. The
    // order of the arguments does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor composited(const QColor& top, const QColor& bottom)
{
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    // Only the top colour's alpha counts and the result is opaque: black at half opacity over
    // white gives 0.5 in each channel.
    const double alpha = t.alphaF();
    return QColor::fromRgbF(float(t.redF() * alpha + b.redF() * (1 - alpha)),
                            float(t.greenF() * alpha + b.greenF() * (1 - alpha)),
                            float(t.blueF() * alpha + b.blueF() * (1 - alpha)));
}

}  // namespace kivelo
