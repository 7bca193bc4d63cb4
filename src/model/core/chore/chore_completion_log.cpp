#include "model/core/chore/chore_completion_log.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreCompletionLog::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ChoreCompletionLog",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("choreId", &F::choreId, "chore_id", Read::nullable),
    record::field("title", &F::title, "title", Read::required),
    record::field("categoryId", &F::categoryId, "category_id", Read::nullable),
    record::field("categoryName", &F::categoryName, "category_name", Read::nullable),
    record::field("points", &F::points, "points", Read::required),
    record::field("completedBy", &F::completedBy, "completed_by", Read::required),
    record::field("completedByUserJson", &F::completedByUserJson, "completed_by_user", Read::nullable),
    record::field("completedAt", &F::completedAt, "completed_at", Read::required));

} // namespace

ChoreCompletionLog::ChoreCompletionLog(Fields fields) : _f(std::move(fields)) {}

ChoreCompletionLog ChoreCompletionLog::fromJson(const QJsonObject &json) { return ChoreCompletionLog(kFields.readNamed(json)); }
OrderedJsonObject ChoreCompletionLog::toJson() const { return kFields.toJson(_f); }
QString ChoreCompletionLog::toString() const { return kFields.toString(_f); }
bool ChoreCompletionLog::operator==(const ChoreCompletionLog &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreCompletionLog &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
