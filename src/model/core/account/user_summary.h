#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The minimal member record with which the sign-in check and the group choice find the signed-in
// account's member row: the member id, the account it belongs to (none for profiles without an
// account) and the name.
class UserSummary {
public:
    UserSummary(QString id, std::optional<QString> userId, std::optional<QString> name);

    // Checks `id`, `user_id`, `group_id`, `email`, `name`, `created_at` (must parse as a date) and
    // `is_admin` in this order; the first that fails ends the read with RecordFormatException.
    static UserSummary fromJson(const QJsonObject& json);
    static QList<UserSummary> fromList(const QJsonArray& list);

    const QString& id() const { return _id; }
    const std::optional<QString>& userId() const { return _userId; }
    const std::optional<QString>& name() const { return _name; }

private:
    QString _id;
    std::optional<QString> _userId;
    std::optional<QString> _name;
};

}  // namespace kivelo
