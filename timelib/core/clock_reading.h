// SPDX-License-Identifier: MIT
// A wall-clock reading: what the machine's clock shows, in its own zone.
#pragma once

#include <cstdint>

namespace timelib {

// The machine's local date and time of day, as a wall clock shows it.
struct clock_reading {
  std::int32_t year;     // full year, e.g. 1997
  std::int32_t month;    // [1, 12]
  std::int32_t day;      // [1, 31]
  std::int32_t hours;    // [0, 23]
  std::int32_t minutes;  // [0, 59]
  std::int32_t seconds;  // [0, 59]
};

// Where time() reads the machine's local date and time. The machine-zone
// module binds it to the real clock; a test may supply a fixed reading, or
// none. False when there is no reading to be had.
using clock_source = bool (*)(clock_reading& reading);
extern clock_source read_clock;

}  // namespace timelib
