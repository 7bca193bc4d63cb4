#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/chore/chore_assignee.h"
#include "model/core/chore/chore_category.h"
#include "model/core/chore/chore_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivelo {

// A household task due on one day, worth points (`chores`), with its embedded category, assignees
// and completing member. A chore assigned to all has no assignee rows.
class Chore {
public:
    struct Fields {
        QString id = {};
        std::optional<QString> scheduleId = {};
        QString groupId = {};
        QString title = {};
        std::optional<QString> description = {};
        int points = 0;
        Timestamp dueDate = {};
        std::optional<int> scheduledHour = {};
        std::optional<int> scheduledMinute = {};
        ChoreStatus status = ChoreStatus::pending;
        std::optional<Timestamp> completedAt = {};
        std::optional<QString> completedBy = {};
        std::optional<QJsonObject> completedByUserJson = {};
        std::optional<QString> categoryId = {};
        std::optional<ChoreCategory> category = {};
        QList<ChoreAssignee> assignees = {};
        bool assignedToAll = false;
        std::optional<QString> createdBy = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit Chore(Fields fields);
    static Chore fromJson(const QJsonObject &json);
    // "9:05" (hour without, minute with a leading zero; no minute counts as 0); none without an hour.
    std::optional<QString> scheduledTimeLabel() const;

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Chore &other) const;

    const Fields &fields() const { return *_f; }
    const QString &id() const { return _f->id; }
    const std::optional<QString> &scheduleId() const { return _f->scheduleId; }
    const QString &groupId() const { return _f->groupId; }
    const QString &title() const { return _f->title; }
    const std::optional<QString> &description() const { return _f->description; }
    const int &points() const { return _f->points; }
    const Timestamp &dueDate() const { return _f->dueDate; }
    const std::optional<int> &scheduledHour() const { return _f->scheduledHour; }
    const std::optional<int> &scheduledMinute() const { return _f->scheduledMinute; }
    const ChoreStatus &status() const { return _f->status; }
    const std::optional<Timestamp> &completedAt() const { return _f->completedAt; }
    const std::optional<QString> &completedBy() const { return _f->completedBy; }
    const std::optional<QJsonObject> &completedByUserJson() const { return _f->completedByUserJson; }
    const std::optional<QString> &categoryId() const { return _f->categoryId; }
    const std::optional<ChoreCategory> &category() const { return _f->category; }
    const QList<ChoreAssignee> &assignees() const { return _f->assignees; }
    const bool &assignedToAll() const { return _f->assignedToAll; }
    const std::optional<QString> &createdBy() const { return _f->createdBy; }
    const std::optional<Timestamp> &createdAt() const { return _f->createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f->updatedAt; }

    // A hash of every field, worked out when the chore is made (off the window's thread for a
    // long answer): a reloaded list of thousands tells its changed chores by this number alone.
    size_t contentHash() const { return _contentHash; }

private:
    // Shared: the day's lists of thousands of chores are copied, sorted and compared on every reload.
    std::shared_ptr<const Fields> _f;
    size_t _contentHash = 0;
};

size_t qHash(const Chore &value, size_t seed = 0);

} // namespace kivelo
