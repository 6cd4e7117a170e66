// SPDX-License-Identifier: MIT
// timelib/zone_clock.h: time()'s reading of the machine's clock asked of any
// zone, and the years whose clock readings it converts: the one home of the
// classic calls' horizon, for the tools that look as far ahead too.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace timelib {

// The years whose clock readings time() and local_tm_to_time() convert: the
// last is the last whole year of a 32-bit time_t.
inline constexpr std::int32_t first_clock_year = 1970;
inline constexpr std::int32_t last_clock_year = 2037;

class zone;

// What time() gives when the machine's clock shows `reading` and TZ reads as
// `zone`: the clock keeps local time, so the reading is taken as local time
// of that zone. A reading shown twice gives the earlier instant (daylight
// time), a skipped one is taken as standard time. None where time() gives
// -1: a reading outside the years 1970 to 2037, or an instant before 1970 or
// past the 32-bit range. For a zone of this library's grammar this is
// exactly time()'s own reading, whatever the rule.
std::optional<std::chrono::sys_seconds> time_from_clock_reading(const zone& zone, std::chrono::local_seconds reading);

}  // namespace timelib
