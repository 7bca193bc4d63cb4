#pragma once

#include "foundation/core/timestamp.h"
#include "state/todo/sub_task_input.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// What the todo form holds for one todo, new or existing. A plain record: every change makes a new
// state through copyWith (todoId, groupId and userId are set only by the form's initialisation).
class AddTodoState {
public:
    // An empty optional keeps the field; nullable fields take an optional of an optional so they can
    // be cleared. The clear flags win over a value given for the same field.
    struct Changes {
        std::optional<bool> isLoading = {};
        std::optional<std::optional<QString>> inputTitle = {};
        std::optional<std::optional<QString>> inputDescription = {};
        std::optional<Timestamp> dueDate = {};
        std::optional<bool> includeTime = {};
        std::optional<QString> categoryId = {};
        std::optional<QString> assigneeId = {};
        std::optional<bool> assignedToAll = {};
        std::optional<QList<SubTaskInput>> subTasks = {};
        bool clearDueDate = false;
        bool clearCategoryId = false;
        bool clearAssigneeId = false;
    };

    AddTodoState() = default;
    // The fields only the initialisations set.
    AddTodoState(std::optional<QString> todoId, std::optional<QString> groupId, std::optional<QString> userId)
        : _todoId(std::move(todoId)), _groupId(std::move(groupId)), _userId(std::move(userId)) {}

    AddTodoState copyWith(const Changes &changes) const;

    bool isLoading() const { return _isLoading; }
    const std::optional<QString> &todoId() const { return _todoId; }
    const std::optional<QString> &inputTitle() const { return _inputTitle; }
    const std::optional<QString> &inputDescription() const { return _inputDescription; }
    const std::optional<Timestamp> &dueDate() const { return _dueDate; }
    bool includeTime() const { return _includeTime; }
    const std::optional<QString> &categoryId() const { return _categoryId; }
    const std::optional<QString> &assigneeId() const { return _assigneeId; }
    bool assignedToAll() const { return _assignedToAll; }
    const QList<SubTaskInput> &subTasks() const { return _subTasks; }
    const std::optional<QString> &groupId() const { return _groupId; }
    const std::optional<QString> &userId() const { return _userId; }

private:
    bool _isLoading = false;
    std::optional<QString> _todoId;
    std::optional<QString> _inputTitle;
    std::optional<QString> _inputDescription;
    std::optional<Timestamp> _dueDate;
    bool _includeTime = false;
    std::optional<QString> _categoryId;
    std::optional<QString> _assigneeId;
    bool _assignedToAll = false;
    QList<SubTaskInput> _subTasks;
    std::optional<QString> _groupId;
    std::optional<QString> _userId;
};

} // namespace kivelo
