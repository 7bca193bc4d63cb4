#include "model/core/todo/todo.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using TodoFields = Todo::Fields;

// Written, compared and shown from this table; the todo function's rows have their own shape
// (category embedded, sub-tasks under "subtasks") and are read by the todo data source.
const auto kTodoFields = record::describe<TodoFields>(
    "Todo",
    record::written("id", &TodoFields::id, "id"),
    record::written("title", &TodoFields::title, "title"),
    record::written("description", &TodoFields::description, "description"),
    record::written("isCompleted", &TodoFields::isCompleted, "completed"),
    record::written("dueDate", &TodoFields::dueDate, "due_date"),
    record::written("categoryId", &TodoFields::categoryId, "category_id"),
    record::written("categoryName", &TodoFields::categoryName, "category_name"),
    record::written("categoryColor", &TodoFields::categoryColor, "category_color"),
    record::written("groupId", &TodoFields::groupId, "group_id"),
    record::written("createdUserId", &TodoFields::createdUserId, "created_user_id"),
    record::written("createdAt", &TodoFields::createdAt, "created_at"),
    record::written("updatedAt", &TodoFields::updatedAt, "updated_at"),
    record::written("completedAt", &TodoFields::completedAt, "completed_at"),
    record::written("subTasks", &TodoFields::subTasks, "sub_tasks"),
    record::written("assignedToAll", &TodoFields::assignedToAll, "assigned_to_all"),
    record::written("todoAssignees", &TodoFields::todoAssignees, "todo_assignees"));

} // namespace

Todo::Todo(Fields fields) : _f(std::move(fields)), _contentHash(kTodoFields.hash(_f, 0)) {}

OrderedJsonObject Todo::toJson() const { return kTodoFields.toJson(_f); }
QString Todo::toString() const { return kTodoFields.toString(_f); }
bool Todo::operator==(const Todo &other) const { return kTodoFields.equal(_f, other._f); }
size_t qHash(const Todo &todo, size_t seed) { return kTodoFields.hash(todo.fields(), seed); }

} // namespace kivelo
