/*
 * Finds the days of a year on which daylight time starts and ends, and tells how a moment of that
 * year stands to it. change_day turns one side of a rule into a day counted from 0; classify takes
 * two such days, which must belong to the same year as the moment's own day and second. Neither
 * function keeps anything between calls.
 */
#include "timelib/core/rules.h"

#include <cstdint>

#include "timelib/core/civil.h"

namespace timelib::rules {

namespace {

// The rule's sums wrap at 32 bits as two's complement: defined for any week
// and day, and never wrapping at all for the ranges the grammar accepts.
constexpr std::int32_t wrapping(std::int64_t sum) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
}

constexpr std::int32_t weekday_of(std::int32_t first_weekday, std::int32_t day_of_year) {
  return (first_weekday + day_of_year) % 7;  // both in range: [0, 6]
}

}  // namespace

std::int32_t change_day(std::int32_t month, std::int32_t week, std::int32_t day, std::int32_t leap,
                        std::int32_t first_weekday) {
  const std::int32_t first = civil::days_before_month[month - 1] + (month >= 3 ? leap : 0);  // [0, 334]
  if (week > 0) {
    // April in a common year that begins on a Wednesday (3): first is 90, its weekday is 93 % 7 =
    // 2, so the first Sunday lies 5 days on, at day 95.
    const std::int32_t to_first_sunday = (7 - weekday_of(first_weekday, first)) % 7;  // [0, 6]
    return wrapping(first + to_first_sunday + 7 * (std::int64_t{week} - 1) + day);
  }
  if (week < 0) {
    // Month 12 reads the table's thirteenth entry, the days before the next year.
    const std::int32_t last = civil::days_before_month[month] + (month >= 2 ? leap : 0) - 1;  // [30, 365]
    const std::int32_t last_sunday = last - weekday_of(first_weekday, last);
    return wrapping(last_sunday + 7 * (std::int64_t{week} + 1) + day);
  }
  return wrapping(std::int64_t{first} + day - 1);
}

std::int32_t classify(std::int32_t start_day, std::int32_t end_day, std::int32_t day_of_year, std::int32_t seconds,
                      const rule_times& times, bool report_end_window) {
  const std::int64_t s = seconds;
  // With the start after the end, daylight time runs across the new year, so lying on either side
  // is enough.
  const bool strictly_inside = start_day <= end_day ? start_day < day_of_year && day_of_year < end_day
                                                    : day_of_year > start_day || day_of_year < end_day;
  const bool on_start_day = day_of_year == start_day;
  const bool on_end_day = day_of_year == end_day;

  if (strictly_inside) return in_force;
  if (on_start_day && s >= times.start_time + times.shift) return in_force;
  if (on_end_day && s < times.end_time - times.shift) return in_force;
  if (on_start_day && s >= times.start_time && s < times.start_time + times.shift) return start_window;
  if (on_end_day && s >= times.end_time - times.shift && s < times.end_time) {
    return report_end_window ? end_window : standard;
  }
  return standard;
}

}  // namespace timelib::rules
