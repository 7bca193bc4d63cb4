#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/app_image.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// Something members buy with their points (`chore_rewards`); inactive marks a deleted reward.
class ChoreReward {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString title = {};
        std::optional<QString> description = {};
        int points = 0;
        std::optional<QString> icon = {};
        std::optional<QString> imageId = {};
        std::optional<AppImage> image = {};
        bool isActive = true;
        int sortOrder = 0;
        std::optional<QString> createdBy = {};
        std::optional<QJsonObject> createdByUserJson = {};
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
    };

    explicit ChoreReward(Fields fields);
    static ChoreReward fromJson(const QJsonObject &json);
    // The list read's reader: points and sort order must be whole numbers, the image is not read.
    static ChoreReward fromListRow(const QJsonObject &json);

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreReward &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const int &points() const { return _f.points; }
    const std::optional<QString> &icon() const { return _f.icon; }
    const std::optional<QString> &imageId() const { return _f.imageId; }
    const std::optional<AppImage> &image() const { return _f.image; }
    const bool &isActive() const { return _f.isActive; }
    const int &sortOrder() const { return _f.sortOrder; }
    const std::optional<QString> &createdBy() const { return _f.createdBy; }
    const std::optional<QJsonObject> &createdByUserJson() const { return _f.createdByUserJson; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const ChoreReward &value, size_t seed = 0);

} // namespace kivelo
