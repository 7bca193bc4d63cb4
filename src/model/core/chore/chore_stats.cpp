#include "model/core/chore/chore_stats.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreStatsFields = ChoreStats::Fields;
using record::Read;

const auto kChoreStatsFields = record::describe<ChoreStatsFields>(
    "ChoreStats",
    record::written("totalPoints", &ChoreStatsFields::totalPoints, "total_points"),
    record::written("totalCompleted", &ChoreStatsFields::totalCompleted, "total_completed"),
    record::written("pointsByUser", &ChoreStatsFields::pointsByUser, "points_by_user"),
    record::written("countByUser", &ChoreStatsFields::countByUser, "count_by_user"),
    record::written("pointsByCategory", &ChoreStatsFields::pointsByCategory, "points_by_category"),
    record::written("countByCategory", &ChoreStatsFields::countByCategory, "count_by_category"));

} // namespace

ChoreStats::ChoreStats(Fields fields) : _f(std::move(fields)) {}

const ChoreStats &ChoreStats::empty() {
    static const ChoreStats value{Fields{}};
    return value;
}

OrderedJsonObject ChoreStats::toJson() const { return kChoreStatsFields.toJson(_f); }
QString ChoreStats::toString() const { return kChoreStatsFields.toString(_f); }
bool ChoreStats::operator==(const ChoreStats &other) const { return kChoreStatsFields.equal(_f, other._f); }
size_t qHash(const ChoreStats &value, size_t seed) { return kChoreStatsFields.hash(value.fields(), seed); }

} // namespace kivelo
