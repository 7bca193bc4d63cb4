#pragma once

#include "foundation/core/timestamp.h"

#include <QHash>

namespace kivelo {

// Converts many values to local time as Timestamp::toLocal does, asking the zone rules once per
// UTC day without an offset change instead of once per value: a month of occurrences holds
// thousands of values on a few dozen days. For one batch only: it does not notice a change of the
// system's time zone.
class LocalTimeBatch {
public:
    Timestamp toLocal(const Timestamp &value);

private:
    QHash<qint64, int> _offsets; // UTC day number -> offset in seconds, or a mark for a changing day
};

} // namespace kivelo
