#include "model/core/todo/create_todo.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using CreateTodoFields = CreateTodo::Fields;

// Built by the form and written, never read.
const auto kCreateTodoFields = record::describe<CreateTodoFields>(
    "CreateTodo",
    record::written("id", &CreateTodoFields::id, "id"),
    record::written("title", &CreateTodoFields::title, "title"),
    record::written("description", &CreateTodoFields::description, "description"),
    record::written("dueDate", &CreateTodoFields::dueDate, "due_date"),
    record::written("categoryId", &CreateTodoFields::categoryId, "category_id"),
    record::written("groupId", &CreateTodoFields::groupId, "group_id"),
    record::written("createdUserId", &CreateTodoFields::createdUserId, "created_user_id"),
    record::written("assigneeId", &CreateTodoFields::assigneeId, "assignee_id"),
    record::written("assignedToAll", &CreateTodoFields::assignedToAll, "assigned_to_all"));

} // namespace

CreateTodo::CreateTodo(Fields fields) : _f(std::move(fields)) {}

OrderedJsonObject CreateTodo::toJson() const { return kCreateTodoFields.toJson(_f); }
QString CreateTodo::toString() const { return kCreateTodoFields.toString(_f); }
bool CreateTodo::operator==(const CreateTodo &other) const { return kCreateTodoFields.equal(_f, other._f); }
size_t qHash(const CreateTodo &input, size_t seed) { return kCreateTodoFields.hash(input.fields(), seed); }

} // namespace kivelo
