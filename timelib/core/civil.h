// The one calendar of the library: the proleptic Gregorian calendar on 64-bit
// counts of days and seconds since 1970-01-01. The classic conversions, the
// zone value, the daylight-saving rules and the machine-zone reader all count
// days with these functions and no others.
//
// Days are split in eras of 400 years (146097 days, exactly 20871 weeks),
// each starting on 1 March, so that the leap day ends its year and a month's
// first day is a linear function of the month. Every division below is by a
// positive constant, which the compiler turns into a multiplication.
#pragma once

#include <cstdint>

namespace timelib::civil {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t seconds_per_hour = 3600;
// 400 Gregorian years: the calendar, weekdays included, repeats after this.
constexpr std::int64_t days_per_era = 146097;
constexpr std::int64_t seconds_per_era = days_per_era * seconds_per_day;
// From 0000-03-01, where the eras start, to 1970-01-01.
constexpr std::int64_t days_before_epoch = 719468;

// Rounds toward minus infinity; `divisor` is positive.
constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// In [0, divisor); `divisor` is positive. Never forms quotient * divisor,
// which could leave 64 bits for a value near the minimum.
constexpr std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

constexpr bool is_leap_year(std::int64_t year) {
  return floor_mod(year, 4) == 0 && (floor_mod(year, 100) != 0 || floor_mod(year, 400) == 0);
}

// Days of a common year before each month; entry 12 is the year's length.
// From March on a leap year adds one.
inline constexpr std::int32_t days_before_month[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// month in [1, 12].
constexpr std::int32_t days_in_month(std::int64_t year, std::int32_t month) {
  const std::int32_t common = days_before_month[month] - days_before_month[month - 1];
  return month == 2 && is_leap_year(year) ? common + 1 : common;
}

// Days since 1970-01-01 of a date; month in [1, 12], any day (day 0 is the
// last day of the month before, day 32 of January is 1 February). Exact for
// every year whose day count fits 64 bits with room to spare (|year| < 2^50).
constexpr std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int64_t day) {
  const std::int64_t march_year = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(march_year, 400);
  const std::int64_t year_of_era = march_year - era * 400;                      // [0, 399]
  const std::int64_t month_from_march = month <= 2 ? month + 9 : month - 3;     // [0, 11]
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;  // [0, 365] for days in the month
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * days_per_era + day_of_era - days_before_epoch;
}

// Weekday of a day count, Sunday = 0; 1970-01-01 was a Thursday.
constexpr std::int32_t weekday_from_days(std::int64_t days) {
  return static_cast<std::int32_t>(floor_mod(days + 4, 7));
}

// A day count split into its date and the facts about its year that the
// daylight-saving rules need.
struct civil_day {
  std::int64_t year;
  std::int32_t month;          // [1, 12]
  std::int32_t day;            // [1, 31]
  std::int32_t day_of_year;    // [0, 365], 1 January = 0
  std::int32_t leap;           // 1 in a leap year, else 0
  std::int32_t weekday;        // [0, 6], Sunday = 0
  std::int32_t first_weekday;  // weekday of 1 January of `year`
};

// Any day count whose year fits 64 bits (|days| < 2^60).
constexpr civil_day split_days(std::int64_t days) {
  const std::int64_t shifted = days + days_before_epoch;
  const std::int64_t era = floor_div(shifted, days_per_era);
  const auto day_of_era = static_cast<std::int32_t>(shifted - era * days_per_era);  // [0, 146096]
  // The corrections undo the leap days before `day_of_era`; the era's very
  // last day is the leap day of its 400th year.
  const std::int32_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // [0, 399]
  const std::int32_t day_from_march =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
  const std::int32_t month_from_march = (5 * day_from_march + 2) / 153;        // [0, 11]
  const bool january_or_february = month_from_march >= 10;
  // The calendar year's place in the era: January and February belong to
  // the next one. Eras are whole multiples of 400 years, so the leap rule can
  // be read off this alone.
  const std::int32_t calendar_year_of_era = year_of_era + (january_or_february ? 1 : 0);  // [0, 400]
  const std::int32_t leap =
      calendar_year_of_era % 4 == 0 && (calendar_year_of_era % 100 != 0 || calendar_year_of_era % 400 == 0) ? 1 : 0;

  civil_day result{};
  result.year = era * 400 + calendar_year_of_era;
  result.month = january_or_february ? month_from_march - 9 : month_from_march + 3;
  result.day = day_from_march - (153 * month_from_march + 2) / 5 + 1;
  result.leap = leap;
  result.day_of_year = january_or_february ? day_from_march - 306 : day_from_march + 59 + leap;
  result.weekday = weekday_from_days(days);
  result.first_weekday = static_cast<std::int32_t>(floor_mod(result.weekday - result.day_of_year, 7));
  return result;
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(days_from_civil(1904, 1, 1) == -24107);
static_assert(split_days(0).weekday == 4 && split_days(0).day_of_year == 0);
static_assert(split_days(11016).month == 2 && split_days(11016).day == 29 && split_days(11016).day_of_year == 59);
static_assert(split_days(days_from_civil(2000, 12, 31)).day_of_year == 365);
static_assert(split_days(days_from_civil(1900, 12, 31)).day_of_year == 364);
static_assert(split_days(days_from_civil(2000, 1, 1)).leap == 1 && split_days(days_from_civil(1900, 6, 1)).leap == 0);
static_assert(split_days(days_from_civil(1976, 1, 1)).leap == 1 && split_days(days_from_civil(1977, 12, 31)).leap == 0);
static_assert(split_days(days_from_civil(1, 1, 1)).first_weekday == 1);  // a Monday
static_assert(split_days(-1).year == 1969 && split_days(-1).day_of_year == 364);

// The rules repeat with the calendar, every 400 years. Moving an instant by
// whole eras to just after 1970 changes no answer and keeps every sum in the
// rule arithmetic far from the limits of 64 bits.
constexpr std::int64_t same_moment_in_first_era(std::int64_t instant) {
  return floor_mod(instant, seconds_per_era);
}

}  // namespace timelib::civil
