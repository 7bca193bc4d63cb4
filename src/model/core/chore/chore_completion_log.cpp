/*
 * Binds a completion log to its JSON row through one field table. The factory reads a Fields by
 * the table and hands it to the constructor; writing, text, equality and hashing then run the same
 * table over the stored fields.
 */
#include "model/core/chore/chore_completion_log.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreCompletionLogFields = ChoreCompletionLog::Fields;
using record::Read;

// Read::nullable lines go with std::optional members, Read::required lines with plain ones, so
// change both sides together. A member added to Fields without a line here would be neither read,
// written nor compared.
const auto kChoreCompletionLogFields = record::describe<ChoreCompletionLogFields>(
    "ChoreCompletionLog",
    record::field("id", &ChoreCompletionLogFields::id, "id", Read::required),
    record::field("groupId", &ChoreCompletionLogFields::groupId, "group_id", Read::required),
    record::field("choreId", &ChoreCompletionLogFields::choreId, "chore_id", Read::nullable),
    record::field("title", &ChoreCompletionLogFields::title, "title", Read::required),
    record::field("categoryId", &ChoreCompletionLogFields::categoryId, "category_id", Read::nullable),
    record::field("categoryName", &ChoreCompletionLogFields::categoryName, "category_name", Read::nullable),
    record::field("points", &ChoreCompletionLogFields::points, "points", Read::required),
    record::field("completedBy", &ChoreCompletionLogFields::completedBy, "completed_by", Read::required),
    record::field("completedByUserJson", &ChoreCompletionLogFields::completedByUserJson, "completed_by_user", Read::nullable),
    record::field("completedAt", &ChoreCompletionLogFields::completedAt, "completed_at", Read::required));

} // namespace

ChoreCompletionLog::ChoreCompletionLog(Fields fields) : _f(std::move(fields)) {}

ChoreCompletionLog ChoreCompletionLog::fromJson(const QJsonObject &json) { return ChoreCompletionLog(kChoreCompletionLogFields.readNamed(json)); }
OrderedJsonObject ChoreCompletionLog::toJson() const { return kChoreCompletionLogFields.toJson(_f); }
QString ChoreCompletionLog::toString() const { return kChoreCompletionLogFields.toString(_f); }
bool ChoreCompletionLog::operator==(const ChoreCompletionLog &other) const { return kChoreCompletionLogFields.equal(_f, other._f); }
// Takes the fields through the public accessor, since a free function cannot reach _f. It shares
// the table with operator==, which keeps equal logs hashing alike.
size_t qHash(const ChoreCompletionLog &value, size_t seed) { return kChoreCompletionLogFields.hash(value.fields(), seed); }

} // namespace kivelo
