#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/account/user.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The link of a schedule to one member (`chore_schedule_assignees`), with the member row as embedded.
class ChoreScheduleAssignee {
public:
    struct Fields {
        QString scheduleId = {};
        QString userId = {};
        std::optional<QJsonObject> userJson = {};
    };

    explicit ChoreScheduleAssignee(Fields fields);
    static ChoreScheduleAssignee fromJson(const QJsonObject &json);
    // The embedded member row read as a member (read anew on every call); none without a row.
    std::optional<User> user() const;

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreScheduleAssignee &other) const;

    const Fields &fields() const { return _f; }
    const QString &scheduleId() const { return _f.scheduleId; }
    const QString &userId() const { return _f.userId; }
    const std::optional<QJsonObject> &userJson() const { return _f.userJson; }

private:
    Fields _f;
};

size_t qHash(const ChoreScheduleAssignee &value, size_t seed = 0);

} // namespace kivelo
