/*
 * Holds the field table that maps a preset to its JSON row and formats the preset's default time
 * for display. The table is local to this source file, and table() is how other code reaches it.
 */
#include "model/core/chore/chore_preset.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using record::Read;

const auto kChorePresetFields = record::describe<ChorePresetFields>(
    "ChorePreset",
    record::field("id", &ChorePresetFields::id, "id", Read::required),
    record::field("groupId", &ChorePresetFields::groupId, "group_id", Read::required),
    record::field("title", &ChorePresetFields::title, "title", Read::required),
    record::field("description", &ChorePresetFields::description, "description", Read::nullable),
    record::field("points", &ChorePresetFields::points, "points", Read::required),
    record::field("categoryId", &ChorePresetFields::categoryId, "category_id", Read::nullable),
    record::field("category", &ChorePresetFields::category, "category", Read::nullable, record::nested<ChoreCategory>),
    record::field("defaultHour", &ChorePresetFields::defaultHour, "default_hour", Read::nullable),
    record::field("defaultMinute", &ChorePresetFields::defaultMinute, "default_minute", Read::nullable),
    record::field("createdAt", &ChorePresetFields::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &ChorePresetFields::updatedAt, "updated_at", Read::nullable));

} // namespace

const RecordTable<ChorePresetFields> &ChorePreset::table() { return record::tableOf<kChorePresetFields>(); }

std::optional<QString> ChorePreset::scheduledTimeLabel() const {
    // The hour decides: a minute without an hour gives no label either.
    if (!fields().defaultHour) {
        return std::nullopt;
    }
    // Only the minute is padded, to two digits with zeros: hour 9 and minute 5 give "9:05", hour
    // 14 without a minute gives "14:00".
    return QStringLiteral("%1:%2").arg(*fields().defaultHour).arg(fields().defaultMinute.value_or(0), 2, 10, QLatin1Char('0'));
}

} // namespace kivelo
