#include "model/core/account/group_avatar.h"

#include "foundation/core/json_reader.h"

namespace kivelo {

GroupAvatar::GroupAvatar(QString id, QString name, QString url)
    : _id(std::move(id)), _name(std::move(name)), _url(std::move(url)) {}

GroupAvatar GroupAvatar::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    QString id = r.string(QStringLiteral("id"));
    QString name = r.string(QStringLiteral("name"), QString());
    QString url = r.string(QStringLiteral("url"), QString());
    r.stringOrNull(QStringLiteral("type"));
    return GroupAvatar(std::move(id), std::move(name), std::move(url));
}

}  // namespace kivelo
