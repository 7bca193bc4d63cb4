#include "model/core/account/group.h"

#include "foundation/core/json_reader.h"

namespace kivelo {

Group::Group(Fields fields) : _f(std::move(fields)) {}

Group Group::fromJson(const QJsonObject& json) {
    const JsonReader r(json);
    Fields f;
    if (const auto avatar = r.objectOrNull(QStringLiteral("group_avatar"))) {
        f.groupAvatar = GroupAvatar::fromJson(*avatar);
    }
    f.id = r.string(QStringLiteral("id"));
    f.name = r.string(QStringLiteral("name"), QString());
    f.languageCode = r.string(QStringLiteral("language_code"), QStringLiteral("ja"));
    f.createdAt = r.timestamp(QStringLiteral("created_at"));
    f.currencyCode = r.string(QStringLiteral("currency_code"), QStringLiteral("JPY"));
    f.avatarType = r.stringOrNull(QStringLiteral("avatar_type"));
    f.customAvatarImageId = r.stringOrNull(QStringLiteral("custom_avatar_image_id"));
    return Group(std::move(f));
}

QList<Group> Group::fromList(const QJsonArray& list) {
    QList<Group> result;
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

Group Group::copyWithCustomAvatarUrl(std::optional<QString> url) const {
    Fields f = _f;
    f.customAvatarUrl = std::move(url);
    return Group(std::move(f));
}

bool Group::hasCustomAvatar() const {
    return _f.avatarType == QStringLiteral("custom") && _f.customAvatarImageId.has_value();
}

std::optional<QString> Group::avatarUrl() const {
    if (_f.avatarType == QStringLiteral("custom") && _f.customAvatarUrl && !_f.customAvatarUrl->isEmpty()) {
        return _f.customAvatarUrl;
    }
    if (_f.groupAvatar && !_f.groupAvatar->url().isEmpty()) {
        return _f.groupAvatar->url();
    }
    return std::nullopt;
}

}  // namespace kivelo
