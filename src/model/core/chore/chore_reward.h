/*
 * Declares a reward's data struct and the record class over it. A row can come in by the table's
 * mapping or by fromListRow, and both end in the same type, so the object itself does not show
 * which reader made it. Code that needs the image has to know where the reward came from.
 */
#pragma once

#include "foundation/core/table_record.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/app_image.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// Something members buy with their points (`chore_rewards`); inactive marks a deleted reward.
struct ChoreRewardFields {
    QString id = {};
    QString groupId = {};
    QString title = {};
    std::optional<QString> description = {};
    int points = 0;
    std::optional<QString> icon = {};
    std::optional<QString> imageId = {};
    // Empty after fromListRow even when the row carries an image, so an empty value does not prove
    // that the reward has none; compare imageId.
    std::optional<AppImage> image = {};
    // Fields filled in by code start out active unless this is set to false.
    bool isActive = true;
    int sortOrder = 0;
    std::optional<QString> createdBy = {};
    std::optional<QJsonObject> createdByUserJson = {};
    std::optional<Timestamp> createdAt = {};
    std::optional<Timestamp> updatedAt = {};
};

// The inherited constructors take a filled ChoreRewardFields; fromListRow uses this to wrap the
// fields it has corrected.
class ChoreReward : public TableRecord<ChoreReward, ChoreRewardFields> {
public:
    using TableRecord::TableRecord;

    static const RecordTable<ChoreRewardFields> &table();

    // The list read's reader: points and sort order must be whole numbers, the image is not read.
    static ChoreReward fromListRow(const QJsonObject &json);

    const QString &id() const { return fields().id; }
    const QString &groupId() const { return fields().groupId; }
    const QString &title() const { return fields().title; }
    const std::optional<QString> &description() const { return fields().description; }
    const int &points() const { return fields().points; }
    const std::optional<QString> &icon() const { return fields().icon; }
    const std::optional<QString> &imageId() const { return fields().imageId; }
    const std::optional<AppImage> &image() const { return fields().image; }
    const bool &isActive() const { return fields().isActive; }
    const int &sortOrder() const { return fields().sortOrder; }
    const std::optional<QString> &createdBy() const { return fields().createdBy; }
    const std::optional<QJsonObject> &createdByUserJson() const { return fields().createdByUserJson; }
    const std::optional<Timestamp> &createdAt() const { return fields().createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return fields().updatedAt; }
};

} // namespace kivelo
