#pragma once

#include "foundation/core/record_format_exception.h"
#include "foundation/core/timestamp.h"

#include <QString>

#include <optional>

namespace kivelo {

// Helpers shared by the member and household records: the value texts of their text forms and
// the record name added to a read error.
class RecordText {
public:
    static QString of(const QString& value) { return value; }
    static QString of(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
    static QString of(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString of(int value) { return QString::number(value); }
    static QString of(const Timestamp& value) { return value.isNull() ? QStringLiteral("null") : value.toIso8601(); }
    static QString of(const std::optional<Timestamp>& value) { return value ? of(*value) : QStringLiteral("null"); }

    // The same failure, its problem text followed by the record that was being read.
    static RecordFormatException inRecord(const RecordFormatException& error, const char* record) {
        return RecordFormatException(error.key(), QStringLiteral("%1 (reading %2)").arg(error.problem(),
                                                                                       QLatin1String(record)));
    }
};

}  // namespace kivelo
