// SPDX-License-Identifier: MIT
// The days on which a rule record starts and ends daylight time, worked out
// from the Gregorian calendar of civil_calendar.h for the fuzzers to compare
// with the library's.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fuzz/civil_calendar.h"
#include "timelib/timelib.h"

namespace varnel_fuzz {

struct change_days {
  std::int64_t start;  // day of the year, from 0; may lie past the year's end
  std::int64_t end;
};

// One side's day. For a record tzset() did not check, the month is taken as
// the nearest in range, as the library does, and any week and day go into
// the formula as they are; the day is then the formula's sum cut to 32 bits.
inline std::int64_t change_day(std::int64_t year, std::int32_t month_field, std::int32_t week_field,
                               std::int32_t day_field) {
  const std::int64_t month = std::clamp(month_field, 1, 12);
  const std::int64_t week = week_field;
  const std::int64_t day = day_field;
  const auto in_32_bits = [](std::int64_t value) -> std::int64_t { return static_cast<std::int32_t>(value); };

  const std::int64_t first = day_of_year(year, month, 1);
  if (week == 0) return in_32_bits(first + day - 1);
  if (week > 0) {
    const std::int64_t first_weekday = weekday_of_day(days_from_civil(year, month, 1));
    const std::int64_t first_sunday = first + (7 - first_weekday) % 7;
    return in_32_bits(first_sunday + 7 * (week - 1) + day);
  }
  const std::int64_t length = days_in_month(year, month);
  const std::int64_t last_weekday = weekday_of_day(days_from_civil(year, month, length));
  const std::int64_t last_sunday = first + length - 1 - last_weekday;
  return in_32_bits(last_sunday + 7 * (week + 1) + day);
}

inline change_days change_days_of(const timelib::tz_rules& rules, std::int64_t year) {
  return {change_day(year, rules.dst_start_month, rules.dst_start_week, rules.dst_start_day),
          change_day(year, rules.dst_end_month, rules.dst_end_week, rules.dst_end_day)};
}

}  // namespace varnel_fuzz
