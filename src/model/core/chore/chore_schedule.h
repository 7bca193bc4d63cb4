/*
 * Declares a schedule as a value type around one Fields struct, which holds the recurrence, the
 * assignment and the time of day side by side. A schedule is made from a filled Fields or from a
 * JSON row and then read through const accessors. It stores the settings without checking them
 * against one another, so code that uses them has to combine them itself.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/chore/chore_category.h"
#include "model/core/chore/chore_enums.h"
#include "model/core/chore/chore_schedule_assignee.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// How a chore repeats (`chore_schedules`), with its embedded category and member links. The
// client only describes recurrences; the backend makes the chores.
class ChoreSchedule {
public:
    // The initializers describe an active daily schedule with interval 1, notifications on and
    // nobody assigned. Code that creates a schedule needs to set only what differs, but the ids
    // and the title start empty and have to be filled in.
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString title = {};
        std::optional<QString> description = {};
        int points = 0;
        std::optional<QString> categoryId = {};
        std::optional<ChoreCategory> category = {};
        ChoreRecurrenceType recurrenceType = ChoreRecurrenceType::daily;
        int recurrenceInterval = 1;
        // Both day lists exist whatever recurrenceType says, so a filled list alone does not tell
        // how the schedule repeats.
        QList<int> weeklyDays = {};
        QList<int> monthlyDays = {};
        // A separate flag from the assignees list: an empty list with this false is a possible
        // state, and it is the starting one.
        bool assignedToAll = false;
        QList<ChoreScheduleAssignee> assignees = {};
        bool rotateAssignees = false;
        // Holds texts, not ChoreScheduleAssignee records, so changing assignees does not change
        // this list; update both where they must agree.
        QList<QString> rotationOrder = {};
        int currentRotationIndex = 0;
        // Hour and minute are optional separately, so test each before dereferencing it.
        std::optional<int> scheduledHour = {};
        std::optional<int> scheduledMinute = {};
        bool isActive = true;
        bool notificationEnabled = true;
        std::optional<QString> createdBy = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit ChoreSchedule(Fields fields);
    static ChoreSchedule fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreSchedule &other) const;

    // Returns a reference into this object; copy the struct if it must outlive the schedule, above
    // all when the schedule is a temporary.
    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const int &points() const { return _f.points; }
    const std::optional<QString> &categoryId() const { return _f.categoryId; }
    const std::optional<ChoreCategory> &category() const { return _f.category; }
    const ChoreRecurrenceType &recurrenceType() const { return _f.recurrenceType; }
    const int &recurrenceInterval() const { return _f.recurrenceInterval; }
    const QList<int> &weeklyDays() const { return _f.weeklyDays; }
    const QList<int> &monthlyDays() const { return _f.monthlyDays; }
    const bool &assignedToAll() const { return _f.assignedToAll; }
    const QList<ChoreScheduleAssignee> &assignees() const { return _f.assignees; }
    const bool &rotateAssignees() const { return _f.rotateAssignees; }
    const QList<QString> &rotationOrder() const { return _f.rotationOrder; }
    const int &currentRotationIndex() const { return _f.currentRotationIndex; }
    const std::optional<int> &scheduledHour() const { return _f.scheduledHour; }
    const std::optional<int> &scheduledMinute() const { return _f.scheduledMinute; }
    const bool &isActive() const { return _f.isActive; }
    const bool &notificationEnabled() const { return _f.notificationEnabled; }
    const std::optional<QString> &createdBy() const { return _f.createdBy; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

// Found by argument-dependent lookup when a schedule is a key in QSet or QHash, which also need
// operator==.
size_t qHash(const ChoreSchedule &value, size_t seed = 0);

} // namespace kivelo
