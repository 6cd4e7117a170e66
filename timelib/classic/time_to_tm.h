// SPDX-License-Identifier: MIT
// time_to_tm(): a time_t, less an offset, to a broken-down time, with the
// daylight-saving decision of a local conversion. Inline, as gmtime(),
// localtime() and local_tm_to_time() all spend most of their time here.
//
// Days are counted and split by the library's one calendar, the proleptic
// Gregorian one; the daylight-saving decision is the rule core's, through
// dst_change_days_of_year() and classify_dst() on the rules it is given.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "timelib/civil.h"
#include "timelib/core/rules.h"
#include "timelib/timelib.h"

namespace timelib {

// The start and the end of daylight time as days of one year (from 0). Not
// clamped to the year: a rule can name a day past the end of its month, and
// in December past the end of the year (up to 371), which then never equals
// a day of the year.
struct dst_change {
  std::int32_t start_day;
  std::int32_t end_day;
};

// The change days of `rules` in one year. The year is described by `leap`
// (1 or 0) and `year_base_day`, the day number (days since 1904-01-01) of
// 31 December of the year before.
//
// tzset() stores only rules whose month, week and day are in range. A record
// built another way may hold anything: a month outside [1, 12] is taken as
// the nearest month, as it indexes days_before_month; any week and day go
// into the formula as they are, its sums wrapping at 32 bits (a week of
// 10 names a day ten weeks on, past the month and perhaps the year).
dst_change dst_change_days(const tz_rules& rules, std::int32_t leap, std::int32_t year_base_day);

// The same for a year given by the weekday of its 1 January (Sunday = 0),
// which a conversion has at hand.
inline dst_change dst_change_days_of_year(const tz_rules& rules, std::int32_t leap, std::int32_t first_weekday) {
  // Only the month indexes a table; see dst_change_days(). One unsigned
  // comparison lets the months tzset() stores through unchanged.
  const auto in_table = [](std::int32_t month) {
    return static_cast<std::uint32_t>(month) - 1u < 12u ? month : std::clamp(month, 1, 12);
  };
  const std::int32_t start_month = in_table(rules.dst_start_month);
  const std::int32_t end_month = in_table(rules.dst_end_month);
  return {
      rules::change_day(start_month, rules.dst_start_week, rules.dst_start_day, leap, first_weekday),
      rules::change_day(end_month, rules.dst_end_week, rules.dst_end_day, leap, first_weekday),
  };
}

// The daylight-saving state of `day_of_year` at `seconds` after its midnight
// on the standard-time scale under `rules`: dst_standard, dst_start_window,
// dst_in_force, or, only when report_end_window is true, dst_end_window. The
// rule's times and shift may hold any 32-bit value; they are compared exactly.
inline std::int32_t classify_dst(const tz_rules& rules, std::int32_t start_day, std::int32_t end_day,
                                 std::int32_t day_of_year, std::int32_t seconds, bool report_end_window) {
  return rules::classify(start_day, end_day, day_of_year, seconds,
                         {rules.dst_start_time, rules.dst_end_time, rules.dst_shift}, report_end_window);
}

namespace conversion {

constexpr std::int64_t seconds_per_day = civil::seconds_per_day;

// Results are given for the years 1904 to 2099 only: the range in which
// every year divisible by four is a leap year, which callers of the classic
// conversions have always been able to rely on. A time_t's local standard
// time lies in 1970 to 2038; only a daylight shift of years can leave it.
constexpr std::int64_t first_given_day = civil::days_from_civil(1904, 1, 1);
constexpr std::int64_t last_given_day = civil::days_from_civil(2099, 12, 31);

// Daylight time `dst_shift` seconds ahead of standard time. A shift from 0
// to 86400 moves the time into the next day at most, across the year's end
// where it must. Any other shift is taken as it stands: a negative one moves
// the time back, into the day before if need be, and one of more than a day
// moves it by as many days as it spans. Should that leave the years given
// (1904 to 2099), there is no reading to give.
inline bool shift_into_daylight_time(std::int64_t& days, std::int32_t& seconds, std::int32_t shift) {
  const std::int64_t shifted = std::int64_t{seconds} + shift;
  if (shifted >= 0 && shifted < seconds_per_day) {  // the same day, as nearly always
    seconds = static_cast<std::int32_t>(shifted);
    return true;
  }
  const std::int64_t day_carry = civil::floor_div(shifted, seconds_per_day);
  const std::int64_t new_day = days + day_carry;
  if (new_day < first_given_day || new_day > last_given_day) return false;
  days = new_day;
  seconds = static_cast<std::int32_t>(shifted - day_carry * seconds_per_day);  // [0, 86399]
  return true;
}

inline void fill_date_and_time(tm& out, const civil::civil_day& date, std::int32_t seconds) {
  out.tm_year = static_cast<std::int32_t>(date.year - 1900);  // [4, 199]
  out.tm_mon = date.month - 1;
  out.tm_mday = date.day;
  out.tm_yday = date.day_of_year;
  out.tm_wday = date.weekday;
  const auto second_of_day = static_cast<std::uint32_t>(seconds);  // [0, 86399]
  const std::uint32_t hour = second_of_day / 3600u;
  const std::uint32_t second_of_hour = second_of_day - hour * 3600u;
  out.tm_hour = static_cast<std::int32_t>(hour);
  out.tm_min = static_cast<std::int32_t>(second_of_hour / 60u);
  out.tm_sec = static_cast<std::int32_t>(second_of_hour % 60u);
}

}  // namespace conversion

inline tm* time_to_tm(const tz_rules& rules, const time_t* value, tm* out, std::int32_t offset, bool apply_dst,
                      bool clock_reading) {
  // -1 is "no time" even where subtracting the offset would give a valid one.
  if (value == nullptr || *value == -1) return nullptr;
  const std::int64_t standard_seconds = std::int64_t{*value} - offset;
  if (standard_seconds < 0 || standard_seconds > INT32_MAX) return nullptr;

  // Not negative and within 32 bits, so the split is unsigned.
  const auto standard = static_cast<std::uint32_t>(standard_seconds);
  std::int64_t days = standard / 86400u;                        // [0, 24855]
  auto seconds = static_cast<std::int32_t>(standard % 86400u);  // [0, 86399]
  civil::civil_day date = civil::split_days(days);

  std::int32_t state = dst_standard;
  if (apply_dst) {
    if (rules.dst_name[0] == '\0') {
      state = dst_no_zone;
    } else {
      // Decided on the standard-time day and seconds, before any shift.
      const dst_change change = dst_change_days_of_year(rules, date.leap, date.first_weekday);
      state = classify_dst(rules, change.start_day, change.end_day, date.day_of_year, seconds, clock_reading);
      // A clock reading already shows daylight time; only a skipped reading
      // is moved on, to the time the clock shows instead.
      const bool shifts = state > dst_standard && (!clock_reading || state == dst_start_window);
      if (shifts) {
        const std::int64_t day_before_shift = days;
        if (!conversion::shift_into_daylight_time(days, seconds, rules.dst_shift)) return nullptr;
        if (days != day_before_shift) date = civil::split_days(days);
      }
    }
  }

  conversion::fill_date_and_time(*out, date, seconds);
  out->tm_isdst = state;
  return out;
}

}  // namespace timelib
