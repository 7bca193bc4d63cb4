#pragma once

#include "foundation/core/timestamp.h"

#include <QHash>

#include <optional>

namespace kivelo {

// Converts many values to local time with the same results as Timestamp::toLocal, asking the
// system for the zone's offset once per UTC day instead of once per value: each of those look-ups
// reads the zone settings again (a system call), which made up half the mapping of a month of
// events. A day in which the offset changes is converted value by value. Meant for one batch (a
// read's rows): a later change of the zone settings is only seen by a new batch.
class LocalTimeBatch {
public:
    Timestamp toLocal(const Timestamp &value);

private:
    // Per UTC day (days since the epoch): the offset in milliseconds, or none when it changes.
    QHash<qint64, std::optional<qint64>> _dayOffsets;
};

} // namespace kivelo
