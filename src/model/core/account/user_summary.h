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
    struct Fields {
        QString id = {};
        std::optional<QString> userId = {};
        std::optional<QString> name = {};
    };

    explicit UserSummary(Fields fields);
    UserSummary(QString id, std::optional<QString> userId, std::optional<QString> name);

    // Reads `id`, `user_id` and `name`, then checks `group_id`, `email`, `created_at` (must parse as
    // a date) and `is_admin`; the first that fails ends the read with RecordFormatException.
    static UserSummary fromJson(const QJsonObject& json);
    static QList<UserSummary> fromList(const QJsonArray& list);

    const QString& id() const { return _f.id; }
    const std::optional<QString>& userId() const { return _f.userId; }
    const std::optional<QString>& name() const { return _f.name; }

private:
    Fields _f;
};

}  // namespace kivelo
