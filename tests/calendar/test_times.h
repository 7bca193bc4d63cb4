#pragma once

#include "foundation/core/timestamp.h"

namespace kivelo::test {

// A local time in May 2025, the month the calendar tests are set in.
inline Timestamp at(int day, int hour, int minute = 0) { return Timestamp::local(2025, 5, day, hour, minute); }

}  // namespace kivelo::test
