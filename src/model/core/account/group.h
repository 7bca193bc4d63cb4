#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/account/group_avatar.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One household row. `customAvatarUrl` is not part of the row: the group data source fills it in
// with the signed URL of the household's own picture.
class Group {
public:
    struct Fields {
        QString id;
        QString name;
        QString languageCode = QStringLiteral("ja");
        Timestamp createdAt;
        QString currencyCode = QStringLiteral("JPY");
        std::optional<QString> avatarType;
        std::optional<QString> customAvatarImageId;
        std::optional<GroupAvatar> groupAvatar;
        std::optional<QString> customAvatarUrl;

        bool operator==(const Fields& other) const = default;
    };

    explicit Group(Fields fields);

    // Checks `group_avatar` first, then `id`, `name`, `language_code`, `created_at`,
    // `currency_code`, `avatar_type` and `custom_avatar_image_id`; the first value of the wrong
    // type fails with RecordFormatException.
    static Group fromJson(const QJsonObject& json);
    static QList<Group> fromList(const QJsonArray& list);
    // The row's keys in field order, then `custom_avatar_url`.
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Group& other) const;

    // This group with `customAvatarUrl` replaced.
    Group copyWithCustomAvatarUrl(std::optional<QString> url) const;

    const QString& id() const { return _f.id; }
    const QString& name() const { return _f.name; }
    const QString& languageCode() const { return _f.languageCode; }
    const Timestamp& createdAt() const { return _f.createdAt; }
    const QString& currencyCode() const { return _f.currencyCode; }
    const std::optional<QString>& avatarType() const { return _f.avatarType; }
    const std::optional<QString>& customAvatarImageId() const { return _f.customAvatarImageId; }
    const std::optional<GroupAvatar>& groupAvatar() const { return _f.groupAvatar; }
    const std::optional<QString>& customAvatarUrl() const { return _f.customAvatarUrl; }
    const Fields& fields() const { return _f; }

    // The household uses an own uploaded picture (its URL is resolved separately).
    bool hasCustomAvatar() const;
    // The picture to show: the own picture's URL, else the preset picture's, else nothing.
    std::optional<QString> avatarUrl() const;

private:
    Fields _f;
};

size_t qHash(const Group& group, size_t seed = 0);

}  // namespace kivelo
