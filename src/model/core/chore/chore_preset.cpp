#include "model/core/chore/chore_preset.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChorePreset::Fields;
using record::Read;

ChoreCategory readCategory(const JsonReader &r, const QString &key) {
    try {
        return ChoreCategory::fromJson(r.object(key));
    } catch (const RecordFormatException &e) {
        throw e.nestedIn(key);
    }
}

const auto kFields = record::describe<F>(
    "ChorePreset",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("title", &F::title, "title", Read::required),
    record::field("description", &F::description, "description", Read::nullable),
    record::field("points", &F::points, "points", Read::required),
    record::field("categoryId", &F::categoryId, "category_id", Read::nullable),
    record::field("category", &F::category, "category", Read::nullable, readCategory),
    record::field("defaultHour", &F::defaultHour, "default_hour", Read::nullable),
    record::field("defaultMinute", &F::defaultMinute, "default_minute", Read::nullable),
    record::field("createdAt", &F::createdAt, "created_at", Read::nullable),
    record::field("updatedAt", &F::updatedAt, "updated_at", Read::nullable));

} // namespace

ChorePreset::ChorePreset(Fields fields) : _f(std::move(fields)) {}

ChorePreset ChorePreset::fromJson(const QJsonObject &json) { return ChorePreset(kFields.readNamed(json)); }
std::optional<QString> ChorePreset::scheduledTimeLabel() const {
    if (!_f.defaultHour) {
        return std::nullopt;
    }
    return QStringLiteral("%1:%2").arg(*_f.defaultHour).arg(_f.defaultMinute.value_or(0), 2, 10, QLatin1Char('0'));
}

OrderedJsonObject ChorePreset::toJson() const { return kFields.toJson(_f); }
QString ChorePreset::toString() const { return kFields.toString(_f); }
bool ChorePreset::operator==(const ChorePreset &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChorePreset &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
