#include "model/core/chore/user_point_balance.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using UserPointBalanceFields = UserPointBalance::Fields;
using record::Read;

const auto kUserPointBalanceFields = record::describe<UserPointBalanceFields>(
    "UserPointBalance",
    record::written("userId", &UserPointBalanceFields::userId, "user_id"),
    record::written("userJson", &UserPointBalanceFields::userJson, "user"),
    record::written("totalEarned", &UserPointBalanceFields::totalEarned, "total_earned"),
    record::written("reservedPoints", &UserPointBalanceFields::reservedPoints, "reserved_points"),
    record::written("usedPoints", &UserPointBalanceFields::usedPoints, "used_points"));

} // namespace

UserPointBalance::UserPointBalance(Fields fields) : _f(std::move(fields)) {}

std::optional<User> UserPointBalance::user() const {
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject UserPointBalance::toJson() const { return kUserPointBalanceFields.toJson(_f); }
QString UserPointBalance::toString() const { return kUserPointBalanceFields.toString(_f); }
bool UserPointBalance::operator==(const UserPointBalance &other) const { return kUserPointBalanceFields.equal(_f, other._f); }
size_t qHash(const UserPointBalance &value, size_t seed) { return kUserPointBalanceFields.hash(value.fields(), seed); }

} // namespace kivelo
