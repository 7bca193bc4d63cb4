/*
 * Reads rewards from JSON in two ways: by the field table, and by a stricter list-row reader that
 * starts from the same table and then replaces three of its results. Format errors are rethrown on
 * the way out, carrying the key or the record they belong to.
 */
#include "model/core/chore/chore_reward.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using record::Read;

// Rethrows a format error from the image with the outer key added, so the message leads back to
// the field of the reward row.
AppImage readImage(const JsonReader &r, const QString &key) {
    try {
        return AppImage::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

const auto kChoreRewardFields = record::describe<ChoreRewardFields>(
    "ChoreReward",
    record::field("id", &ChoreRewardFields::id, "id", Read::required),
    record::field("groupId", &ChoreRewardFields::groupId, "group_id", Read::required),
    record::field("title", &ChoreRewardFields::title, "title", Read::required),
    record::field("description", &ChoreRewardFields::description, "description", Read::nullable),
    record::field("points", &ChoreRewardFields::points, "points", Read::required | Read::anyNumber),
    record::field("icon", &ChoreRewardFields::icon, "icon", Read::nullable),
    record::field("imageId", &ChoreRewardFields::imageId, "image_id", Read::nullable),
    record::field("image", &ChoreRewardFields::image, "image", Read::nullable, readImage),
    record::field("isActive", &ChoreRewardFields::isActive, "is_active", Read::orDefault),
    record::field("sortOrder", &ChoreRewardFields::sortOrder, "sort_order", Read::orDefault | Read::anyNumber),
    record::field("createdBy", &ChoreRewardFields::createdBy, "created_by", Read::nullable),
    record::field("createdByUserJson", &ChoreRewardFields::createdByUserJson, "created_by_user", Read::nullable),
    record::field("createdAt", &ChoreRewardFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &ChoreRewardFields::updatedAt, "updated_at", Read::nullable));

} // namespace

const RecordTable<ChoreRewardFields> &ChoreReward::table() { return record::tableOf<kChoreRewardFields>(); }

ChoreReward ChoreReward::fromListRow(const QJsonObject &json) {
    try {
        const JsonReader r(json);
        // The table's rules, then the two numbers again without truncation.
        Fields f = kChoreRewardFields.read(r);
        // The table lets a fraction such as 2.5 through and cuts it; this second read refuses it.
        // It has to follow the table read, whose result it overwrites.
        f.points = r.integer(QStringLiteral("points"));
        // A missing sort_order counts as 0 here instead of failing.
        f.sortOrder = r.integer(QStringLiteral("sort_order"), 0);
        // Clears what the table read may have put there; imageId keeps the row's value.
        f.image = std::nullopt;
        return ChoreReward(std::move(f));
    } catch (const RecordFormatException &e) {
        // The try spans the table read and both repeated reads, so a format error from any of them
        // leaves with the record's name.
        throw kChoreRewardFields.named(e);
    }
}

} // namespace kivelo
