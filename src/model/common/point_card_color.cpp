/*
 * Converts a card colour to its stored name and back through one name array, whose index is the
 * enum's numeric value.
 */
#include "model/common/point_card_color.h"

#include <array>

namespace kivelo {

namespace {
// Must keep the enum's order and length: ocean is 1, so entry 1 is its name. at() throws for a
// value past the end.
constexpr std::array kNames{u"theme", u"ocean", u"violet", u"forest", u"sunset", u"rose"};
} // namespace

QString toWire(PointCardColor color) { return QString::fromUtf16(kNames.at(static_cast<size_t>(color))); }

QString toString(PointCardColor color) { return QStringLiteral("PointCardColor.") + toWire(color); }

PointCardColor pointCardColorFromString(const std::optional<QString> &text) {
    if (!text) {
        return PointCardColor::theme;
    }
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (*text == QStringView(kNames[i])) {
            return static_cast<PointCardColor>(i);
        }
    }
    return PointCardColor::theme;
}

} // namespace kivelo
