// SPDX-License-Identifier: MIT
// Daylight-saving rule evaluation under a rules record, for a year given
// by its base day; the other steps are inline in internal.h, as every local
// conversion runs them. The arithmetic is the rule core's.

#include <cstdint>

#include "timelib/civil.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace timelib {

namespace {

// Day number 0, 1 January 1904, was a Friday, so the day after
// year_base_day, 1 January, falls on weekday (year_base_day + 6) mod 7.
constexpr std::int32_t first_weekday_after(std::int32_t year_base_day) {
  return static_cast<std::int32_t>(civil::floor_mod(std::int64_t{year_base_day} + 6, 7));
}

}  // namespace

dst_change dst_change_days(const tz_rules& rules, std::int32_t leap, std::int32_t year_base_day) {
  return dst_change_days_of_year(rules, leap, first_weekday_after(year_base_day));
}

}  // namespace timelib
