#pragma once

#include <QString>

#include <optional>

namespace kivelo {

// Options of the table query builder.

enum class PostgrestCount { none, exact };

struct SelectOptions {
    // Ask the backend for the total number of matching rows (PostgrestResponse::count).
    PostgrestCount count = PostgrestCount::none;
    // Only count: no rows are sent back.
    bool head = false;
};

struct OrderOptions {
    bool ascending = true;
    // Unset: the backend's default (nulls last when ascending, first when descending).
    std::optional<bool> nullsFirst;
    // Orders the rows of this embedded resource instead of the top-level rows.
    QString referencedTable;
};

struct UpsertOptions {
    // Comma-separated columns of the unique constraint to merge on; empty means the primary key.
    QString onConflict;
    bool ignoreDuplicates = false;
};

}  // namespace kivelo
