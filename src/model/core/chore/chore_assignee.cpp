#include "model/core/chore/chore_assignee.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreAssignee::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ChoreAssignee",
    record::field("choreId", &F::choreId, "chore_id", Read::required),
    record::field("userId", &F::userId, "user_id", Read::required),
    record::field("userJson", &F::userJson, "user", Read::nullable));

} // namespace

ChoreAssignee::ChoreAssignee(Fields fields) : _f(std::move(fields)) {}

ChoreAssignee ChoreAssignee::fromJson(const QJsonObject &json) { return ChoreAssignee(kFields.readNamed(json)); }
std::optional<User> ChoreAssignee::user() const {
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject ChoreAssignee::toJson() const { return kFields.toJson(_f); }
QString ChoreAssignee::toString() const { return kFields.toString(_f); }
bool ChoreAssignee::operator==(const ChoreAssignee &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreAssignee &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
