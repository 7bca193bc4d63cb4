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
    struct Fields {
        QString todoId = {};
        QString userId = {};
        std::optional<QJsonObject> userJson = {};
    };

    explicit TodoAssignee(Fields fields);
    TodoAssignee(QString todoId, QString userId, std::optional<QJsonObject> userJson);

    // An assignee as embedded in its todo by the todo function ({"user_id", "user"}); it belongs
    // to `todoId`.
    static TodoAssignee fromJson(const QJsonObject &json, const QString &todoId);

    // The embedded member row read as a member; none without a row. Read anew on every call, so a
    // row that does not fit the member record fails here, not when the todo is read.
    std::optional<User> user() const;

    OrderedJsonObject toJson() const;
    // "TodoAssignee(todoId: …, userId: …, userJson: {…})"
    QString toString() const;
    bool operator==(const TodoAssignee &other) const;

    const Fields &fields() const { return _f; }
    const QString &todoId() const { return _f.todoId; }
    const QString &userId() const { return _f.userId; }
    // QJsonObject is implicitly shared and copied on write: the stored row cannot be changed
    // through what is handed out.
    const std::optional<QJsonObject> &userJson() const { return _f.userJson; }

private:
    Fields _f;
};

size_t qHash(const TodoAssignee &assignee, size_t seed = 0);

} // namespace kivelo
