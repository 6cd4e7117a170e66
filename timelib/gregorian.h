// Proleptic Gregorian calendar arithmetic on 64-bit day and second counts,
// for reading the machine's own zone. (The library's conversions keep their
// own four-year arithmetic, exact for the years a time_t can hold.)
#pragma once

#include <cstdint>

namespace timelib::gregorian {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t seconds_per_hour = 3600;
// 400 Gregorian years: the calendar, weekdays included, repeats after this.
constexpr std::int64_t days_per_era = 146097;
constexpr std::int64_t seconds_per_era = days_per_era * seconds_per_day;
// From 0000-03-01, where the eras below start, to 1970-01-01.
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

constexpr std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
  constexpr std::int64_t common_year[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : common_year[month - 1];
}

// Years counted from March put the leap day at the end of the year, so a
// month's first day is a fixed linear function of the month.
constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t march_year = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(march_year, 400);
  const std::int64_t year_of_era = march_year - era * 400;
  const std::int64_t month_from_march = month <= 2 ? month + 9 : month - 3;
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * days_per_era + day_of_era - days_before_epoch;
}

struct civil_date {
  std::int64_t year;
  std::int64_t month;
  std::int64_t day;
};

constexpr civil_date civil_from_days(std::int64_t days) {
  const std::int64_t shifted = days + days_before_epoch;
  const std::int64_t era = floor_div(shifted, days_per_era);
  const std::int64_t day_of_era = shifted - era * days_per_era;
  // The corrections undo the leap days before `day_of_era`; the era's very
  // last day is the leap day of its 400th year.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  return {era * 400 + year_of_era + (month <= 2 ? 1 : 0), month, day};
}

// 1970-01-01 was a Thursday.
constexpr std::int64_t weekday_from_days(std::int64_t days) {
  return floor_mod(days + 4, 7);
}

// The rules repeat with the calendar, every 400 years. Moving the instant by
// whole eras to just after 1970 changes no answer and keeps every sum in the
// rule arithmetic far from the limits of 64 bits.
inline std::int64_t same_moment_in_first_era(std::int64_t instant) {
  return floor_mod(instant, seconds_per_era);
}

}  // namespace timelib::gregorian
