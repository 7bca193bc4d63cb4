#include "model/core/todo/create_todo.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = CreateTodo::Fields;

// Built by the form and written, never read.
const auto kFields = record::describe<F>(
    "CreateTodo",
    record::written("id", &F::id, "id"),
    record::written("title", &F::title, "title"),
    record::written("description", &F::description, "description"),
    record::written("dueDate", &F::dueDate, "due_date"),
    record::written("categoryId", &F::categoryId, "category_id"),
    record::written("groupId", &F::groupId, "group_id"),
    record::written("createdUserId", &F::createdUserId, "created_user_id"),
    record::written("assigneeId", &F::assigneeId, "assignee_id"),
    record::written("assignedToAll", &F::assignedToAll, "assigned_to_all"));

} // namespace

CreateTodo::CreateTodo(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateTodo::toJson() const { return kFields.toJson(_f); }
QString CreateTodo::toString() const { return kFields.toString(_f); }
bool CreateTodo::operator==(const CreateTodo &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const CreateTodo &input, size_t seed) { return kFields.hash(input.fields(), seed); }

} // namespace kivelo
