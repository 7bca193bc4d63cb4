#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

enum class EventRecurrenceType { daily, weekly, monthly, yearly };

// The wire text is the value's name ("daily" ...).
QString toWire(EventRecurrenceType type);
// Matched exactly; nothing for any other text.
std::optional<EventRecurrenceType> eventRecurrenceTypeFromWire(const QString &wire);
QString toString(EventRecurrenceType type); // "EventRecurrenceType.weekly"

// The repeat rule of an event (table event_recurrences).
//  - daily: every intervalCount days; weekly: every intervalCount weeks on weeklyDays (0 Sunday ..
//    6 Saturday, in the order chosen);
//  - monthly: on the start's day of the month, or with monthlyByDay on the monthlyWeekNumber-th
//    (1..4, -1 last) monthlyWeekday;
//  - yearly: on yearlyMonth/yearlyDay.
// recurrenceEndDate is the last day on which the rule repeats; none means no end.
class EventRecurrence {
public:
    struct Fields {
        QString eventId = {};
        EventRecurrenceType recurrenceType = EventRecurrenceType::daily;
        std::optional<int> intervalCount = {};
        bool monthlyByDay = false;
        std::optional<int> yearlyMonth = {};
        std::optional<int> yearlyDay = {};
        std::optional<Timestamp> recurrenceEndDate = {};
        std::optional<QList<int>> weeklyDays = {};
        std::optional<int> monthlyWeekNumber = {};
        std::optional<int> monthlyWeekday = {};

        bool operator==(const Fields &) const = default;
    };

    explicit EventRecurrence(Fields fields);
    // Strict: an unknown "recurrence_type" fails like a missing one.
    static EventRecurrence fromJson(const QJsonObject &json);
    // Lenient, for a rule row read on its own: an unknown type reads as daily, "monthly_by_day"
    // null as false; any other problem fails.
    static EventRecurrence fromRuleRow(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const EventRecurrence &other) const;

    const Fields &fields() const { return _f; }
    const QString &eventId() const { return _f.eventId; }
    EventRecurrenceType recurrenceType() const { return _f.recurrenceType; }
    const std::optional<int> &intervalCount() const { return _f.intervalCount; }
    bool monthlyByDay() const { return _f.monthlyByDay; }
    const std::optional<int> &yearlyMonth() const { return _f.yearlyMonth; }
    const std::optional<int> &yearlyDay() const { return _f.yearlyDay; }
    const std::optional<Timestamp> &recurrenceEndDate() const { return _f.recurrenceEndDate; }
    const std::optional<QList<int>> &weeklyDays() const { return _f.weeklyDays; }
    const std::optional<int> &monthlyWeekNumber() const { return _f.monthlyWeekNumber; }
    const std::optional<int> &monthlyWeekday() const { return _f.monthlyWeekday; }

private:
    Fields _f;
};

size_t qHash(const EventRecurrence &rule, size_t seed = 0);

} // namespace kivelo
