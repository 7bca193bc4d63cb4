#include "model/core/chore/chore_schedule_assignee.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreScheduleAssignee::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ChoreScheduleAssignee",
    record::field("scheduleId", &F::scheduleId, "schedule_id", Read::required),
    record::field("userId", &F::userId, "user_id", Read::required),
    record::field("userJson", &F::userJson, "user", Read::nullable));

} // namespace

ChoreScheduleAssignee::ChoreScheduleAssignee(Fields fields) : _f(std::move(fields)) {}

ChoreScheduleAssignee ChoreScheduleAssignee::fromJson(const QJsonObject &json) { return ChoreScheduleAssignee(kFields.readNamed(json)); }
std::optional<User> ChoreScheduleAssignee::user() const {
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject ChoreScheduleAssignee::toJson() const { return kFields.toJson(_f); }
QString ChoreScheduleAssignee::toString() const { return kFields.toString(_f); }
bool ChoreScheduleAssignee::operator==(const ChoreScheduleAssignee &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreScheduleAssignee &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
