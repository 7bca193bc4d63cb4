#include "model/core/account/user_summary.h"

#include "foundation/core/json_reader.h"

namespace kivelo {

UserSummary::UserSummary(QString id, std::optional<QString> userId, std::optional<QString> name)
    : _id(std::move(id)), _userId(std::move(userId)), _name(std::move(name)) {}

UserSummary UserSummary::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    QString id = r.string(QStringLiteral("id"));
    auto userId = r.stringOrNull(QStringLiteral("user_id"));
    r.stringOrNull(QStringLiteral("group_id"));
    r.stringOrNull(QStringLiteral("email"));
    auto name = r.stringOrNull(QStringLiteral("name"));
    r.timestamp(QStringLiteral("created_at"));
    r.booleanOrNull(QStringLiteral("is_admin"));
    return UserSummary(std::move(id), std::move(userId), std::move(name));
}

QList<UserSummary> UserSummary::fromList(const QJsonArray& list) {
    QList<UserSummary> result;
    result.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject()) {
            throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", item));
        }
        result.append(fromJson(item.toObject()));
    }
    return result;
}

}  // namespace kivelo
