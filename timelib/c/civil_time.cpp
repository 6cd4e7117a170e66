// SPDX-License-Identifier: MIT
// The C interface's calendar: the library's one calendar (civil.h).

#include <cstdint>

#include "timelib/civil.h"
#include "timelib/timelib_c.h"

// The null check comes first, so a refused call writes nothing. Otherwise one split of the count
// fills all eight fields, the date fields from its nested date and the clock fields from the split
// itself.
extern "C" timelib_status timelib_split_time(int64_t seconds, timelib_civil_time* time) {
  namespace civil = timelib::civil;
  if (time == nullptr) return timelib_invalid_argument;
  const civil::civil_second split = civil::split_seconds(seconds);
  time->year = split.date.year;
  time->month = split.date.month;
  time->day = split.date.day;
  time->hour = split.hour;
  time->minute = split.minute;
  time->second = split.second;
  time->weekday = split.date.weekday;
  time->day_of_year = split.date.day_of_year;
  return timelib_ok;
}
