/*
 * Reads and writes the link between a chore and a member, keeping the embedded member row as raw
 * JSON. The row becomes a User only when user() is called, so reading an assignee does not depend
 * on the row's content being a valid member. The other operations go through one field list.
 */
#include "model/core/chore/chore_assignee.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreAssigneeFields = ChoreAssignee::Fields;
using record::Read;

const auto kChoreAssigneeFields = record::describe<ChoreAssigneeFields>(
    "ChoreAssignee",
    record::field("choreId", &ChoreAssigneeFields::choreId, "chore_id", Read::required),
    record::field("userId", &ChoreAssigneeFields::userId, "user_id", Read::required),
    record::field("userJson", &ChoreAssigneeFields::userJson, "user", Read::nullable));

} // namespace

ChoreAssignee::ChoreAssignee(Fields fields) : _f(std::move(fields)) {}

ChoreAssignee ChoreAssignee::fromJson(const QJsonObject &json) { return ChoreAssignee(kChoreAssigneeFields.readNamed(json)); }
std::optional<User> ChoreAssignee::user() const {
    // The optional is spelled out because a User and std::nullopt have no common type for the
    // conditional. Callers that need the member more than once should keep the result.
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject ChoreAssignee::toJson() const { return kChoreAssigneeFields.toJson(_f); }
QString ChoreAssignee::toString() const { return kChoreAssigneeFields.toString(_f); }
bool ChoreAssignee::operator==(const ChoreAssignee &other) const { return kChoreAssigneeFields.equal(_f, other._f); }
size_t qHash(const ChoreAssignee &value, size_t seed) { return kChoreAssigneeFields.hash(value.fields(), seed); }

} // namespace kivelo
