#include "model/core/todo/todo_assignee.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using TodoAssigneeFields = TodoAssignee::Fields;
using record::Read;

const auto kTodoAssigneeFields = record::describe<TodoAssigneeFields>(
    "TodoAssignee",
    record::field("todoId", &TodoAssigneeFields::todoId, "todo_id", Read::notRead), // always the enclosing todo's
    record::field("userId", &TodoAssigneeFields::userId, "user_id", Read::required),
    record::field("userJson", &TodoAssigneeFields::userJson, "user", Read::nullable));

} // namespace

TodoAssignee::TodoAssignee(Fields fields) : _f(std::move(fields)) {}

TodoAssignee::TodoAssignee(QString todoId, QString userId, std::optional<QJsonObject> userJson)
    : _f{std::move(todoId), std::move(userId), std::move(userJson)} {}

TodoAssignee TodoAssignee::fromJson(const QJsonObject &json, const QString &todoId) {
    Fields f = kTodoAssigneeFields.read(json);
    f.todoId = todoId;
    return TodoAssignee(std::move(f));
}

std::optional<User> TodoAssignee::user() const {
    // An assignee without a row is a normal case, as the table lets it be null. The check has to
    // come first, since dereferencing an empty optional is undefined.
    if (!_f.userJson) {
        return std::nullopt;
    }
    return User::fromJson(*_f.userJson);
}

OrderedJsonObject TodoAssignee::toJson() const { return kTodoAssigneeFields.toJson(_f); }
QString TodoAssignee::toString() const { return kTodoAssigneeFields.toString(_f); }
bool TodoAssignee::operator==(const TodoAssignee &other) const { return kTodoAssigneeFields.equal(_f, other._f); }
size_t qHash(const TodoAssignee &assignee, size_t seed) { return kTodoAssigneeFields.hash(assignee.fields(), seed); }

} // namespace kivelo
