// SPDX-License-Identifier: MIT
// The daylight-saving rule, evaluated: on which day of a year each change of
// time falls, and how a moment of that year stands to daylight time. The
// classic conversions and the zone value both decide with these functions;
// they know the calendar only through the two facts of a year they are
// given (leap or not, and the weekday of 1 January), and nothing of TZ.
//
// Weeks are counted from Sundays: week 1 is the seven days that begin on the
// month's first Sunday, week -1 the seven days that begin on its last
// Sunday, and the day picks a day of that run (0 = the Sunday). So week 1,
// day 1 in a month that begins on a Monday is the 8th, and week -1, day 6 may
// lie in the next month.
#pragma once

#include <cstdint>

#include "timelib/civil.h"

// Defined here, inline: every local conversion, classic or zone, runs them.
namespace timelib::rules {

// The daylight-saving states, as tm_isdst holds them.
inline constexpr std::int32_t standard = 0;
inline constexpr std::int32_t start_window = 1;  // the first `shift` seconds of daylight time, or a skipped reading
inline constexpr std::int32_t in_force = 2;
inline constexpr std::int32_t end_window = 3;  // a reading the clock shows twice

// The day of the year (from 0) on which one side of a rule falls, in a year
// described by `leap` (1 or 0) and `first_weekday` (of 1 January, Sunday = 0).
// `month` must lie in [1, 12]: it indexes a table. Week and day may hold any
// value; the rule's sums are then taken in 32-bit two's complement, so a
// week of 10 names a day ten weeks on and the result is never undefined.
// With the ranges the TZ grammar accepts the day lies in [0, 371]: a rule
// may name a day past its month's end, and in December past the year's.
constexpr std::int32_t change_day(std::int32_t month, std::int32_t week, std::int32_t day, std::int32_t leap,
                                  std::int32_t first_weekday) {
  // The sums wrap at 32 bits: unsigned arithmetic gives the wrap without
  // overflow, and the conversion back is modular.
  const auto wrapped = [](std::uint32_t sum) { return static_cast<std::int32_t>(sum); };
  // The weekday of a month's first or last day from that of 1 January, by
  // the days before the month taken modulo 7 beforehand, so that no
  // division is left: the sums below stay under 21.
  const auto reduced = [](std::int32_t small) {  // [0, 20] -> [0, 6]
    return small - (small >= 7 ? 7 : 0) - (small >= 14 ? 7 : 0);
  };
  const std::int32_t first = civil::days_before_month[month - 1] + (month >= 3 ? leap : 0);  // [0, 335]
  const auto weekday_of = [&](std::int32_t days_before_mod_7, std::int32_t extra) {
    return reduced(first_weekday + days_before_mod_7 + extra);
  };
  if (week > 0) {
    const std::int32_t first_weekday_of_month =
        weekday_of(civil::days_before_month_mod_7[month - 1], month >= 3 ? leap : 0);
    const std::int32_t to_first_sunday = first_weekday_of_month == 0 ? 0 : 7 - first_weekday_of_month;  // [0, 6]
    return wrapped(static_cast<std::uint32_t>(first + to_first_sunday) + 7u * (static_cast<std::uint32_t>(week) - 1u) +
                   static_cast<std::uint32_t>(day));
  }
  if (week < 0) {
    const std::int32_t last = civil::days_before_month[month] + (month >= 2 ? leap : 0) - 1;  // [30, 365]
    // The last day is the day before the next month's first: six days on
    // in the week, which keeps the sum below 21.
    const std::int32_t last_sunday =
        last - weekday_of(civil::days_before_month_mod_7[month], (month >= 2 ? leap : 0) + 6);
    return wrapped(static_cast<std::uint32_t>(last_sunday) + 7u * (static_cast<std::uint32_t>(week) + 1u) +
                   static_cast<std::uint32_t>(day));
  }
  return wrapped(static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(day) - 1u);
}

// The times of a rule: the standard-time reading at which daylight time
// starts, the daylight-time reading at which it ends, and the shift. Any
// 32-bit values; they are compared exactly, in 64 bits.
struct rule_times {
  std::int64_t start_time;
  std::int64_t end_time;
  std::int64_t shift;
};

// The state of `day_of_year` at `seconds` after its midnight on the
// standard-time scale, against the year's change days: standard,
// start_window or in_force, and, only when `report_end_window` is true (the
// seconds are a clock reading), end_window for a reading shown twice.
//
// The tests run in this order: a day strictly between the change days
// (around the turn of the year when the start lies after the end) is
// daylight time all day; on the start day daylight time holds from the start
// time plus the shift, and on the end day until the end time minus the
// shift; then the start window, then the end window.
constexpr std::int32_t classify(std::int32_t start_day, std::int32_t end_day, std::int32_t day_of_year,
                                std::int32_t seconds, const rule_times& times, bool report_end_window) {
  const std::int64_t s = seconds;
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

static_assert(change_day(4, 1, 0, 0, 3) == 95, "1997: the first Sunday in April is 6 April");
static_assert(change_day(10, -1, 0, 0, 3) == 298, "1997: the last Sunday in October is 26 October");
static_assert(change_day(12, -1, 6, 0, 3) == 367, "1997: past the year's end");
static_assert(change_day(4, 5, 0, 1, 6) == 120, "2000: week 5 runs on past April");

}  // namespace timelib::rules
