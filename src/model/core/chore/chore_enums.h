#pragma once

#include "foundation/core/json_reader.h"

#include <QString>

namespace kivelo {

// The state of a chore; on the wire (`status`) its name.
enum class ChoreStatus { pending, done, skipped };
// The length of a statistics period; never sent, only the statistics view's selection.
enum class StatsPeriod { week, month, year };
// How a schedule repeats; on the wire (`recurrence_type`) its name.
enum class ChoreRecurrenceType { daily, weekly, monthly };
// Where a reward redemption stands; on the wire (`status`) its name.
enum class RedemptionStatus { reserved, completed, cancelled };

// The wire text: the value's name.
QString toWire(ChoreStatus value);
QString toWire(StatsPeriod value);
QString toWire(ChoreRecurrenceType value);
QString toWire(RedemptionStatus value);
// The type's name, a point and the value's name, e.g. "ChoreStatus.done".
QString toString(ChoreStatus value);
QString toString(StatsPeriod value);
QString toString(ChoreRecurrenceType value);
QString toString(RedemptionStatus value);

// A wire text that names no value reads as the first value (pending, daily, reserved).
ChoreStatus choreStatusFromWire(const QString &text);
ChoreRecurrenceType choreRecurrenceTypeFromWire(const QString &text);
RedemptionStatus redemptionStatusFromWire(const QString &text);

// Record-table readers of a present value: a text (anything else fails), unknown names as above.
ChoreStatus readChoreStatus(const JsonReader &r, const QString &key);
ChoreRecurrenceType readChoreRecurrenceType(const JsonReader &r, const QString &key);
RedemptionStatus readRedemptionStatus(const JsonReader &r, const QString &key);

} // namespace kivelo
