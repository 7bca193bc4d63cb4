#pragma once

#include <QJsonValue>

#include <optional>

namespace kivelo {

// The answer to a table query or function call.
struct PostgrestResponse {
    // Rows (an array), one row (an object, for single-row requests) or null when nothing was asked back.
    QJsonValue data;
    // The total number of matching rows, when a count was asked for.
    std::optional<qint64> count;
    int status = 0;
};

}  // namespace kivelo
