#pragma once

#include "foundation/core/readable_rows.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QStringList>

namespace kivelo {

Q_DECLARE_LOGGING_CATEGORY(lcListedRows)

// Logs the rows a list read left out, one line each, e.g. "left out an unreadable Note row:
// [3].updated_at: ...".
void logLeftOutRows(const char *what, const QStringList &problems);

// The rows of a list answer that this client can read with `fromJson`. Any member can store a row
// another member's client cannot read (a value from a newer client or an older backend): that
// row is left out and logged, and the list shows everything else instead of failing for everyone.
template<typename FromJson>
auto listedRows(const QJsonArray &rows, FromJson fromJson, const char *what) {
    QStringList problems;
    auto readable = readableRows(rows, fromJson, &problems);
    if (!problems.isEmpty()) logLeftOutRows(what, problems);
    return readable;
}

} // namespace kivelo
