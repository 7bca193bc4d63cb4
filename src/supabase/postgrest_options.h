#pragma once

namespace kivelo {

// Options of the table query builder.

// Whether the backend also counts all matching rows (PostgrestResponse::count).
enum class PostgrestCount { none, exact };

enum class SortOrder { ascending, descending };

// Where rows without a value go; the backend's default puts them last when ascending and first
// when descending.
enum class NullsOrder { backendDefault, first, last };

}  // namespace kivelo
