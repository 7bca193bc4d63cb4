/*
 * Maps the link between a schedule and a member to and from JSON by one field table, which also
 * serves text, equality and hashing. The member's embedded row is stored raw and turned into a
 * User only when user() is called.
 */
#include "model/core/chore/chore_schedule_assignee.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreScheduleAssigneeFields = ChoreScheduleAssignee::Fields;
using record::Read;

// Both ids are required, so a link lacking either one fails to read; the embedded user may be
// null.
const auto kChoreScheduleAssigneeFields = record::describe<ChoreScheduleAssigneeFields>(
    "ChoreScheduleAssignee",
    record::field("scheduleId", &ChoreScheduleAssigneeFields::scheduleId, "schedule_id", Read::required),
    record::field("userId", &ChoreScheduleAssigneeFields::userId, "user_id", Read::required),
    record::field("userJson", &ChoreScheduleAssigneeFields::userJson, "user", Read::nullable));

} // namespace

ChoreScheduleAssignee::ChoreScheduleAssignee(Fields fields) : _f(std::move(fields)) {}

ChoreScheduleAssignee ChoreScheduleAssignee::fromJson(const QJsonObject &json) { return ChoreScheduleAssignee(kChoreScheduleAssigneeFields.readNamed(json)); }
std::optional<User> ChoreScheduleAssignee::user() const {
    // Without an embedded row the result is empty, though userId still identifies the member.
    // Otherwise a new User is parsed per call.
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject ChoreScheduleAssignee::toJson() const { return kChoreScheduleAssigneeFields.toJson(_f); }
QString ChoreScheduleAssignee::toString() const { return kChoreScheduleAssigneeFields.toString(_f); }
bool ChoreScheduleAssignee::operator==(const ChoreScheduleAssignee &other) const { return kChoreScheduleAssigneeFields.equal(_f, other._f); }
size_t qHash(const ChoreScheduleAssignee &value, size_t seed) { return kChoreScheduleAssigneeFields.hash(value.fields(), seed); }

} // namespace kivelo
