// Daylight-saving rule evaluation under the active rules: the days on which
// daylight time starts and ends in a year, and the state of one moment
// against them. The arithmetic is the rule core's; this adds only the
// reading of the active record.

#include <algorithm>
#include <cstdint>

#include "timelib/core/civil.h"
#include "timelib/core/rules.h"
#include "timelib/internal.h"
#include "timelib/timelib.h"

namespace timelib {

namespace {

// Day number 0, 1 January 1904, was a Friday, so the day after
// year_base_day, 1 January, falls on weekday (year_base_day + 6) mod 7.
constexpr std::int32_t first_weekday_after(std::int32_t year_base_day) {
  return static_cast<std::int32_t>(civil::floor_mod(std::int64_t{year_base_day} + 6, 7));
}

}  // namespace

dst_change dst_change_days(std::int32_t leap, std::int32_t year_base_day) {
  const tz_rules& rules = *active_tz_rules;
  const std::int32_t first_weekday = first_weekday_after(year_base_day);
  // Only the month indexes a table; see the declaration.
  const std::int32_t start_month = std::clamp(rules.dst_start_month, 1, 12);
  const std::int32_t end_month = std::clamp(rules.dst_end_month, 1, 12);
  return {
      rules::change_day(start_month, rules.dst_start_week, rules.dst_start_day, leap, first_weekday),
      rules::change_day(end_month, rules.dst_end_week, rules.dst_end_day, leap, first_weekday),
  };
}

std::int32_t classify_dst(std::int32_t start_day, std::int32_t end_day, std::int32_t day_of_year, std::int32_t seconds,
                          bool report_end_window) {
  const tz_rules& rules = *active_tz_rules;
  return rules::classify(start_day, end_day, day_of_year, seconds,
                         {rules.dst_start_time, rules.dst_end_time, rules.dst_shift}, report_end_window);
}

}  // namespace timelib
