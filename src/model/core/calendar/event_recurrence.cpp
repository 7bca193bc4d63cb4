/*
 * Reads and writes repeat rules, with a strict and a lenient way in. Both ways use the same field
 * description, built twice from one template with a different reader for the recurrence type. Once
 * read, a rule does not remember which way it came: writing, printing, comparing and hashing all
 * use the strict description.
 */
#include "model/core/calendar/event_recurrence.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using EventRecurrenceFields = EventRecurrence::Fields;
using record::Read;

// An unknown text such as "hourly" throws under the field's key with the text in the message, so
// it cannot turn into a rule that repeats on other days than meant.
EventRecurrenceType readType(const JsonReader &r, const QString &key) {
    const QString wire = r.string(key);
    const auto type = eventRecurrenceTypeFromWire(wire);
    if (!type) throw RecordFormatException(key, QStringLiteral("unknown recurrence type \"%1\"").arg(wire));
    return *type;
}

// Only the lookup has a fallback: "hourly" gives daily. Whatever r.string raises for the value
// itself still passes through.
EventRecurrenceType readTypeOrDaily(const JsonReader &r, const QString &key) {
    return eventRecurrenceTypeFromWire(r.string(key)).value_or(EventRecurrenceType::daily);
}

QList<int> readDays(const JsonReader &r, const QString &key) {
    QList<int> days;
    const QJsonArray items = r.array(key);
    // Walks by index so that a bad item can be named by its place: under the key weekly_days, [1,
    // "2"] fails as "weekly_days[1]". One bad item fails the whole list; an empty array gives an
    // empty list.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (!item.isDouble()) {
            throw RecordFormatException(QStringLiteral("%1[%2]").arg(key).arg(i), JsonReader::mismatch("number", item));
        }
        // Qt hands out JSON numbers as doubles; the cast drops any fraction, so 2.0 gives 2.
        days.append(static_cast<int>(item.toDouble()));
    }
    return days;
}

// The type reader is a template argument so that it is the one difference between the two
// descriptions; a column added here reaches both.
template<auto TypeReader>
auto describeRule() {
    return record::describe<EventRecurrenceFields>(
        "EventRecurrence",
        record::field("eventId", &EventRecurrenceFields::eventId, "event_id", Read::required),
        record::field("recurrenceType", &EventRecurrenceFields::recurrenceType, "recurrence_type", Read::required, TypeReader),
        record::field("intervalCount", &EventRecurrenceFields::intervalCount, "interval_count", Read::nullable | Read::anyNumber),
        record::field("monthlyByDay", &EventRecurrenceFields::monthlyByDay, "monthly_by_day", Read::orDefault),
        record::field("yearlyMonth", &EventRecurrenceFields::yearlyMonth, "yearly_month", Read::nullable | Read::anyNumber),
        record::field("yearlyDay", &EventRecurrenceFields::yearlyDay, "yearly_day", Read::nullable | Read::anyNumber),
        record::field("recurrenceEndDate", &EventRecurrenceFields::recurrenceEndDate, "recurrence_end_date", Read::nullable),
        record::field("weeklyDays", &EventRecurrenceFields::weeklyDays, "weekly_days", Read::nullable, readDays),
        record::field("monthlyWeekNumber", &EventRecurrenceFields::monthlyWeekNumber, "monthly_week_number",
                      Read::nullable | Read::anyNumber),
        record::field("monthlyWeekday", &EventRecurrenceFields::monthlyWeekday, "monthly_weekday", Read::nullable | Read::anyNumber));
}

const auto kEventRecurrenceFields = describeRule<&readType>();
// Used for reading only, by fromRuleRow.
const auto kLenient = describeRule<&readTypeOrDaily>();

} // namespace

QString toWire(EventRecurrenceType type) {
    switch (type) {
    case EventRecurrenceType::daily: return QStringLiteral("daily");
    case EventRecurrenceType::weekly: return QStringLiteral("weekly");
    case EventRecurrenceType::monthly: return QStringLiteral("monthly");
    case EventRecurrenceType::yearly: return QStringLiteral("yearly");
    }
    // Reached only by a value outside the four enumerators. The switch has no default label, so a
    // compiler that warns about unhandled enumerators can point out a new one.
    return QStringLiteral("daily");
}

std::optional<EventRecurrenceType> eventRecurrenceTypeFromWire(const QString &wire) {
    // The types are listed by hand. A new one must be added here as well as in toWire, or its text
    // would be written by toJson and then refused by fromJson.
    for (const auto type : {EventRecurrenceType::daily, EventRecurrenceType::weekly, EventRecurrenceType::monthly,
                            EventRecurrenceType::yearly}) {
        if (wire == toWire(type)) return type;
    }
    return std::nullopt;
}

QString toString(EventRecurrenceType type) { return QStringLiteral("EventRecurrenceType.") + toWire(type); }

EventRecurrence::EventRecurrence(Fields fields) : _f(std::move(fields)) {}

EventRecurrence EventRecurrence::fromJson(const QJsonObject &json) { return EventRecurrence(kEventRecurrenceFields.readNamed(json)); }
EventRecurrence EventRecurrence::fromRuleRow(const QJsonObject &json) {
    return EventRecurrence(kLenient.readNamed(json));
}
OrderedJsonObject EventRecurrence::toJson() const { return kEventRecurrenceFields.toJson(_f); }
QString EventRecurrence::toString() const { return kEventRecurrenceFields.toString(_f); }
bool EventRecurrence::operator==(const EventRecurrence &other) const { return kEventRecurrenceFields.equal(_f, other._f); }
size_t qHash(const EventRecurrence &rule, size_t seed) { return kEventRecurrenceFields.hash(rule.fields(), seed); }

} // namespace kivelo
