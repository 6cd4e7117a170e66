// SPDX-License-Identifier: MIT
// What localtime() must give under any rule record, judged by the
// independent calendar: no reading outside time_t, else the local standard
// time, moved by exactly the shift when the state says daylight time.
#pragma once

#include <climits>
#include <cstdint>

#include "fuzz/civil_calendar.h"
#include "fuzz/fuzz_check.h"
#include "timelib/timelib.h"

namespace varnel_fuzz {

// Seconds west that conversions use: the record's minutes when within a day
// either way, else five hours west.
inline std::int64_t expected_offset(const timelib::tz_rules& rules) {
  const std::int64_t minutes = rules.utc_offset_minutes;
  return minutes >= -1440 && minutes <= 1440 ? minutes * 60 : 18000;
}

inline bool has_daylight_time(const timelib::tz_rules& rules) {
  return rules.dst_name[0] != '\0';
}

// The seconds (after 1970) of the years the library counts, 1904 to 2099.
inline constexpr std::int64_t first_countable_second = days_from_civil(1904, 1, 1) * seconds_per_day;
inline constexpr std::int64_t end_of_countable_seconds = days_from_civil(2100, 1, 1) * seconds_per_day;

// Calls localtime(&t) under `rules`, which must be the active record, and
// checks what it gives; returns it.
inline const timelib::tm* checked_localtime(const timelib::tz_rules& rules, timelib::time_t t) {
  const std::int64_t standard = std::int64_t{t} - expected_offset(rules);
  const timelib::tm* result = timelib::localtime(&t);
  if (t == -1 || standard < 0 || standard > INT32_MAX) {
    require(result == nullptr, "localtime has no reading for -1 or outside time_t");
    return nullptr;
  }
  const std::int64_t shifted = standard + rules.dst_shift;
  if (result == nullptr) {
    require(has_daylight_time(rules) && (shifted < first_countable_second || shifted >= end_of_countable_seconds),
            "localtime is null only when the shift leaves 1904..2099");
    return nullptr;
  }
  require_consistent_tm(*result);
  const std::int32_t state = result->tm_isdst;
  if (has_daylight_time(rules)) {
    require(state >= timelib::dst_standard && state <= timelib::dst_in_force, "localtime state is 0, 1 or 2");
  } else {
    require(state == timelib::dst_no_zone, "no daylight name gives dst_no_zone");
  }
  require(shows(*result, state > 0 ? shifted : standard), "localtime shows standard time, shifted in daylight time");
  return result;
}

// gmtime(&t): no reading for a negative value, else exactly universal time.
inline const timelib::tm* checked_gmtime(timelib::time_t t) {
  const timelib::tm* result = timelib::gmtime(&t);
  if (t < 0) {
    require(result == nullptr, "gmtime has no reading for a negative value");
    return nullptr;
  }
  require(result != nullptr, "gmtime reads every non-negative value");
  require_consistent_tm(*result);
  require(result->tm_isdst == timelib::dst_standard && shows(*result, t), "gmtime shows universal time");
  return result;
}

}  // namespace varnel_fuzz
