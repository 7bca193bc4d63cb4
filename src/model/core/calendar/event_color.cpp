/*
 * Handles event colours in two forms: a fixed palette looked up by enum value, and colour records
 * read from JSON. The palette functions go from an EventColorType to its table row;
 * eventColorTypeForCode goes the other way by scanning the palette and comparing normalised codes.
 * Reading, writing, printing, comparing and hashing a record share one field list, so a member
 * added to Fields has to be added to that list too.
 */
#include "model/core/calendar/event_color.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using EventColorFields = EventColor::Fields;
using record::Read;

// The colour has no reader of its own here, so this list adds no normalising and no palette check;
// compare record colours with sameColorCode.
const auto kEventColorFields = record::describe<EventColorFields>(
    "EventColor",
    record::field("id", &EventColorFields::id, "id", Read::required),
    record::field("groupId", &EventColorFields::groupId, "group_id", Read::required),
    record::field("color", &EventColorFields::color, "color", Read::required),
    record::field("label", &EventColorFields::label, "label", Read::nullable),
    record::field("babyLabelType", &EventColorFields::babyLabelType, "baby_label_type", Read::nullable),
    record::field("sortOrder", &EventColorFields::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
    record::field("createdAt", &EventColorFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &EventColorFields::updatedAt, "updated_at", Read::nullable));

struct BuiltIn {
    const char *name;
    const char *code;
    const char *label;
};

// Rows stand in the order of EventColorType, because builtIn uses the enum value as the index:
// silverGrey has value 4 and must stay the fifth row.
const BuiltIn kBuiltIns[] = {
    {"limeGreen", "8BC34A", "ライムグリーン"},
    {"emeraldGreen", "43A047", "エメラルドグリーン"},
    {"isleToneBlue", "a9dbe0", "アイルトーンブルー"},
    {"atlantisBlue", "00aad6", "アトランティスブルー"},
    {"silverGrey", "90A4AE", "シルバーグレー"},
    {"crimsonRed", "E53935", "クリムゾンレッド"},
    {"sunsetOrange", "FF8A65", "サンセットオレンジ"},
    {"sakuraPink", "F06292", "さくらピンク"},
    {"sunflowerYellow", "FFD54F", "ひまわりイエロー"},
    {"lavenderMist", "B39DDB", "ラベンダーミスト"},
};

const BuiltIn &builtIn(EventColorType type) { return kBuiltIns[static_cast<int>(type)]; }

} // namespace

// Works on a copy, since remove changes the string in place. "#a9dbe0" becomes "A9DBE0"; an empty
// code stays empty.
QString normalizedColorCode(const QString &code) { return QString(code).remove(QLatin1Char('#')).toUpper(); }

bool sameColorCode(const QString &a, const QString &b) { return normalizedColorCode(a) == normalizedColorCode(b); }

const QList<EventColorType> &allEventColorTypes() {
    // Built on the first call and then shared by reference. A type left out here would not be
    // found by eventColorTypeForCode, even with a row in the table.
    static const QList<EventColorType> all = {
        EventColorType::limeGreen,    EventColorType::emeraldGreen, EventColorType::isleToneBlue,
        EventColorType::atlantisBlue, EventColorType::silverGrey,   EventColorType::crimsonRed,
        EventColorType::sunsetOrange, EventColorType::sakuraPink,   EventColorType::sunflowerYellow,
        EventColorType::lavenderMist,
    };
    return all;
}

QString colorCode(EventColorType type) { return QString::fromLatin1(builtIn(type).code); }
// QColor takes a hex code only with a leading "#", which the table codes lack.
QColor color(EventColorType type) { return QColor(QLatin1Char('#') + colorCode(type)); }
QString label(EventColorType type) { return QString::fromUtf8(builtIn(type).label); }
QString toString(EventColorType type) {
    return QStringLiteral("EventColorType.") + QString::fromLatin1(builtIn(type).name);
}

std::optional<EventColorType> eventColorTypeForCode(const QString &code) {
    const QString wanted = normalizedColorCode(code);
    for (const auto type : allEventColorTypes()) {
        // The table side is normalised too because some rows are in lower case: "#A9DBE0" becomes
        // "A9DBE0" and so meets "a9dbe0", giving isleToneBlue.
        if (normalizedColorCode(colorCode(type)) == wanted) return type;
    }
    return std::nullopt;
}

EventColor::EventColor(Fields fields) : _f(std::move(fields)) {}
EventColor EventColor::fromJson(const QJsonObject &json) { return EventColor(kEventColorFields.readNamed(json)); }
OrderedJsonObject EventColor::toJson() const { return kEventColorFields.toJson(_f); }
QString EventColor::toString() const { return kEventColorFields.toString(_f); }
bool EventColor::operator==(const EventColor &other) const { return kEventColorFields.equal(_f, other._f); }
size_t qHash(const EventColor &color, size_t seed) { return kEventColorFields.hash(color.fields(), seed); }

} // namespace kivelo
