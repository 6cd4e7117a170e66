// SPDX-License-Identifier: MIT
// timelib/civil.h: the one calendar of the library, the proleptic Gregorian
// calendar on 64-bit counts of days and seconds since 1970-01-01. The
// classic conversions, the zone value, the daylight-saving rules, the
// machine-zone reader and the tools built on the library all count days
// with these functions and no others. Everything here is constexpr and
// needs nothing but <cstdint> and <cstddef>.
//
// Days are split in eras of 400 years (146097 days, exactly 20871 weeks),
// each starting on 1 March, so that the leap day ends its year and a month's
// first day is a linear function of the month. Every division below is by a
// positive constant, which the compiler turns into a multiplication.
#pragma once

#include <cstddef>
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

// The same, modulo 7: how far each month's first day has moved in the week
// from 1 January's, in a common year.
inline constexpr std::int32_t days_before_month_mod_7[13] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5, 1};
static_assert([] {
  for (int month = 0; month <= 12; ++month) {
    if (days_before_month_mod_7[month] != days_before_month[month] % 7) return false;
  }
  return true;
}());

// month in [1, 12].
constexpr std::int32_t days_in_month(std::int64_t year, std::int32_t month) {
  const std::int32_t common = days_before_month[month] - days_before_month[month - 1];
  return month == 2 && is_leap_year(year) ? common + 1 : common;
}

namespace detail {

// Days from 1 March to the 1st of each month, the year counted from March.
inline constexpr std::int32_t days_from_march[12] = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337};

// Years this far either way are counted in 32-bit arithmetic, moved by a
// number of eras that keeps them positive.
constexpr std::int64_t fast_civil_years = std::int64_t{1} << 20;
constexpr std::int64_t fast_civil_eras = 3000;
static_assert((fast_civil_years + 400 * fast_civil_eras) * 1461 / 4 < (std::int64_t{1} << 31));

}  // namespace detail

// Days since 1970-01-01 of a date; month in [1, 12], any day (day 0 is the
// last day of the month before, day 32 of January is 1 February). Exact for
// every year whose day count fits 64 bits with room to spare (|year| < 2^50).
constexpr std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int64_t day) {
  // The year runs from March, so the leap day is its last.
  const std::int64_t march_year = month <= 2 ? year - 1 : year;
  const std::int32_t month_from_march = month <= 2 ? month + 9 : month - 3;  // [0, 11]
  const std::int64_t day_of_year = detail::days_from_march[month_from_march] + day - 1;
  if (march_year > -detail::fast_civil_years && march_year < detail::fast_civil_years) {
    const auto y = static_cast<std::uint32_t>(march_year + 400 * detail::fast_civil_eras);
    const std::uint32_t days_before_year = 1461 * y / 4 - y / 100 + y / 400;
    return std::int64_t{days_before_year} + day_of_year - detail::fast_civil_eras * days_per_era - days_before_epoch;
  }
  const std::int64_t era = floor_div(march_year, 400);
  const std::int64_t year_of_era = march_year - era * 400;  // [0, 399]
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

namespace detail {

// Day counts this far either way are split in 32-bit arithmetic directly:
// moved by a thousand eras so that they count from an early 1 March and are
// never negative. Others first lose whole eras in 64 bits.
constexpr std::int64_t fast_split_range = std::int64_t{1} << 27;  // some 367 000 years
constexpr std::int64_t fast_split_eras = 1000;
constexpr std::int64_t fast_split_shift = days_before_epoch + fast_split_eras * days_per_era;
// Weekday of the first day so counted, so that weekdays need no signed
// remainder either: (days + 4) mod 7 in terms of the shifted count.
constexpr std::uint32_t fast_split_weekday = static_cast<std::uint32_t>(floor_mod(4 - fast_split_shift, 7));
static_assert(fast_split_shift + fast_split_range < (std::int64_t{1} << 30), "4 n + 3 must fit 32 bits");

// (4 d + 3) / 1461 is the high half of four_year_factor * (4 d + 3), and the
// low half divided by four_year_factor and by 4 the day of the year; and
// month_factor * d + month_offset holds the month (from 3) in its high half
// and, divided by month_factor, the day of the month in its low half. Both
// checked below for every value they meet.
constexpr std::uint64_t four_year_factor = 2939745;
constexpr std::uint32_t month_factor = 2141;
constexpr std::uint32_t month_offset = 197913;

constexpr bool multiplications_split_as_divisions_do() {
  for (std::uint32_t day_of_century = 0; day_of_century <= 36524; ++day_of_century) {
    const std::uint32_t n = 4 * day_of_century + 3;
    const std::uint64_t product = four_year_factor * n;
    if (product >> 32 != n / 1461 || static_cast<std::uint32_t>(product) / four_year_factor / 4 != n % 1461 / 4) {
      return false;
    }
  }
  for (std::uint32_t day = 0; day <= 365; ++day) {
    const std::uint32_t month = (5 * day + 2) / 153;
    const std::uint32_t product = month_factor * day + month_offset;
    if (product >> 16 != month + 3 || (product & 0xffff) / month_factor != day - (153 * month + 2) / 5) return false;
  }
  return true;
}
static_assert(multiplications_split_as_divisions_do());

}  // namespace detail

// Any day count whose year fits 64 bits (|days| < 2^60).
//
// Days from an era's 1 March are split into centuries, years and days with
// the quarter-day trick: four times the count, plus three, divided by the
// length of four centuries (or of four years) gives the whole units passed,
// and the remainder, divided by four, the day within the unit.
constexpr civil_day split_days(std::int64_t days) {
  std::int64_t era_years = 0;
  if (days < -detail::fast_split_range || days >= detail::fast_split_range) {
    const std::int64_t era = floor_div(days, days_per_era);
    days -= era * days_per_era;
    era_years = era * 400;
  }
  const auto count = static_cast<std::uint32_t>(days + detail::fast_split_shift);  // [0, 2^30)
  const std::uint32_t centuries = (4 * count + 3) / 146097;
  const std::uint32_t day_of_century = (4 * count + 3) % 146097 / 4;  // [0, 36524]
  // The years and days of four-year cycles at once: one product whose high
  // half is the whole years and whose low half holds the day.
  const std::uint64_t cycles = detail::four_year_factor * (4 * day_of_century + 3);
  const auto years_in_century = static_cast<std::uint32_t>(cycles >> 32);                                  // [0, 99]
  const std::uint32_t day_from_march = static_cast<std::uint32_t>(cycles) / detail::four_year_factor / 4;  // [0, 365]
  // Month and day alike: a month is a fixed 153/5 days from March on.
  const std::uint32_t month_and_day = detail::month_factor * day_from_march + detail::month_offset;
  const std::uint32_t month_from_march = (month_and_day >> 16) - 3;  // [0, 11]
  const bool january_or_february = day_from_march >= 306;
  // The calendar year within its century, from 0 to 100 (January and
  // February belong to the next year). The count starts at a year that is a
  // multiple of 400, so the leap rule reads off this and the centuries
  // without a division: every fourth year, but of the century years only
  // every fourth century.
  const std::uint32_t year_in_century = years_in_century + (january_or_february ? 1 : 0);  // [0, 100]
  const std::uint32_t whole_centuries = centuries + (year_in_century == 100 ? 1 : 0);
  const bool century_year = year_in_century == 0 || year_in_century == 100;
  const std::uint32_t leap = (year_in_century & 3) == 0 && (!century_year || (whole_centuries & 3) == 0) ? 1 : 0;
  const std::uint32_t shifted_year = 100 * centuries + year_in_century;
  const std::uint32_t day_of_year = january_or_february ? day_from_march - 306 : day_from_march + 59 + leap;
  const std::uint32_t weekday = (count + detail::fast_split_weekday) % 7;

  civil_day result{};
  result.year = era_years + static_cast<std::int64_t>(shifted_year) - detail::fast_split_eras * 400;
  result.month = static_cast<std::int32_t>(january_or_february ? month_from_march - 9 : month_from_march + 3);
  result.day = static_cast<std::int32_t>((month_and_day & 0xffff) / detail::month_factor + 1);
  result.day_of_year = static_cast<std::int32_t>(day_of_year);
  result.leap = static_cast<std::int32_t>(leap);
  result.weekday = static_cast<std::int32_t>(weekday);
  // Only the daylight-saving rules ask for it; inlined, a caller that
  // doesn't pays nothing.
  result.first_weekday = static_cast<std::int32_t>((weekday + 7 * 53 - day_of_year) % 7);
  return result;
}

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11017);
static_assert(days_from_civil(1904, 1, 1) == -24107);
// The 32-bit path and the era path meet without a seam.
static_assert(days_from_civil((1 << 20) + 200, 6, 1) - days_from_civil((1 << 20) - 200, 6, 1) == days_per_era);
static_assert(days_from_civil(-(1 << 20) + 200, 6, 1) - days_from_civil(-(1 << 20) - 200, 6, 1) == days_per_era);
static_assert(split_days(0).weekday == 4 && split_days(0).day_of_year == 0);
static_assert(split_days(11016).month == 2 && split_days(11016).day == 29 && split_days(11016).day_of_year == 59);
static_assert(split_days(days_from_civil(2000, 12, 31)).day_of_year == 365);
static_assert(split_days(days_from_civil(1900, 12, 31)).day_of_year == 364);
static_assert(split_days(days_from_civil(2000, 1, 1)).leap == 1 && split_days(days_from_civil(1900, 6, 1)).leap == 0);
static_assert(split_days(days_from_civil(1976, 1, 1)).leap == 1 && split_days(days_from_civil(1977, 12, 31)).leap == 0);
static_assert(split_days(days_from_civil(1, 1, 1)).first_weekday == 1);  // a Monday

// Every year of two eras, either side of 1970 and of the edge of the 32-bit
// path: the split's leap year and day of the year against the plain rule.
constexpr bool split_agrees_with_the_leap_rule(std::int64_t first_year, std::int64_t years) {
  for (std::int64_t year = first_year; year < first_year + years; ++year) {
    const civil_day march_first = split_days(days_from_civil(year, 3, 1));
    const civil_day new_year = split_days(days_from_civil(year, 1, 1));
    const std::int32_t leap = is_leap_year(year) ? 1 : 0;
    if (march_first.leap != leap || new_year.leap != leap || march_first.day_of_year != 59 + leap ||
        new_year.day_of_year != 0 || march_first.year != year || new_year.year != year) {
      return false;
    }
  }
  return true;
}
static_assert(split_agrees_with_the_leap_rule(1600, 800));
static_assert(split_agrees_with_the_leap_rule(1970 - (std::int64_t{1} << 27) * 400 / days_per_era - 400, 800));
static_assert(split_days(-1).year == 1969 && split_days(-1).day_of_year == 364);
static_assert(split_days(days_from_civil(-400000, 2, 29)).day == 29 &&
              split_days(-146097 * 10000).year == 1970 - 4000000);

// ---- seconds and their date ----------------------------------------------------

// The first and the last day a 64-bit count of seconds reaches, and the
// seconds of those days it reaches: from 08:29:52 on -292277022657-01-27,
// until 15:30:07 on 292277026596-12-04.
constexpr std::int64_t least_day = floor_div(INT64_MIN, seconds_per_day);
constexpr std::int64_t greatest_day = floor_div(INT64_MAX, seconds_per_day);
constexpr std::int32_t least_day_first_second = static_cast<std::int32_t>(floor_mod(INT64_MIN, seconds_per_day));
constexpr std::int32_t greatest_day_last_second = static_cast<std::int32_t>(floor_mod(INT64_MAX, seconds_per_day));

// The years, either side of year 0, that code taking a year from outside
// clamps to or refuses past: beyond the last year a 64-bit count of seconds
// reaches, so no year with an instant is cut off, and small enough that a
// year's days, months and seconds stay far inside 64 bits.
constexpr std::int64_t year_limit = std::int64_t{1} << 40;
static_assert(year_limit > greatest_day / 365);

// A count of seconds as a date and a time of day.
struct civil_second {
  civil_day date;
  std::int32_t second_of_day;  // [0, 86399]
  std::int32_t hour;           // [0, 23]
  std::int32_t minute;         // [0, 59]
  std::int32_t second;         // [0, 59]
};

// Any 64-bit count: its day lies in [least_day, greatest_day], |day| < 2^47,
// well inside what split_days() takes. The time of day is the remainder
// itself, never the count minus day times a day's seconds, a product that
// leaves 64 bits on the least day.
constexpr civil_second split_seconds(std::int64_t seconds) {
  const auto second_of_day = static_cast<std::int32_t>(floor_mod(seconds, seconds_per_day));  // [0, 86399]
  return {split_days(floor_div(seconds, seconds_per_day)), second_of_day, second_of_day / 3600, second_of_day / 60 % 60,
          second_of_day % 60};
}

// And back: the count of second `second_of_day` ([0, 86399]) of day `days`.
// Exact for every second the 64-bit range holds, which is every pair that
// split_seconds() gives; seconds beyond its ends stop at them.
constexpr std::int64_t seconds_from_days(std::int64_t days, std::int32_t second_of_day) {
  if (days > greatest_day || (days == greatest_day && second_of_day > greatest_day_last_second)) return INT64_MAX;
  if (days < least_day || (days == least_day && second_of_day < least_day_first_second)) return INT64_MIN;
  // The least day's own start lies before the range: counted from the day
  // after it, every product fits.
  return days < 0 ? (days + 1) * seconds_per_day + (second_of_day - seconds_per_day)
                  : days * seconds_per_day + second_of_day;
}

// The count of a date ([1, 12] for the month, as days_from_civil() takes
// it, |year| < 2^50) and a second of its day, within the 64-bit range or
// stopped at its ends.
constexpr std::int64_t seconds_from_civil(std::int64_t year, std::int32_t month, std::int64_t day,
                                          std::int32_t second_of_day) {
  return seconds_from_days(days_from_civil(year, month, day), second_of_day);
}

static_assert(least_day_first_second == 8 * 3600 + 29 * 60 + 52 && greatest_day_last_second == 15 * 3600 + 30 * 60 + 7);
static_assert(split_seconds(INT64_MIN).date.year == -292277022657 && split_seconds(INT64_MIN).date.month == 1 &&
              split_seconds(INT64_MIN).date.day == 27 && split_seconds(INT64_MIN).hour == 8);
static_assert(split_seconds(INT64_MAX).date.year == 292277026596 && split_seconds(INT64_MAX).date.month == 12 &&
              split_seconds(INT64_MAX).date.day == 4 && split_seconds(INT64_MAX).second == 7);
static_assert(split_seconds(-1).date.year == 1969 && split_seconds(-1).second_of_day == 86399);
static_assert(seconds_from_days(least_day, least_day_first_second) == INT64_MIN &&
              seconds_from_days(least_day, least_day_first_second - 1) == INT64_MIN &&
              seconds_from_days(least_day, least_day_first_second + 1) == INT64_MIN + 1);
static_assert(seconds_from_days(greatest_day, greatest_day_last_second) == INT64_MAX &&
              seconds_from_days(greatest_day, greatest_day_last_second - 1) == INT64_MAX - 1 &&
              seconds_from_days(greatest_day + 1, 0) == INT64_MAX && seconds_from_days(-1, 86399) == -1);
static_assert(seconds_from_civil(2001, 9, 9, 1 * 3600 + 46 * 60 + 40) == 1000000000);

// ---- the year of an instant, fast ----------------------------------------------

// What the daylight-saving rules need of the year an instant falls in: the
// two facts that decide where its change days lie, and how far into the
// year the instant is.
struct year_second {
  std::int32_t leap;            // 1 in a leap year, else 0
  std::int32_t first_weekday;   // of 1 January, Sunday = 0
  std::int64_t second_of_year;  // [0, 366 * 86400)
};

namespace detail {

// The years of one era, 2000 to 2399, and one either side: for each, where
// it starts in seconds from 2000-01-01, times 16, with its two facts in the
// low four bits (leap << 3 | weekday of 1 January). Every era is the same,
// so these serve all time. One load gives a year's start and facts, and
// the year either side of any year of the era is always there to compare.
struct era_years {
  std::int64_t packed[402];  // packed[i] is the year 1999 + i
};

constexpr std::int64_t era_anchor_days = 10957;                                 // 2000-01-01
constexpr std::int64_t seconds_per_average_year = seconds_per_era / 400;        // 365.2425 days
constexpr std::int64_t era_anchor_seconds = era_anchor_days * seconds_per_day;  // < seconds_per_era

constexpr era_years make_era_years() {
  era_years years{};
  for (std::int64_t i = 0; i < 402; ++i) {
    const std::int64_t first_day = days_from_civil(1999 + i, 1, 1);
    const std::int64_t start = (first_day - era_anchor_days) * seconds_per_day;
    years.packed[i] = start * 16 + (is_leap_year(1999 + i) ? 8 : 0) + weekday_from_days(first_day);
  }
  return years;
}

inline constexpr era_years era_table = make_era_years();

// A packed year's start; the shift rounds down, also for 1999's, which is negative.
constexpr std::int64_t start_of(std::int64_t packed) {
  return packed >> 4;
}

// The start of the era's year `i`, 2000 + i, for i in [0, 400].
constexpr std::int64_t era_year_start(std::int64_t i) {
  return start_of(era_table.packed[i + 1]);
}

// A year's start never strays a whole average year from where the average
// puts it, so the estimate below is off by one at most.
constexpr bool estimate_is_off_by_one_at_most() {
  for (std::int64_t i = 0; i < 400; ++i) {
    const std::int64_t first_estimate = era_year_start(i) / seconds_per_average_year;
    const std::int64_t last_estimate = (era_year_start(i + 1) - 1) / seconds_per_average_year;
    if (first_estimate < i - 1 || first_estimate > i + 1 || last_estimate < i - 1 || last_estimate > i + 1)
      return false;
  }
  return true;
}
static_assert(estimate_is_off_by_one_at_most());

// Days from 2000-01-01 to 1 January of the era's year `i`, 2000 + i, for i
// in [0, 400]: 365 a year and one for each leap year before it. The era
// starts at a multiple of 400, so the years before it that are multiples of
// 4, 100 and 400 are counted by rounding up.
constexpr std::uint32_t era_year_start_day(std::uint32_t i) {
  return 365 * i + (i + 3) / 4 - (i + 99) / 100 + (i + 399) / 400;  // [0, 146097]
}
static_assert([] {
  for (std::int64_t i = 0; i <= 400; ++i) {
    if (era_year_start_day(static_cast<std::uint32_t>(i)) != days_from_civil(2000 + i, 1, 1) - era_anchor_days) {
      return false;
    }
  }
  return true;
}());

// Seconds into the era (from 2000-01-01, [0, seconds_per_era)) located in
// their year through the table: a division by the average year, then the
// estimate and its neighbours, all three loaded at once, compared. The
// estimate is off only within a day or two of a new year; picking by
// comparisons rather than jumps keeps the work the same for every instant.
constexpr year_second locate_in_era_by_table(std::int64_t in_era) {
  // Unsigned, as the count is: a division by a constant without the fix-up for a sign.
  const auto estimate = static_cast<std::size_t>(static_cast<std::uint64_t>(in_era) /
                                                 static_cast<std::uint64_t>(seconds_per_average_year));  // [0, 399]
  const std::int64_t before = era_table.packed[estimate];
  const std::int64_t guess = era_table.packed[estimate + 1];
  const std::int64_t after = era_table.packed[estimate + 2];
  // Above every packed value of a year that starts at or before in_era,
  // below every one of a year that starts after it.
  const std::int64_t mark = in_era * 16 + 15;
  std::int64_t year = mark < guess ? before : guess;
  year = mark >= after ? after : year;
  return {static_cast<std::int32_t>((year >> 3) & 1), static_cast<std::int32_t>(year & 7), in_era - start_of(year)};
}

// The same without the table, which takes 3 KB: the year's first day by
// arithmetic. A day count over 366 is never past its year and at most one
// short of it.
constexpr year_second locate_in_era_by_arithmetic(std::int64_t in_era) {
  const auto day = static_cast<std::uint32_t>(in_era / seconds_per_day);  // [0, 146096]
  std::uint32_t year = day / 366;                                         // [0, 399]
  std::uint32_t first_day = era_year_start_day(year);
  const std::uint32_t next_first_day = era_year_start_day(year + 1);
  if (day >= next_first_day) {
    ++year;
    first_day = next_first_day;
  }
  const bool leap = (year & 3) == 0 && (year % 100 != 0 || year == 0);
  const std::uint32_t first_weekday = (first_day + 6) % 7;  // 2000-01-01 was a Saturday
  return {leap ? 1 : 0, static_cast<std::int32_t>(first_weekday),
          in_era - static_cast<std::int64_t>(first_day) * seconds_per_day};
}

// The two agree on either side of every new year of the era (tests compare
// them at every day).
static_assert([] {
  for (std::int64_t i = 0; i <= 400; ++i) {
    for (std::int64_t back = 0; back <= 1; ++back) {
      const std::int64_t at = era_year_start(i) - back;
      if (at < 0 || at >= seconds_per_era) continue;
      const year_second table = locate_in_era_by_table(at);
      const year_second arithmetic = locate_in_era_by_arithmetic(at);
      if (table.leap != arithmetic.leap || table.first_weekday != arithmetic.first_weekday ||
          table.second_of_year != arithmetic.second_of_year) {
        return false;
      }
    }
  }
  return true;
}());

// A build for size (-Os, as firmware is built) finds the year by arithmetic
// and leaves the table out; others look it up, which is the faster.
constexpr year_second locate_in_era(std::int64_t in_era) {
#ifdef __OPTIMIZE_SIZE__
  return locate_in_era_by_arithmetic(in_era);
#else
  return locate_in_era_by_table(in_era);
#endif
}

}  // namespace detail

// The years 1600 to 2399, an era either side of 2000, where nearly every
// conversion falls: there a second's place in the era is a subtraction.
inline constexpr std::int64_t near_years_first = detail::era_anchor_seconds - seconds_per_era;  // 1600-01-01
inline constexpr std::int64_t near_years_end = detail::era_anchor_seconds + seconds_per_era;    // 2400-01-01

// `seconds` in [near_years_first, near_years_end): no division by the era.
constexpr year_second locate_second_in_near_years(std::int64_t seconds) {
  const std::int64_t in_era = seconds - detail::era_anchor_seconds;  // [-seconds_per_era, seconds_per_era)
  // Before 2000 one era on, by a mask rather than a jump: the years either
  // side of 2000 come in any order.
  return detail::locate_in_era(in_era + (seconds_per_era & (in_era >> 63)));
}

// Any 64-bit second count: a division by the era's length first, outside
// the near years (everywhere, in a build for size: one path is less code).
constexpr year_second locate_second(std::int64_t seconds) {
#ifndef __OPTIMIZE_SIZE__
  if (seconds >= near_years_first && seconds < near_years_end) return locate_second_in_near_years(seconds);
#endif
  const std::int64_t in_era =
      floor_mod(seconds, seconds_per_era) - detail::era_anchor_seconds;  // [-anchor, era - anchor)
  return detail::locate_in_era(in_era < 0 ? in_era + seconds_per_era : in_era);
}

static_assert(locate_second(0).leap == 0 && locate_second(0).first_weekday == 4 &&
              locate_second(0).second_of_year == 0);
static_assert(locate_second(951782400).leap == 1 && locate_second(951782400).second_of_year == 59 * seconds_per_day);
static_assert(locate_second(-1).second_of_year == 364 * seconds_per_day + 86399);
// Either side of the bounds of the near years (1600-01-01 and 2400-01-01),
// the same as two eras away, where the division is made.
constexpr bool same_as_two_eras_away(std::int64_t seconds) {
  const year_second here = locate_second(seconds);
  const year_second there = locate_second(seconds + 2 * seconds_per_era);
  return here.leap == there.leap && here.first_weekday == there.first_weekday &&
         here.second_of_year == there.second_of_year;
}
static_assert(same_as_two_eras_away(-11676096001) && same_as_two_eras_away(-11676096000) &&
              locate_second(-11676096000).second_of_year == 0 && locate_second(-11676096000).leap == 1);
static_assert(same_as_two_eras_away(13569465599) && same_as_two_eras_away(13569465600) &&
              locate_second(13569465600).second_of_year == 0 && locate_second(13569465599).leap == 0);

// The rules repeat with the calendar, every 400 years. Moving an instant by
// whole eras to just after 1970 changes no answer and keeps every sum in the
// rule arithmetic far from the limits of 64 bits.
constexpr std::int64_t same_moment_in_first_era(std::int64_t instant) {
  return floor_mod(instant, seconds_per_era);
}

}  // namespace timelib::civil
