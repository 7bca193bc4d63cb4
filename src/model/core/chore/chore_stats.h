#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/chore/point_tally.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// The sums of one statistics period over its completion logs: totals, and points and counts by
// member and by category name (a member or category appears once it has a log, in order of first
// appearance).
class ChoreStats {
public:
    struct Fields {
        qint64 totalPoints = 0;
        qint64 totalCompleted = 0;
        PointTally pointsByUser = {};
        PointTally countByUser = {};
        PointTally pointsByCategory = {};
        PointTally countByCategory = {};
    };

    explicit ChoreStats(Fields fields);
    // The statistics of a period without logs (both totals 0, every map empty), shared.
    static const ChoreStats &empty();

    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const ChoreStats &other) const;

    const Fields &fields() const { return _f; }
    const qint64 &totalPoints() const { return _f.totalPoints; }
    const qint64 &totalCompleted() const { return _f.totalCompleted; }
    const PointTally &pointsByUser() const { return _f.pointsByUser; }
    const PointTally &countByUser() const { return _f.countByUser; }
    const PointTally &pointsByCategory() const { return _f.pointsByCategory; }
    const PointTally &countByCategory() const { return _f.countByCategory; }

private:
    Fields _f;
};

size_t qHash(const ChoreStats &value, size_t seed = 0);

} // namespace kivelo
