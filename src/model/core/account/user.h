#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/account/avatar.h"
#include "model/core/account/user_profile_type.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One member row: a person's (or profile's) place in one household. `id` is the member id that
// the client saves and sends; the account id (`user_id`) is deliberately not kept here.
class User {
public:
    struct Fields {
        QString id;
        std::optional<QString> groupId;
        std::optional<QString> email;
        std::optional<QString> name;
        Timestamp createdAt;
        std::optional<Timestamp> updatedAt;
        std::optional<Timestamp> deletedAt;
        std::optional<Avatar> avatar;
        bool isAdmin = false;
        std::optional<QString> avatarType;
        std::optional<QString> customAvatarImageId;
        bool isVirtual = false;
        bool isAlbumUser = false;
        UserProfileType profileType = UserProfileType::human;
        bool showInCalendar = true;
        bool allowTodoAssign = true;
        bool showInChore = true;
        QString pointCardColor = QStringLiteral("theme");

        bool operator==(const Fields& other) const = default;
    };

    explicit User(Fields fields);

    // Strict reader. The first field of the wrong type fails with RecordFormatException naming
    // the key and this record; a failure of the embedded avatar passes through as the avatar's.
    static User fromJson(const QJsonObject& json);
    // Each object read in order; an element that is not an object fails.
    static QList<User> fromList(const QJsonArray& list);
    // The eighteen keys in field order.
    OrderedJsonObject toJson() const;

    const QString& id() const { return _f.id; }
    const std::optional<QString>& groupId() const { return _f.groupId; }
    const std::optional<QString>& email() const { return _f.email; }
    const std::optional<QString>& name() const { return _f.name; }
    const Timestamp& createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp>& updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp>& deletedAt() const { return _f.deletedAt; }
    const std::optional<Avatar>& avatar() const { return _f.avatar; }
    bool isAdmin() const { return _f.isAdmin; }
    const std::optional<QString>& avatarType() const { return _f.avatarType; }
    const std::optional<QString>& customAvatarImageId() const { return _f.customAvatarImageId; }
    bool isVirtual() const { return _f.isVirtual; }
    bool isAlbumUser() const { return _f.isAlbumUser; }
    UserProfileType profileType() const { return _f.profileType; }
    bool showInCalendar() const { return _f.showInCalendar; }
    bool allowTodoAssign() const { return _f.allowTodoAssign; }
    bool showInChore() const { return _f.showInChore; }
    const QString& pointCardColor() const { return _f.pointCardColor; }

    // The member uses an own uploaded picture.
    bool hasCustomAvatar() const;

    // "User(id: …, groupId: …, …)" over the eighteen fields in order.
    QString toString() const;

    bool operator==(const User& other) const;

    const Fields& fields() const { return _f; }

private:
    Fields _f;
};

size_t qHash(const User& user, size_t seed = 0);

}  // namespace kivelo
