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
std::int32_t change_day(std::int32_t month, std::int32_t week, std::int32_t day, std::int32_t leap,
                        std::int32_t first_weekday);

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
std::int32_t classify(std::int32_t start_day, std::int32_t end_day, std::int32_t day_of_year, std::int32_t seconds,
                      const rule_times& times, bool report_end_window);

}  // namespace timelib::rules
