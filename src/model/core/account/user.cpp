#include "model/core/account/user.h"

#include "foundation/core/json_reader.h"
#include "model/core/account/record_text.h"

#include <QHash>

namespace kivelo {

User::User(Fields fields) : _f(std::move(fields)) {}

User User::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    Fields f;
    std::optional<QJsonObject> avatarObject;
    try {
        f.id = r.string(QStringLiteral("id"));
        f.groupId = r.stringOrNull(QStringLiteral("group_id"));
        f.email = r.stringOrNull(QStringLiteral("email"));
        f.name = r.stringOrNull(QStringLiteral("name"));
        f.createdAt = r.timestamp(QStringLiteral("created_at"));
        f.updatedAt = r.timestampOrNull(QStringLiteral("updated_at"));
        f.deletedAt = r.timestampOrNull(QStringLiteral("deleted_at"));
        avatarObject = r.objectOrNull(QStringLiteral("avatar"));
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "User");
    }
    if (avatarObject) {
        f.avatar = Avatar::fromJson(*avatarObject); // its failure names the avatar's key and record
    }
    try {
        f.isAdmin = r.boolean(QStringLiteral("is_admin"), false);
        f.avatarType = r.stringOrNull(QStringLiteral("avatar_type"));
        f.customAvatarImageId = r.stringOrNull(QStringLiteral("custom_avatar_image_id"));
        f.isVirtual = r.boolean(QStringLiteral("is_virtual"), false);
        f.isAlbumUser = r.boolean(QStringLiteral("is_album_user"), false);
        if (const auto wire = r.stringOrNull(QStringLiteral("profile_type"))) {
            const auto type = userProfileTypeFromWire(*wire);
            if (!type) {
                throw RecordFormatException(QStringLiteral("profile_type"),
                                            QStringLiteral("unknown profile type \"%1\"").arg(*wire));
            }
            f.profileType = *type;
        }
        f.showInCalendar = r.boolean(QStringLiteral("show_in_calendar"), true);
        f.allowTodoAssign = r.boolean(QStringLiteral("allow_todo_assign"), true);
        f.showInChore = r.boolean(QStringLiteral("show_in_chore"), true);
        f.pointCardColor = r.string(QStringLiteral("point_card_color"), QStringLiteral("theme"));
    } catch (const RecordFormatException& e) {
        throw RecordText::inRecord(e, "User");
    }
    return User(std::move(f));
}

QList<User> User::fromList(const QJsonArray& list) {
    QList<User> users;
    users.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject()) {
            throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", item));
        }
        users.append(fromJson(item.toObject()));
    }
    return users;
}

OrderedJsonObject User::toJson() const {
    OrderedJsonObject json;
    json.insert(QStringLiteral("id"), _f.id)
        .insert(QStringLiteral("group_id"), _f.groupId)
        .insert(QStringLiteral("email"), _f.email)
        .insert(QStringLiteral("name"), _f.name)
        .insert(QStringLiteral("created_at"), _f.createdAt)
        .insert(QStringLiteral("updated_at"), _f.updatedAt)
        .insert(QStringLiteral("deleted_at"), _f.deletedAt);
    if (_f.avatar) {
        json.insert(QStringLiteral("avatar"), _f.avatar->toJson());
    } else {
        json.insert(QStringLiteral("avatar"), QJsonValue(QJsonValue::Null));
    }
    json.insert(QStringLiteral("is_admin"), _f.isAdmin)
        .insert(QStringLiteral("avatar_type"), _f.avatarType)
        .insert(QStringLiteral("custom_avatar_image_id"), _f.customAvatarImageId)
        .insert(QStringLiteral("is_virtual"), _f.isVirtual)
        .insert(QStringLiteral("is_album_user"), _f.isAlbumUser)
        .insert(QStringLiteral("profile_type"), toWire(_f.profileType))
        .insert(QStringLiteral("show_in_calendar"), _f.showInCalendar)
        .insert(QStringLiteral("allow_todo_assign"), _f.allowTodoAssign)
        .insert(QStringLiteral("show_in_chore"), _f.showInChore)
        .insert(QStringLiteral("point_card_color"), _f.pointCardColor);
    return json;
}

bool User::hasCustomAvatar() const {
    return _f.avatarType == QStringLiteral("custom") && _f.customAvatarImageId.has_value();
}

QString User::toString() const {
    const QString avatar = _f.avatar ? _f.avatar->toString() : QStringLiteral("null");
    QString text = QStringLiteral("User(id: ") + _f.id;
    const auto field = [&text](const char* name, const QString& value) {
        text += QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(": ") + value;
    };
    field("groupId", RecordText::of(_f.groupId));
    field("email", RecordText::of(_f.email));
    field("name", RecordText::of(_f.name));
    field("createdAt", RecordText::of(_f.createdAt));
    field("updatedAt", RecordText::of(_f.updatedAt));
    field("deletedAt", RecordText::of(_f.deletedAt));
    field("avatar", avatar);
    field("isAdmin", RecordText::of(_f.isAdmin));
    field("avatarType", RecordText::of(_f.avatarType));
    field("customAvatarImageId", RecordText::of(_f.customAvatarImageId));
    field("isVirtual", RecordText::of(_f.isVirtual));
    field("isAlbumUser", RecordText::of(_f.isAlbumUser));
    field("profileType", kivelo::toString(_f.profileType));
    field("showInCalendar", RecordText::of(_f.showInCalendar));
    field("allowTodoAssign", RecordText::of(_f.allowTodoAssign));
    field("showInChore", RecordText::of(_f.showInChore));
    field("pointCardColor", _f.pointCardColor);
    return text + QLatin1Char(')');
}

size_t qHash(const User& u, size_t seed) {
    const auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    const auto time = [](const std::optional<Timestamp>& v) { return v ? v->toIso8601() : QString(); };
    seed = qHashMulti(seed, QStringLiteral("User"), u.id(), text(u.groupId()), text(u.email()), text(u.name()),
                      u.createdAt().toIso8601(), time(u.updatedAt()), time(u.deletedAt()));
    seed = qHashMulti(seed, u.avatar() ? qHash(*u.avatar()) : size_t(0), u.isAdmin(), text(u.avatarType()),
                      text(u.customAvatarImageId()), u.isVirtual(), u.isAlbumUser(),
                      static_cast<int>(u.profileType()));
    return qHashMulti(seed, u.showInCalendar(), u.allowTodoAssign(), u.showInChore(), u.pointCardColor());
}

}  // namespace kivelo
