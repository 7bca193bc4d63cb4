#include "model/core/chore/chore_reward_redemption.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = ChoreRewardRedemption::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "ChoreRewardRedemption",
    record::field("id", &F::id, "id", Read::required),
    record::field("groupId", &F::groupId, "group_id", Read::required),
    record::field("rewardId", &F::rewardId, "reward_id", Read::nullable),
    record::field("userId", &F::userId, "user_id", Read::required),
    record::field("userJson", &F::userJson, "user", Read::nullable),
    record::field("rewardJson", &F::rewardJson, "reward", Read::nullable),
    record::field("rewardTitle", &F::rewardTitle, "reward_title", Read::required),
    record::field("points", &F::points, "points", Read::required),
    record::field("status", &F::status, "status", Read::orDefault, readRedemptionStatus),
    record::field("requestedAt", &F::requestedAt, "requested_at", Read::required),
    record::field("completedAt", &F::completedAt, "completed_at", Read::nullable),
    record::field("cancelledAt", &F::cancelledAt, "cancelled_at", Read::nullable));

} // namespace

ChoreRewardRedemption::ChoreRewardRedemption(Fields fields) : _f(std::move(fields)) {}

ChoreRewardRedemption ChoreRewardRedemption::fromJson(const QJsonObject &json) { return ChoreRewardRedemption(kFields.readNamed(json)); }
std::optional<User> ChoreRewardRedemption::user() const {
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject ChoreRewardRedemption::toJson() const { return kFields.toJson(_f); }
QString ChoreRewardRedemption::toString() const { return kFields.toString(_f); }
bool ChoreRewardRedemption::operator==(const ChoreRewardRedemption &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const ChoreRewardRedemption &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
