#include "model/core/todo/todo_assignee.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = TodoAssignee::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "TodoAssignee",
    record::field("todoId", &F::todoId, "todo_id", Read::notRead), // always the enclosing todo's
    record::field("userId", &F::userId, "user_id", Read::required),
    record::field("userJson", &F::userJson, "user", Read::nullable));

} // namespace

TodoAssignee::TodoAssignee(Fields fields) : _f(std::move(fields)) {}

TodoAssignee::TodoAssignee(QString todoId, QString userId, std::optional<QJsonObject> userJson)
    : _f{std::move(todoId), std::move(userId), std::move(userJson)} {}

TodoAssignee TodoAssignee::fromJson(const QJsonObject &json, const QString &todoId) {
    Fields f = kFields.read(json);
    f.todoId = todoId;
    return TodoAssignee(std::move(f));
}

std::optional<User> TodoAssignee::user() const {
    if (!_f.userJson) {
        return std::nullopt;
    }
    return User::fromJson(*_f.userJson);
}

OrderedJsonObject TodoAssignee::toJson() const { return kFields.toJson(_f); }
QString TodoAssignee::toString() const { return kFields.toString(_f); }
bool TodoAssignee::operator==(const TodoAssignee &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const TodoAssignee &assignee, size_t seed) { return kFields.hash(assignee.fields(), seed); }

} // namespace kivelo
