// SPDX-License-Identifier: MIT
// Clock reading: the machine's clock keeps local time, so the current
// calendar time is its reading converted under the active rules
// (clock_policy.cpp).

#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace timelib {

time_t local_tm_to_time(tm* reading) {
  return local_tm_to_time(*active_tz_rules, reading);
}

time_t time(time_t* destination) {
  time_t result = -1;
  clock_reading now{};
  if (read_clock(now)) result = clock_time(*active_tz_rules, now);
  if (destination != nullptr) *destination = result;
  return result;
}

}  // namespace timelib
