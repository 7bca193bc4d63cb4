#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/account/user.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One member a todo is assigned to, with the member row as the backend embedded it (unparsed).
class TodoAssignee {
public:
    TodoAssignee(QString todoId, QString userId, std::optional<QJsonObject> userJson);

    // The embedded member row read as a member; none without a row. Read anew on every call, so a
    // row that does not fit the member record fails here, not when the todo is read.
    std::optional<User> user() const;

    OrderedJsonObject toJson() const;
    // "TodoAssignee(todoId: …, userId: …, userJson: {…})"
    QString toString() const;
    bool operator==(const TodoAssignee &) const = default;

    const QString &todoId() const { return _todoId; }
    const QString &userId() const { return _userId; }
    // QJsonObject is implicitly shared and copied on write: the stored row cannot be changed
    // through what is handed out.
    const std::optional<QJsonObject> &userJson() const { return _userJson; }

private:
    QString _todoId;
    QString _userId;
    std::optional<QJsonObject> _userJson;
};

size_t qHash(const TodoAssignee &assignee, size_t seed = 0);

} // namespace kivelo
