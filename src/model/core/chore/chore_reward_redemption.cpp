/*
 * Maps a reward redemption to and from its JSON row with one field table, which also drives text,
 * equality and hashing. The embedded buyer and reward stay raw JSON inside the record; only the
 * buyer has a typed view, made on request by user().
 */
#include "model/core/chore/chore_reward_redemption.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using ChoreRewardRedemptionFields = ChoreRewardRedemption::Fields;
using record::Read;

// reward_id and reward may be null while reward_title and points are required, so a row that no
// longer points to a reward still reads. status goes through readRedemptionStatus, where an
// unknown text such as "lost" becomes reserved instead of failing.
const auto kChoreRewardRedemptionFields = record::describe<ChoreRewardRedemptionFields>(
    "ChoreRewardRedemption",
    record::field("id", &ChoreRewardRedemptionFields::id, "id", Read::required),
    record::field("groupId", &ChoreRewardRedemptionFields::groupId, "group_id", Read::required),
    record::field("rewardId", &ChoreRewardRedemptionFields::rewardId, "reward_id", Read::nullable),
    record::field("userId", &ChoreRewardRedemptionFields::userId, "user_id", Read::required),
    record::field("userJson", &ChoreRewardRedemptionFields::userJson, "user", Read::nullable),
    record::field("rewardJson", &ChoreRewardRedemptionFields::rewardJson, "reward", Read::nullable),
    record::field("rewardTitle", &ChoreRewardRedemptionFields::rewardTitle, "reward_title", Read::required),
    record::field("points", &ChoreRewardRedemptionFields::points, "points", Read::required),
    record::field("status", &ChoreRewardRedemptionFields::status, "status", Read::orDefault, readRedemptionStatus),
    record::field("requestedAt", &ChoreRewardRedemptionFields::requestedAt, "requested_at", Read::required),
    record::field("completedAt", &ChoreRewardRedemptionFields::completedAt, "completed_at", Read::nullable),
    record::field("cancelledAt", &ChoreRewardRedemptionFields::cancelledAt, "cancelled_at", Read::nullable));

} // namespace

ChoreRewardRedemption::ChoreRewardRedemption(Fields fields) : _f(std::move(fields)) {}

ChoreRewardRedemption ChoreRewardRedemption::fromJson(const QJsonObject &json) { return ChoreRewardRedemption(kChoreRewardRedemptionFields.readNamed(json)); }
// Parses the stored row again on each call, so keep the result if it is needed more than once.
// userId is there even when this returns nothing.
std::optional<User> ChoreRewardRedemption::user() const {
    // The explicit std::optional<User> gives both arms of the conditional one common type; a bare
    // User and std::nullopt have none.
    return _f.userJson ? std::optional<User>(User::fromJson(*_f.userJson)) : std::nullopt;
}

OrderedJsonObject ChoreRewardRedemption::toJson() const { return kChoreRewardRedemptionFields.toJson(_f); }
QString ChoreRewardRedemption::toString() const { return kChoreRewardRedemptionFields.toString(_f); }
bool ChoreRewardRedemption::operator==(const ChoreRewardRedemption &other) const { return kChoreRewardRedemptionFields.equal(_f, other._f); }
// Must stay on the same table as operator==, or equal redemptions could land in different hash
// buckets.
size_t qHash(const ChoreRewardRedemption &value, size_t seed) { return kChoreRewardRedemptionFields.hash(value.fields(), seed); }

} // namespace kivelo
