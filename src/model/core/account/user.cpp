/*
 * Turns member rows into typed records and back, one at a time or as a list. A single field table
 * drives reading, JSON and text output, equality and hashing; the embedded avatar and the profile
 * type plug their own reader functions into it. Exceptions from a field pass through fromJson and
 * fromList uncaught, so callers get a complete result or none.
 */
#include "model/core/account/user.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using UserFields = User::Fields;
using record::Read;

// The embedded preset avatar; its own failures name its key and record.
Avatar readAvatar(const JsonReader& r, const QString& key) { return Avatar::fromJson(r.object(key)); }

// A wire text matched exactly; any other text is a format error.
UserProfileType readProfileType(const JsonReader& r, const QString& key) {
    // An unknown text is an error and does not fall back to the default: "Pet" throws, because the
    // match is case-sensitive, while "album_only" gives albumOnly.
    const QString wire = r.string(key);
    const auto type = userProfileTypeFromWire(wire);
    if (!type) {
        throw RecordFormatException(key, QStringLiteral("unknown profile type \"%1\"").arg(wire));
    }
    return *type;
}

const auto kUserFields = record::describe<UserFields>(
    "User",
    record::field("id", &UserFields::id, "id", Read::required),
    record::field("groupId", &UserFields::groupId, "group_id", Read::nullable),
    record::field("email", &UserFields::email, "email", Read::nullable),
    record::field("name", &UserFields::name, "name", Read::nullable),
    record::field("createdAt", &UserFields::createdAt, "created_at", Read::required),
    record::field("updatedAt", &UserFields::updatedAt, "updated_at", Read::nullable),
    record::field("deletedAt", &UserFields::deletedAt, "deleted_at", Read::nullable),
    record::field("avatar", &UserFields::avatar, "avatar", Read::nullable, readAvatar),
    record::field("isAdmin", &UserFields::isAdmin, "is_admin", Read::orDefault),
    record::field("avatarType", &UserFields::avatarType, "avatar_type", Read::nullable),
    record::field("customAvatarImageId", &UserFields::customAvatarImageId, "custom_avatar_image_id", Read::nullable),
    record::field("isVirtual", &UserFields::isVirtual, "is_virtual", Read::orDefault),
    record::field("isAlbumUser", &UserFields::isAlbumUser, "is_album_user", Read::orDefault),
    record::field("profileType", &UserFields::profileType, "profile_type", Read::orDefault, readProfileType),
    record::field("showInCalendar", &UserFields::showInCalendar, "show_in_calendar", Read::orDefault),
    record::field("allowTodoAssign", &UserFields::allowTodoAssign, "allow_todo_assign", Read::orDefault),
    record::field("showInChore", &UserFields::showInChore, "show_in_chore", Read::orDefault),
    record::field("pointCardColor", &UserFields::pointCardColor, "point_card_color", Read::orDefault));

} // namespace

User::User(Fields fields) : _f(std::move(fields)) {}

User User::fromJson(const QJsonObject& json) { return User(kUserFields.readNamed(json)); }

QList<User> User::fromList(const QJsonArray& list) {
    QList<User> users;
    users.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject()) {
            // A non-object is named by its position, "[0]" for the first. A failure inside an
            // object carries that record's own key, with no position added here.
            throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", item));
        }
        users.append(fromJson(item.toObject()));
    }
    return users;
}

OrderedJsonObject User::toJson() const { return kUserFields.toJson(_f); }
QString User::toString() const { return kUserFields.toString(_f); }
bool User::operator==(const User& other) const { return kUserFields.equal(_f, other._f); }
size_t qHash(const User& user, size_t seed) { return kUserFields.hash(user.fields(), seed); }

// Needs both the type and the image id; a member marked "custom" without an id counts as having no
// own picture.
bool User::hasCustomAvatar() const {
    return _f.avatarType == QStringLiteral("custom") && _f.customAvatarImageId.has_value();
}

}  // namespace kivelo
