// Daylight-saving rule evaluation: the days on which daylight time starts
// and ends in a year, and the state of one moment against them.
//
// Weeks are counted from Sundays: week 1 is the seven days that begin on the
// month's first Sunday, week -1 the seven days that begin on its last Sunday,
// and the day picks a day of that run (0 = the Sunday). So week 1, day 1 in a
// month that begins on a Monday is the 8th, and week -1, day 6 may lie in the
// next month.

#include <algorithm>
#include <cstdint>

#include "timelib/internal.h"
#include "timelib/timelib.h"

namespace timelib {

namespace {

// Day number 0, 1 January 1904, was a Friday: weekday(N) = (N + 5) mod 7,
// Sunday = 0. The extra 1 in "+ 6" turns a day of the year into a day number
// relative to year_base_day.
constexpr std::int32_t weekday_of(std::int32_t year_base_day, std::int32_t day_of_year) {
  const std::int32_t remainder = (year_base_day + day_of_year + 6) % 7;
  return remainder < 0 ? remainder + 7 : remainder;  // [0, 6]
}

enum class rule_side { start, end };

struct side_fields {
  std::int32_t month;  // [1, 12]
  std::int32_t week;   // [-4, 4] from tzset(); any value from a record built by hand
  std::int32_t day;    // [1, 31] when week is 0, else [0, 6]; likewise any value
};

// The month, week and day of one side of the active rule. Only the month
// is brought into range, as it alone indexes a table; see dst_change_days().
side_fields read_side(rule_side side) {
  const tz_rules& rules = *active_tz_rules;
  const bool start = side == rule_side::start;
  return {
      std::clamp(start ? rules.dst_start_month : rules.dst_end_month, 1, 12),
      start ? rules.dst_start_week : rules.dst_end_week,
      start ? rules.dst_start_day : rules.dst_end_day,
  };
}

// The rule's sums in 32-bit two's complement. With the ranges tzset()
// accepts they never wrap; with any other week or day they wrap as the
// formula's 32-bit arithmetic does, without undefined behaviour.
constexpr std::int32_t wrapping_sum(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Day of the year of the 1st of `month`.
constexpr std::int32_t first_of_month(std::int32_t month, std::int32_t leap) {
  return days_before_month[month - 1] + (month >= 3 ? leap : 0);
}

// d days after the w-th Sunday of the month (w > 0).
std::int32_t rule_day_from_month_start(const side_fields& fields, std::int32_t leap, std::int32_t year_base_day) {
  const std::int32_t first = first_of_month(fields.month, leap);
  const std::int32_t to_first_sunday = (7 - weekday_of(year_base_day, first)) % 7;  // [0, 6]
  return wrapping_sum(first + to_first_sunday + 7 * (std::int64_t{fields.week} - 1) + fields.day);
}

// d days after the |w|-th last Sunday of the month (w < 0).
std::int32_t rule_day_from_month_end(const side_fields& fields, std::int32_t leap, std::int32_t year_base_day) {
  const std::int32_t last = days_before_month[fields.month] + (fields.month >= 2 ? leap : 0) - 1;
  const std::int32_t last_sunday = last - weekday_of(year_base_day, last);
  return wrapping_sum(last_sunday + 7 * (std::int64_t{fields.week} + 1) + fields.day);
}

// Each side's fields are read once per conversion: this runs on every
// local conversion, twice.
std::int32_t change_day(rule_side side, std::int32_t leap, std::int32_t year_base_day) {
  const side_fields fields = read_side(side);
  if (fields.week > 0) return rule_day_from_month_start(fields, leap, year_base_day);
  if (fields.week < 0) return rule_day_from_month_end(fields, leap, year_base_day);
  return wrapping_sum(std::int64_t{first_of_month(fields.month, leap)} + fields.day - 1);
}

}  // namespace

dst_change dst_change_days(std::int32_t leap, std::int32_t year_base_day) {
  return {change_day(rule_side::start, leap, year_base_day), change_day(rule_side::end, leap, year_base_day)};
}

std::int32_t classify_dst(std::int32_t start_day, std::int32_t end_day, std::int32_t day_of_year, std::int32_t seconds,
                          bool report_end_window) {
  const tz_rules& rules = *active_tz_rules;
  // Times and shift may be any 32-bit values, so their sums are formed in 64 bits.
  const std::int64_t start_time = rules.dst_start_time;
  const std::int64_t end_time = rules.dst_end_time;
  const std::int64_t shift = rules.dst_shift;
  const std::int64_t s = seconds;

  // When the start lies later in the year than the end, daylight time spans
  // the turn of the year, as in the southern hemisphere.
  const bool strictly_inside = start_day <= end_day ? start_day < day_of_year && day_of_year < end_day
                                                    : day_of_year > start_day || day_of_year < end_day;
  const bool on_start_day = day_of_year == start_day;
  const bool on_end_day = day_of_year == end_day;

  if (strictly_inside) return dst_in_force;
  if (on_start_day && s >= start_time + shift) return dst_in_force;
  if (on_end_day && s < end_time - shift) return dst_in_force;
  if (on_start_day && s >= start_time && s < start_time + shift) return dst_start_window;
  if (on_end_day && s >= end_time - shift && s < end_time) return report_end_window ? dst_end_window : dst_standard;
  return dst_standard;
}

}  // namespace timelib
