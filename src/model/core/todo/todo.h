#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/todo/sub_task.h"
#include "model/core/todo/todo_assignee.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// A todo of a household with its sub-tasks and assignees as the backend returned them. Changes
// are written to the backend and the todo is read again, so there is no copy-with.
class Todo {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> description = {};
        bool isCompleted = false;
        std::optional<Timestamp> dueDate = {};
        std::optional<QString> categoryId = {};
        std::optional<QString> categoryName = {};
        std::optional<QString> categoryColor = {};
        QString groupId = {};
        QString createdUserId = {};
        Timestamp createdAt = {};
        Timestamp updatedAt = {};
        std::optional<Timestamp> completedAt = {};
        QList<SubTask> subTasks = {};
        bool assignedToAll = false;
        QList<TodoAssignee> todoAssignees = {};

        bool operator==(const Fields &) const = default;
    };

    explicit Todo(Fields fields);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Todo &other) const;

    const Fields &fields() const { return _f; }

    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    bool isCompleted() const { return _f.isCompleted; }
    const std::optional<Timestamp> &dueDate() const { return _f.dueDate; }
    const std::optional<QString> &categoryId() const { return _f.categoryId; }
    const std::optional<QString> &categoryName() const { return _f.categoryName; }
    const std::optional<QString> &categoryColor() const { return _f.categoryColor; }
    const QString &groupId() const { return _f.groupId; }
    const QString &createdUserId() const { return _f.createdUserId; }
    const Timestamp &createdAt() const { return _f.createdAt; }
    const Timestamp &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &completedAt() const { return _f.completedAt; }
    // Handed out as const references to implicitly shared lists: callers cannot change them.
    const QList<SubTask> &subTasks() const { return _f.subTasks; }
    bool assignedToAll() const { return _f.assignedToAll; }
    const QList<TodoAssignee> &todoAssignees() const { return _f.todoAssignees; }

    // A hash of every field, worked out when the todo is made (its text is at hand then): a list
    // of thousands tells its changed todos from the ones shown by this number alone, without
    // reading each todo's texts again.
    size_t contentHash() const { return _contentHash; }

private:
    Fields _f;
    size_t _contentHash = 0;
};

size_t qHash(const Todo &todo, size_t seed = 0);

} // namespace kivelo
