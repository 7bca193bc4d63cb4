#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"
#include "model/core/account/user.h"
#include "model/core/chore/chore_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One member's purchase of a reward (`chore_reward_redemptions`). It keeps the reward's title and
// price of the moment it was bought, so it reads the same after the reward changes.
class ChoreRewardRedemption {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        std::optional<QString> rewardId = {};
        QString userId = {};
        std::optional<QJsonObject> userJson = {};
        std::optional<QJsonObject> rewardJson = {};
        QString rewardTitle = {};
        int points = 0;
        RedemptionStatus status = RedemptionStatus::reserved;
        Timestamp requestedAt = {};
        std::optional<Timestamp> completedAt = {};
        std::optional<Timestamp> cancelledAt = {};
    };

    explicit ChoreRewardRedemption(Fields fields);
    static ChoreRewardRedemption fromJson(const QJsonObject &json);
    // The embedded buyer row read as a member; none without a row.
    std::optional<User> user() const;

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreRewardRedemption &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const std::optional<QString> &rewardId() const { return _f.rewardId; }
    const QString &userId() const { return _f.userId; }
    const std::optional<QJsonObject> &userJson() const { return _f.userJson; }
    const std::optional<QJsonObject> &rewardJson() const { return _f.rewardJson; }
    const QString &rewardTitle() const { return _f.rewardTitle; }
    const int &points() const { return _f.points; }
    const RedemptionStatus &status() const { return _f.status; }
    const Timestamp &requestedAt() const { return _f.requestedAt; }
    const std::optional<Timestamp> &completedAt() const { return _f.completedAt; }
    const std::optional<Timestamp> &cancelledAt() const { return _f.cancelledAt; }

private:
    Fields _f;
};

size_t qHash(const ChoreRewardRedemption &value, size_t seed = 0);

} // namespace kivelo
