#include "model/core/chore/user_point_balance.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = UserPointBalance::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "UserPointBalance",
    record::written("userId", &F::userId, "user_id"),
    record::written("userJson", &F::userJson, "user"),
    record::written("totalEarned", &F::totalEarned, "total_earned"),
    record::written("reservedPoints", &F::reservedPoints, "reserved_points"),
    record::written("usedPoints", &F::usedPoints, "used_points"));

} // namespace

UserPointBalance::UserPointBalance(Fields fields) : _f(std::move(fields)) {}

std::optional<User> UserPointBalance::user() const {
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject UserPointBalance::toJson() const { return kFields.toJson(_f); }
QString UserPointBalance::toString() const { return kFields.toString(_f); }
bool UserPointBalance::operator==(const UserPointBalance &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const UserPointBalance &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
