#pragma once

#include "foundation/core/timestamp.h"

#include <QHash>

#include <optional>

namespace kivelo {

// Converts many values to household local time with the same results as Timestamp::toLocal,
// asking the zone for its offset once per UTC day instead of once per value. A day in which the
// offset changes is converted value by value. Meant for one batch (a read's rows).
class LocalTimeBatch {
public:
    Timestamp toLocal(const Timestamp &value);

private:
    // Per UTC day (days since the epoch): the offset in milliseconds, or none when it changes.
    QHash<qint64, std::optional<qint64>> _dayOffsets;
};

} // namespace kivelo
