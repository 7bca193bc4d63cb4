/*
 * Holds the small preset picture record of a household and converts it to and from JSON, with one
 * field table behind reading, output, equality and hashing.
 */
#include "model/core/account/group_avatar.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using GroupAvatarFields = GroupAvatar::Fields;
using record::Read;

const auto kGroupAvatarFields = record::describe<GroupAvatarFields>(
    "GroupAvatar",
    record::field("id", &GroupAvatarFields::id, "id", Read::required),
    record::field("name", &GroupAvatarFields::name, "name", Read::orDefault),
    record::field("url", &GroupAvatarFields::url, "url", Read::orDefault));

} // namespace

GroupAvatar::GroupAvatar(Fields fields) : _f(std::move(fields)) {}

GroupAvatar::GroupAvatar(QString id, QString name, QString url) : _f{std::move(id), std::move(name), std::move(url)} {}

GroupAvatar GroupAvatar::fromJson(const QJsonObject& json) {
    GroupAvatar avatar(kGroupAvatarFields.read(json));
    // Called only for its check; the result is dropped. It runs after the table's read, so a row
    // with both a bad `id` and a bad `type` reports the `id`.
    JsonReader(json).stringOrNull(QStringLiteral("type"));
    return avatar;
}

OrderedJsonObject GroupAvatar::toJson() const { return kGroupAvatarFields.toJson(_f); }
QString GroupAvatar::toString() const { return kGroupAvatarFields.toString(_f); }
bool GroupAvatar::operator==(const GroupAvatar& other) const { return kGroupAvatarFields.equal(_f, other._f); }
size_t qHash(const GroupAvatar& avatar, size_t seed) { return kGroupAvatarFields.hash(avatar.fields(), seed); }

}  // namespace kivelo
