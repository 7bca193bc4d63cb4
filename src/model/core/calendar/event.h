#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/account/user.h"
#include "model/core/calendar/event_alert.h"
#include "model/core/calendar/event_recurrence.h"
#include "model/core/calendar/holiday.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

class LocalTimeBatch;

// What deleting one occurrence of a repeating event removes; never stored.
enum class RecurrenceDeleteMode { thisEventOnly, thisAndFutureEvents, allEvents };
QString toString(RecurrenceDeleteMode mode); // "RecurrenceDeleteMode.allEvents"

// One event, or one occurrence of a repeating event, as the calendar shows it. Changing a value
// means building a new one from a copy of fields().
class Event {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> description = {};
        Timestamp startDatetime = {};
        std::optional<Timestamp> endDatetime = {};
        bool allDay = false;
        QString color = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<Timestamp> deletedAt = {};
        QString groupId = {};
        QString createdUserId = {};
        bool isPrivate = false;
        QList<EventAlert> eventAlerts = {};
        QList<User> joinedUsers = {};
        QList<EventNote> notes = {};
        bool isRecurringEvent = false;
        std::optional<EventRecurrence> recurrenceInfo = {};
        std::optional<QString> location = {};
        bool isHoliday = false;
        bool isOriginalOccurrence = false;
        std::optional<QString> externalEventId = {};
        std::optional<QString> externalCalendarId = {};

        bool operator==(const Fields &) const = default;
    };

    explicit Event(Fields fields);
    static Event fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Event &other) const;

    // The same event with its start, end, creation, update and deletion times as local times.
    Event withLocalTimes() const;
    // The same, converted through `batch` (for the many events of one read), taking this event's
    // fields instead of copying them.
    Event withLocalTimes(LocalTimeBatch &batch) &&;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const Timestamp &startDatetime() const { return _f.startDatetime; }
    const std::optional<Timestamp> &endDatetime() const { return _f.endDatetime; }
    bool allDay() const { return _f.allDay; }
    const QString &color() const { return _f.color; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }
    const QString &groupId() const { return _f.groupId; }
    const QString &createdUserId() const { return _f.createdUserId; }
    bool isPrivate() const { return _f.isPrivate; }
    // Const references to implicitly shared lists: callers cannot change them.
    const QList<EventAlert> &eventAlerts() const { return _f.eventAlerts; }
    const QList<User> &joinedUsers() const { return _f.joinedUsers; }
    const QList<EventNote> &notes() const { return _f.notes; }
    bool isRecurringEvent() const { return _f.isRecurringEvent; }
    const std::optional<EventRecurrence> &recurrenceInfo() const { return _f.recurrenceInfo; }
    const std::optional<QString> &location() const { return _f.location; }
    bool isHoliday() const { return _f.isHoliday; }
    bool isOriginalOccurrence() const { return _f.isOriginalOccurrence; }
    const std::optional<QString> &externalEventId() const { return _f.externalEventId; }
    const std::optional<QString> &externalCalendarId() const { return _f.externalCalendarId; }

private:
    Fields _f;
};

size_t qHash(const Event &event, size_t seed = 0);

// The body of an event row for insert and update; written only.
class CreateEvent {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> description = {};
        Timestamp startDatetime = {};
        Timestamp endDatetime = {};
        bool allDay = false;
        QString color = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        QString groupId = {};
        QString createdUserId = {};
        bool isPrivate = false;
        std::optional<QString> location = {};

        bool operator==(const Fields &) const = default;
    };

    explicit CreateEvent(Fields fields);
    // The 13 keys in order; date-times as UTC instants with milliseconds and "Z".
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const CreateEvent &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }

private:
    Fields _f;
};

size_t qHash(const CreateEvent &event, size_t seed = 0);

} // namespace kivelo
