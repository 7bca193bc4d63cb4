#include "model/core/todo/todo_assignee.h"

#include <QHashFunctions>
#include <QJsonDocument>

namespace kivelo {

TodoAssignee::TodoAssignee(QString todoId, QString userId, std::optional<QJsonObject> userJson)
    : _todoId(std::move(todoId)), _userId(std::move(userId)), _userJson(std::move(userJson)) {}

std::optional<User> TodoAssignee::user() const {
    if (!_userJson) {
        return std::nullopt;
    }
    return User::fromJson(*_userJson);
}

OrderedJsonObject TodoAssignee::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("todo_id"), _todoId).insert(QStringLiteral("user_id"), _userId);
    if (_userJson) {
        json.insert(QStringLiteral("user"), QJsonValue(*_userJson));
    } else {
        json.insert(QStringLiteral("user"), QJsonValue(QJsonValue::Null));
    }
    return json;
}

QString TodoAssignee::toString() const {
    const QString user = _userJson ? QString::fromUtf8(QJsonDocument(*_userJson).toJson(QJsonDocument::Compact))
                                   : QStringLiteral("null");
    return QStringLiteral("TodoAssignee(todoId: %1, userId: %2, userJson: %3)").arg(_todoId, _userId, user);
}

size_t qHash(const TodoAssignee &a, size_t seed) {
    return qHashMulti(seed, QStringLiteral("TodoAssignee"), a.todoId(), a.userId(), a.userJson().has_value(),
                      a.userJson() ? qHash(*a.userJson()) : size_t(0));
}

} // namespace kivelo
