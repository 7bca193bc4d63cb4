#include "model/core/chore/chore_preset.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChorePresetFields = ChorePreset::Fields;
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

ChorePreset::ChorePreset(Fields fields) : _f(std::move(fields)) {}

ChorePreset ChorePreset::fromJson(const QJsonObject &json) { return ChorePreset(kChorePresetFields.readNamed(json)); }
std::optional<QString> ChorePreset::scheduledTimeLabel() const {
    if (!_f.defaultHour) {
        return std::nullopt;
    }
    return QStringLiteral("%1:%2").arg(*_f.defaultHour).arg(_f.defaultMinute.value_or(0), 2, 10, QLatin1Char('0'));
}

OrderedJsonObject ChorePreset::toJson() const { return kChorePresetFields.toJson(_f); }
QString ChorePreset::toString() const { return kChorePresetFields.toString(_f); }
bool ChorePreset::operator==(const ChorePreset &other) const { return kChorePresetFields.equal(_f, other._f); }
size_t qHash(const ChorePreset &value, size_t seed) { return kChorePresetFields.hash(value.fields(), seed); }

} // namespace kivelo
