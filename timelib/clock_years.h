// SPDX-License-Identifier: MIT
// timelib/clock_years.h: the years whose clock readings time() converts, the
// one home of the classic calls' horizon for them, for the zone value's
// time_from_clock_reading() and for the tools that look as far ahead.
#pragma once

#include <cstdint>

namespace timelib {

// The years whose clock readings time() and local_tm_to_time() convert: the
// last is the last whole year of a 32-bit time_t.
inline constexpr std::int32_t first_clock_year = 1970;
inline constexpr std::int32_t last_clock_year = 2037;

}  // namespace timelib
