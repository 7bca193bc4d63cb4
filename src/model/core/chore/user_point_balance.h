#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/account/user.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// One member's point account, summed from the completion log and the redemptions. The points
// left to spend are derived, never stored, and may be negative. The sums are 64-bit: many small
// credits may pass 2^31.
class UserPointBalance {
public:
    struct Fields {
        QString userId = {};
        std::optional<QJsonObject> userJson = {};
        qint64 totalEarned = 0;
        qint64 reservedPoints = 0;
        qint64 usedPoints = 0;
    };

    explicit UserPointBalance(Fields fields);
    // Earned minus reserved minus used.
    qint64 availablePoints() const { return _f.totalEarned - _f.reservedPoints - _f.usedPoints; }
    // The member row read as a member; none without a row.
    std::optional<User> user() const;

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const UserPointBalance &other) const;

    const Fields &fields() const { return _f; }
    const QString &userId() const { return _f.userId; }
    const std::optional<QJsonObject> &userJson() const { return _f.userJson; }
    const qint64 &totalEarned() const { return _f.totalEarned; }
    const qint64 &reservedPoints() const { return _f.reservedPoints; }
    const qint64 &usedPoints() const { return _f.usedPoints; }

private:
    Fields _f;
};

size_t qHash(const UserPointBalance &value, size_t seed = 0);

} // namespace kivelo
