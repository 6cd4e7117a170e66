// SPDX-License-Identifier: MIT
// The C interface's calendar: the library's one calendar (civil.h).

#include <cstdint>

#include "timelib/core/civil.h"
#include "timelib/timelib_c.h"

extern "C" timelib_status timelib_split_time(int64_t seconds, timelib_civil_time* time) {
  namespace civil = timelib::civil;
  if (time == nullptr) return timelib_invalid_argument;
  // |days| < 2^47, well inside what split_days() takes. The time of day is
  // the remainder itself: days times a day's seconds may not fit 64 bits.
  const std::int64_t days = civil::floor_div(seconds, civil::seconds_per_day);
  const auto second_of_day = static_cast<int>(civil::floor_mod(seconds, civil::seconds_per_day));  // [0, 86399]
  const civil::civil_day date = civil::split_days(days);
  time->year = date.year;
  time->month = date.month;
  time->day = date.day;
  time->hour = second_of_day / 3600;
  time->minute = second_of_day / 60 % 60;
  time->second = second_of_day % 60;
  time->weekday = date.weekday;
  time->day_of_year = date.day_of_year;
  return timelib_ok;
}
