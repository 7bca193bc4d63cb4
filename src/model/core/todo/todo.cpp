#include "model/core/todo/todo.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = Todo::Fields;

// Written, compared and shown from this table; the todo function's rows have their own shape
// (category embedded, sub-tasks under "subtasks") and are read by the todo data source.
const auto kFields = record::describe<F>(
    "Todo",
    record::written("id", &F::id, "id"),
    record::written("title", &F::title, "title"),
    record::written("description", &F::description, "description"),
    record::written("isCompleted", &F::isCompleted, "completed"),
    record::written("dueDate", &F::dueDate, "due_date"),
    record::written("categoryId", &F::categoryId, "category_id"),
    record::written("categoryName", &F::categoryName, "category_name"),
    record::written("categoryColor", &F::categoryColor, "category_color"),
    record::written("groupId", &F::groupId, "group_id"),
    record::written("createdUserId", &F::createdUserId, "created_user_id"),
    record::written("createdAt", &F::createdAt, "created_at"),
    record::written("updatedAt", &F::updatedAt, "updated_at"),
    record::written("completedAt", &F::completedAt, "completed_at"),
    record::written("subTasks", &F::subTasks, "sub_tasks"),
    record::written("assignedToAll", &F::assignedToAll, "assigned_to_all"),
    record::written("todoAssignees", &F::todoAssignees, "todo_assignees"));

} // namespace

Todo::Todo(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject Todo::toJson() const { return kFields.toJson(_f); }
QString Todo::toString() const { return kFields.toString(_f); }
bool Todo::operator==(const Todo &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const Todo &todo, size_t seed) { return kFields.hash(todo.fields(), seed); }

} // namespace kivelo
