// SPDX-License-Identifier: MIT
// The policy of time(), as pure functions of a rules record: the machine's
// clock keeps local time, so the current calendar time is its reading
// converted under the rules. time() and the zone value's
// time_from_clock_reading() both ask here.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "timelib/civil.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone_clock.h"

namespace timelib {

namespace {

constexpr std::int64_t seconds_per_day = civil::seconds_per_day;

// Brings tm_mon into [0, 11], carrying whole years into tm_year: -1 is
// December of the year before, -12 January of the year before, -13 December
// two years before. False, with nothing written, if tm_year would leave
// 32 bits; such a year is far outside the clock's range anyway.
bool normalise_month(tm& reading) {
  if (reading.tm_mon >= 0 && reading.tm_mon <= 11) return true;  // nothing to carry
  std::int64_t year = reading.tm_year;
  std::int64_t month = reading.tm_mon;
  if (month > 11) {
    year += month / 12;
    month %= 12;
  } else if (month < 0) {
    const std::int64_t back = -month;
    year -= back / 12 + (back % 12 == 0 ? 0 : 1);
    month = back % 12 == 0 ? 0 : 12 - back % 12;
  }
  if (year < INT32_MIN || year > INT32_MAX) return false;
  reading.tm_year = static_cast<std::int32_t>(year);
  reading.tm_mon = static_cast<std::int32_t>(month);
  return true;
}

}  // namespace

time_t local_tm_to_time(const tz_rules& rules, tm* reading) {
  if (reading == nullptr || !normalise_month(*reading)) return -1;
  const std::int64_t year = std::int64_t{reading->tm_year} + 1900;
  if (year < first_clock_year || year > last_clock_year) return -1;
  const std::int32_t offset = local_utc_offset(rules);

  // The month is in [1, 12] now; the day may run past it and counts on.
  const std::int64_t days = civil::days_from_civil(year, reading->tm_mon + 1, reading->tm_mday);
  // The reading as if it were standard time. Day, hour, minute and second
  // count on past their ranges; a sum that leaves time_t has no answer.
  std::int64_t t = days * seconds_per_day + std::int64_t{reading->tm_hour} * 3600 + std::int64_t{reading->tm_min} * 60 +
                   reading->tm_sec + offset;
  if (t < INT32_MIN || t > INT32_MAX) return -1;

  const std::int32_t asked = reading->tm_isdst;
  const auto standard_time = static_cast<time_t>(t);
  if (time_to_tm(rules, &standard_time, reading, offset, true, true) == nullptr) return -1;

  const std::int64_t shift = rules.dst_shift;
  switch (reading->tm_isdst) {
    case dst_in_force:
      t -= shift;
      break;
    case dst_end_window:
      if (asked == dst_standard) {
        reading->tm_isdst = dst_standard;
      } else {
        t -= shift;
        if (asked == dst_from_clock) reading->tm_isdst = dst_in_force;
      }
      break;
    default:  // no zone, standard time, or a skipped reading taken as standard time
      break;
  }
  if (t < 0 || t > INT32_MAX) return -1;
  return static_cast<time_t>(t);
}

time_t clock_time(const tz_rules& rules, const clock_reading& now) {
  // A year so far out that it doesn't fit a tm is clamped; it is refused as
  // out of range either way.
  const auto years_since_1900 =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{now.year} - 1900, INT32_MIN, INT32_MAX));
  tm reading{now.seconds, now.minutes, now.hours, now.day, now.month - 1, years_since_1900, 0, 0, dst_from_clock};
  return local_tm_to_time(rules, &reading);
}

}  // namespace timelib
