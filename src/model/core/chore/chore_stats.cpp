#include "model/core/chore/chore_stats.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreStats::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ChoreStats",
    record::written("totalPoints", &F::totalPoints, "total_points"),
    record::written("totalCompleted", &F::totalCompleted, "total_completed"),
    record::written("pointsByUser", &F::pointsByUser, "points_by_user"),
    record::written("countByUser", &F::countByUser, "count_by_user"),
    record::written("pointsByCategory", &F::pointsByCategory, "points_by_category"),
    record::written("countByCategory", &F::countByCategory, "count_by_category"));

} // namespace

ChoreStats::ChoreStats(Fields fields) : _f(std::move(fields)) {}

const ChoreStats &ChoreStats::empty() {
    static const ChoreStats value{Fields{}};
    return value;
}

OrderedJsonObject ChoreStats::toJson() const { return kFields.toJson(_f); }
QString ChoreStats::toString() const { return kFields.toString(_f); }
bool ChoreStats::operator==(const ChoreStats &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreStats &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
