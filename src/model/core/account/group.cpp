/*
 * Builds household records from JSON rows and picks the picture to show for each. A field table
 * handles the plain columns and the output, but two pictures bypass its reading: the embedded
 * preset is parsed by hand before the table runs, and the own picture's URL stays empty until a
 * caller attaches one with copyWithCustomAvatarUrl. That method returns a changed copy, so the
 * original keeps its old URL.
 */
#include "model/core/account/group.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using GroupFields = Group::Fields;
using record::Read;

const auto kGroupFields = record::describe<GroupFields>(
    "Group",
    record::field("id", &GroupFields::id, "id", Read::required),
    record::field("name", &GroupFields::name, "name", Read::orDefault),
    record::field("languageCode", &GroupFields::languageCode, "language_code", Read::orDefault),
    record::field("createdAt", &GroupFields::createdAt, "created_at", Read::required),
    record::field("currencyCode", &GroupFields::currencyCode, "currency_code", Read::orDefault),
    record::field("avatarType", &GroupFields::avatarType, "avatar_type", Read::nullable),
    record::field("customAvatarImageId", &GroupFields::customAvatarImageId, "custom_avatar_image_id", Read::nullable),
    record::field("groupAvatar", &GroupFields::groupAvatar, "group_avatar", Read::notRead), // read first, below
    record::field("customAvatarUrl", &GroupFields::customAvatarUrl, "custom_avatar_url", Read::notRead)); // signed later

} // namespace

Group::Group(Fields fields) : _f(std::move(fields)) {}

Group Group::fromJson(const QJsonObject& json) {
    // The embedded picture is checked before the row's own fields.
    std::optional<GroupAvatar> avatar;
    if (const auto object = JsonReader(json).objectOrNull(QStringLiteral("group_avatar"))) {
        avatar = GroupAvatar::fromJson(*object);
    }
    Fields f = kGroupFields.read(json);
    // The table does not read this field, so without this step the parsed picture would be lost.
    f.groupAvatar = std::move(avatar);
    return Group(std::move(f));
}

QList<Group> Group::fromList(const QJsonArray& list) {
    QList<Group> result;
    result.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue item = list.at(i);
        if (!item.isObject()) {
            // The key is the zero-based position: a text as third element is reported as "[2]".
            // The throw ends the whole list, so no partial result is returned.
            throw RecordFormatException(QStringLiteral("[%1]").arg(i), JsonReader::mismatch("object", item));
        }
        result.append(fromJson(item.toObject()));
    }
    return result;
}

OrderedJsonObject Group::toJson() const { return kGroupFields.toJson(_f); }
QString Group::toString() const { return kGroupFields.toString(_f); }
bool Group::operator==(const Group& other) const { return kGroupFields.equal(_f, other._f); }
size_t qHash(const Group& group, size_t seed) { return kGroupFields.hash(group.fields(), seed); }

Group Group::copyWithCustomAvatarUrl(std::optional<QString> url) const {
    Fields f = _f;
    f.customAvatarUrl = std::move(url);
    return Group(std::move(f));
}

// An absent avatarType compares unequal and gives false. True says nothing about the URL, which
// may still be missing.
bool Group::hasCustomAvatar() const {
    return _f.avatarType == QStringLiteral("custom") && _f.customAvatarImageId.has_value();
}

std::optional<QString> Group::avatarUrl() const {
    // Until the URL has been filled in, a custom group falls through to its preset picture, if
    // that has a non-empty URL.
    if (_f.avatarType == QStringLiteral("custom") && _f.customAvatarUrl && !_f.customAvatarUrl->isEmpty()) {
        return _f.customAvatarUrl;
    }
    if (_f.groupAvatar && !_f.groupAvatar->url().isEmpty()) {
        return _f.groupAvatar->url();
    }
    return std::nullopt;
}

}  // namespace kivelo
