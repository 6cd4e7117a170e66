// SPDX-License-Identifier: MIT
// An independent calendar for the fuzzers to judge the library's records by:
// the Gregorian calendar counted in days from 1970-01-01, built from month
// lengths and leap-year counts rather than the library's four-year cycles.
// The two agree from 1901 to 2099, which holds every reading the library
// gives (1904 to 2099).
#pragma once

#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "timelib/timelib.h"

namespace varnel_fuzz {

constexpr std::int64_t seconds_per_day = 86400;

// Floor division and its remainder, for day counts before 1970.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  return a - floor_div(a, b) * b;
}

constexpr bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline constexpr std::int64_t common_month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// month in [1, 12].
constexpr std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
  return common_month_lengths[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
}

constexpr std::int64_t days_in_year(std::int64_t year) {
  return is_leap_year(year) ? 366 : 365;
}

// Leap years among years 1 to `year`, for year >= 0.
constexpr std::int64_t leap_years_through(std::int64_t year) {
  return year / 4 - year / 100 + year / 400;
}

// Days from 1970-01-01 to 1 January of `year`, for year >= 1.
constexpr std::int64_t days_before_year(std::int64_t year) {
  return 365 * (year - 1970) + leap_years_through(year - 1) - leap_years_through(1969);
}

// Day of the year, from 0, of `day` in `month`; the day may run past the month.
constexpr std::int64_t day_of_year(std::int64_t year, std::int64_t month, std::int64_t day) {
  std::int64_t before = 0;
  for (std::int64_t m = 1; m < month; ++m) before += days_in_month(year, m);
  return before + day - 1;
}

constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  return days_before_year(year) + day_of_year(year, month, day);
}

// 1970-01-01 was a Thursday; Sunday is 0.
constexpr std::int64_t weekday_of_day(std::int64_t days_since_1970) {
  return floor_mod(days_since_1970 + 4, 7);
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(days_from_civil(2038, 1, 19) == 24855);
static_assert(days_from_civil(1904, 1, 1) == -24107);
static_assert(weekday_of_day(days_from_civil(1997, 4, 14)) == 1);

struct civil_time {
  std::int64_t year;
  std::int64_t month;  // [1, 12]
  std::int64_t day;    // [1, 31]
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;
  std::int64_t weekday;      // [0, 6], Sunday first
  std::int64_t day_of_year;  // [0, 365]
};

// The reading of `seconds` after 1970-01-01 00:00:00, for years 1 to 9999.
constexpr civil_time civil_from_seconds(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, seconds_per_day);
  const std::int64_t in_day = seconds - days * seconds_per_day;
  // 146097 days make 400 years; the estimate is off by at most one year.
  std::int64_t year = 1970 + floor_div(days * 400, 146097);
  while (days < days_before_year(year)) --year;
  while (days >= days_before_year(year + 1)) ++year;
  const std::int64_t yday = days - days_before_year(year);
  std::int64_t month = 1;
  std::int64_t day = yday + 1;
  while (day > days_in_month(year, month)) day -= days_in_month(year, month++);
  return {year, month, day, in_day / 3600, in_day / 60 % 60, in_day % 60, weekday_of_day(days), yday};
}

static_assert(civil_from_seconds(0).weekday == 4);
static_assert(civil_from_seconds(951782400).month == 2 && civil_from_seconds(951782400).day == 29);
static_assert(civil_from_seconds(-1).year == 1969 && civil_from_seconds(-1).second == 59);

// The reading of any 64-bit count of seconds. 400 years are 146097 days,
// a whole number of weeks, and the calendar repeats after them: whole eras
// taken off first leave a day in 1970 to 2369, which the count above reads,
// and give back 400 years each. Every step stays inside 64 bits: the time of
// day is the remainder itself, and the eras' days are no more than the days.
constexpr civil_time civil_from_any_seconds(std::int64_t seconds) {
  const std::int64_t remainder = seconds % seconds_per_day;
  const std::int64_t in_day = remainder < 0 ? remainder + seconds_per_day : remainder;
  const std::int64_t days = floor_div(seconds, seconds_per_day);
  const std::int64_t eras = floor_div(days, 146097);
  civil_time c = civil_from_seconds((days - eras * 146097) * seconds_per_day + in_day);
  c.year += eras * 400;
  return c;
}

static_assert(civil_from_any_seconds(INT64_MIN).year == -292277022657 && civil_from_any_seconds(INT64_MIN).month == 1 &&
              civil_from_any_seconds(INT64_MIN).day == 27 && civil_from_any_seconds(INT64_MIN).hour == 8 &&
              civil_from_any_seconds(INT64_MIN).minute == 29 && civil_from_any_seconds(INT64_MIN).second == 52);
static_assert(civil_from_any_seconds(INT64_MAX).year == 292277026596 && civil_from_any_seconds(INT64_MAX).month == 12 &&
              civil_from_any_seconds(INT64_MAX).day == 4 && civil_from_any_seconds(INT64_MAX).hour == 15 &&
              civil_from_any_seconds(INT64_MAX).minute == 30 && civil_from_any_seconds(INT64_MAX).second == 7);
static_assert(civil_from_any_seconds(-1).year == 1969 && civil_from_any_seconds(-1).day_of_year == 364);

// The record shows exactly the reading `seconds` after 1970 (tm_isdst aside).
inline bool shows(const timelib::tm& value, std::int64_t seconds) {
  const civil_time c = civil_from_seconds(seconds);
  return value.tm_year == c.year - 1900 && value.tm_mon == c.month - 1 && value.tm_mday == c.day &&
         value.tm_hour == c.hour && value.tm_min == c.minute && value.tm_sec == c.second &&
         value.tm_wday == c.weekday && value.tm_yday == c.day_of_year;
}

// The reading a record holds, in seconds after 1970 as if it were universal
// time; only meaningful for a record whose fields are in range.
inline std::int64_t seconds_shown(const timelib::tm& value) {
  const std::int64_t days =
      days_from_civil(std::int64_t{value.tm_year} + 1900, std::int64_t{value.tm_mon} + 1, value.tm_mday);
  return days * seconds_per_day + std::int64_t{value.tm_hour} * 3600 + std::int64_t{value.tm_min} * 60 + value.tm_sec;
}

// Every field of a record in range and in agreement with the others: the
// day exists in its month, the day of the year and the weekday are the ones
// of that date. The year lies in 1904 to 2099, the years the library counts.
inline void require_consistent_tm(const timelib::tm& value) {
  require(value.tm_sec >= 0 && value.tm_sec <= 59, "tm_sec in [0, 59]");
  require(value.tm_min >= 0 && value.tm_min <= 59, "tm_min in [0, 59]");
  require(value.tm_hour >= 0 && value.tm_hour <= 23, "tm_hour in [0, 23]");
  require(value.tm_mon >= 0 && value.tm_mon <= 11, "tm_mon in [0, 11]");
  require(value.tm_year >= 4 && value.tm_year <= 199, "tm_year in [4, 199]");
  const std::int64_t year = std::int64_t{value.tm_year} + 1900;
  require(value.tm_mday >= 1 && value.tm_mday <= days_in_month(year, value.tm_mon + 1),
          "tm_mday is a day of its month");
  require(value.tm_yday == day_of_year(year, value.tm_mon + 1, value.tm_mday), "tm_yday matches the date");
  require(value.tm_wday == weekday_of_day(days_from_civil(year, value.tm_mon + 1, value.tm_mday)),
          "tm_wday matches the date");
}

}  // namespace varnel_fuzz
