#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/account/user.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One member a chore was given to (`chore_assignees`), with the member row as embedded.
class ChoreAssignee {
public:
    struct Fields {
        QString choreId = {};
        QString userId = {};
        std::optional<QJsonObject> userJson = {};
    };

    explicit ChoreAssignee(Fields fields);
    static ChoreAssignee fromJson(const QJsonObject &json);
    // The embedded member row read as a member (read anew on every call); none without a row.
    std::optional<User> user() const;

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreAssignee &other) const;

    const Fields &fields() const { return _f; }
    const QString &choreId() const { return _f.choreId; }
    const QString &userId() const { return _f.userId; }
    const std::optional<QJsonObject> &userJson() const { return _f.userJson; }

private:
    Fields _f;
};

size_t qHash(const ChoreAssignee &value, size_t seed = 0);

} // namespace kivelo
