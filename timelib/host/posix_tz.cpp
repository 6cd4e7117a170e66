// SPDX-License-Identifier: MIT
// The POSIX TZ grammar of a zone file's footer, and its daylight-saving rules.

#include "timelib/host/posix_tz.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "timelib/core/civil.h"

namespace timelib::posix_tz {
namespace {

using civil::days_from_civil;
using civil::days_in_month;
using civil::floor_div;
using civil::floor_mod;
using civil::is_leap_year;
using civil::seconds_per_day;
using civil::split_days;
using civil::weekday_from_days;

constexpr bool is_ascii_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alpha(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_quoted_name_char(unsigned char c) {
  return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-';
}

constexpr std::int32_t default_change_time = 2 * 3600;

// POSIX leaves the rule of "EST5EDT" alone to the implementation; the
// customary choice is the US rule from 2007, M3.2.0,M11.1.0.
constexpr rule_date default_daylight_start = {rule_day_form::month_week_day, 3, 2, 0, default_change_time};
constexpr rule_date default_daylight_end = {rule_day_form::month_week_day, 11, 1, 0, default_change_time};

// Offsets reach 24:59:59 by POSIX, rule times 167:59:59 by the version 3
// extension of TZif.
constexpr std::int32_t max_offset_hours = 24;
constexpr std::int32_t max_rule_time_hours = 167;

struct text_cursor {
  const unsigned char* at;
  const unsigned char* end;
};

bool at_end(const text_cursor& text) {
  return text.at == text.end;
}

// A zero byte never matches the grammar, so it stands for "nothing left".
unsigned char peek(const text_cursor& text) {
  return at_end(text) ? 0 : *text.at;
}

bool accept(text_cursor& text, unsigned char wanted) {
  if (at_end(text) || *text.at != wanted) return false;
  ++text.at;
  return true;
}

// One or more digits whose value lies in [low, high].
bool read_number(text_cursor& text, std::int32_t low, std::int32_t high, std::int32_t& value) {
  if (!is_ascii_digit(peek(text))) return false;
  std::int32_t result = 0;
  while (is_ascii_digit(peek(text))) {
    result = result * 10 + (*text.at - '0');
    if (result > high) return false;  // also keeps the next step inside 32 bits
    ++text.at;
  }
  value = result;
  return result >= low;
}

// [+|-]hh[:mm[:ss]] in seconds.
bool read_clock_time(text_cursor& text, std::int32_t max_hours, std::int32_t& seconds) {
  const bool negative = peek(text) == '-';
  if (negative || peek(text) == '+') ++text.at;
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t extra_seconds = 0;
  if (!read_number(text, 0, max_hours, hours)) return false;
  if (accept(text, ':')) {
    if (!read_number(text, 0, 59, minutes)) return false;
    if (accept(text, ':') && !read_number(text, 0, 59, extra_seconds)) return false;
  }
  const std::int32_t magnitude = hours * 3600 + minutes * 60 + extra_seconds;
  seconds = negative ? -magnitude : magnitude;
  return true;
}

// Either three or more letters, or "<...>" around three or more letters,
// digits and signs.
bool read_zone_name(text_cursor& text, zone_name& name) {
  std::size_t length = 0;
  if (accept(text, '<')) {
    name.data = text.at;
    for (; is_quoted_name_char(peek(text)); ++text.at) ++length;
    name.length = length;
    return length >= 3 && accept(text, '>');
  }
  name.data = text.at;
  for (; is_ascii_alpha(peek(text)); ++text.at) ++length;
  name.length = length;
  return length >= 3;
}

// Offsets in TZ strings count west of UT.
bool read_offset_east(text_cursor& text, std::int32_t& offset_east) {
  std::int32_t offset_west = 0;
  if (!read_clock_time(text, max_offset_hours, offset_west)) return false;
  offset_east = -offset_west;
  return true;
}

bool read_rule_day(text_cursor& text, rule_date& date) {
  date.month = 0;
  date.week = 0;
  if (accept(text, 'J')) {
    date.form = rule_day_form::julian_no_leap;
    return read_number(text, 1, 365, date.day);
  }
  if (accept(text, 'M')) {
    date.form = rule_day_form::month_week_day;
    return read_number(text, 1, 12, date.month) && accept(text, '.') && read_number(text, 1, 5, date.week) &&
           accept(text, '.') && read_number(text, 0, 6, date.day);
  }
  date.form = rule_day_form::zero_based;
  return read_number(text, 0, 365, date.day);
}

// date[/time]
bool read_rule_date(text_cursor& text, rule_date& date) {
  if (!read_rule_day(text, date)) return false;
  date.time_of_day = default_change_time;
  return !accept(text, '/') || read_clock_time(text, max_rule_time_hours, date.time_of_day);
}

// std offset [dst [offset] [,start[/time],end[/time]]]
bool parse_zone(text_cursor text, posix_zone& zone) {
  zone.daylight_name = {text.end, 0};
  if (!read_zone_name(text, zone.standard_name) || !read_offset_east(text, zone.standard_offset_east)) return false;
  zone.has_daylight_time = !at_end(text);
  if (!zone.has_daylight_time) return true;

  if (!read_zone_name(text, zone.daylight_name)) return false;
  zone.daylight_offset_east = zone.standard_offset_east + 3600;
  if (!at_end(text) && peek(text) != ',' && !read_offset_east(text, zone.daylight_offset_east)) {
    return false;
  }
  if (at_end(text)) {
    zone.daylight_start = default_daylight_start;
    zone.daylight_end = default_daylight_end;
    return true;
  }
  return accept(text, ',') && read_rule_date(text, zone.daylight_start) && accept(text, ',') &&
         read_rule_date(text, zone.daylight_end) && at_end(text);
}

// Days since 1970-01-01 of weekday `date.day` in week `date.week` of the month.
std::int64_t weekday_in_month(const rule_date& date, std::int64_t year) {
  const std::int64_t first_of_month = days_from_civil(year, date.month, 1);
  const std::int64_t first_match = first_of_month + floor_mod(date.day - weekday_from_days(first_of_month), 7);
  const std::int64_t match = first_match + 7 * (date.week - 1);
  // Week 5 means the last such weekday, which may be the fourth.
  return match < first_of_month + days_in_month(year, date.month) ? match : match - 7;
}

// Days since 1970-01-01 of the day `date` names in `year`.
std::int64_t rule_day_in_year(const rule_date& date, std::int64_t year) {
  const std::int64_t new_year = days_from_civil(year, 1, 1);
  switch (date.form) {
    case rule_day_form::julian_no_leap: {
      const bool after_leap_day = is_leap_year(year) && date.day >= 60;
      return new_year + date.day - 1 + (after_leap_day ? 1 : 0);
    }
    case rule_day_form::zero_based:
      return new_year + date.day;
    case rule_day_form::month_week_day:
      break;
  }
  return weekday_in_month(date, year);
}

// The UT instant of a change; its time of day counts in the offset in force
// before it.
std::int64_t change_instant(const rule_date& date, std::int64_t year, std::int32_t offset_before) {
  return rule_day_in_year(date, year) * seconds_per_day + date.time_of_day - offset_before;
}

// Daylight time is in force when the latest change at or before `instant` is
// a start. Rule times of up to a week either way move a year's changes by at
// most a week past its ends, so the years around `instant` hold that change.
// At equal instants the later year's change wins, which keeps a zone whose
// daylight time starts just as last year's ends (e.g. "0/0,J365/25") in
// daylight time.
bool daylight_time_at(const posix_zone& zone, std::int64_t instant) {
  const std::int64_t year = split_days(floor_div(instant, seconds_per_day)).year;
  bool in_daylight_time = false;
  std::int64_t latest_change = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t candidate = year - 2; candidate <= year + 1; ++candidate) {
    const std::int64_t end = change_instant(zone.daylight_end, candidate, zone.daylight_offset_east);
    const std::int64_t start = change_instant(zone.daylight_start, candidate, zone.standard_offset_east);
    if (end <= instant && end >= latest_change) {
      latest_change = end;
      in_daylight_time = false;
    }
    if (start <= instant && start >= latest_change) {
      latest_change = start;
      in_daylight_time = true;
    }
  }
  return in_daylight_time;
}

// The first change after `instant` (at most 400 years past 1970, so that
// every sum stays small): the years around it hold it, as above.
std::int64_t next_change_in_first_era(const posix_zone& zone, std::int64_t instant) {
  const std::int64_t year = split_days(floor_div(instant, seconds_per_day)).year;
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  for (std::int64_t candidate = year - 1; candidate <= year + 2; ++candidate) {
    const std::int64_t end = change_instant(zone.daylight_end, candidate, zone.daylight_offset_east);
    const std::int64_t start = change_instant(zone.daylight_start, candidate, zone.standard_offset_east);
    if (end > instant && end < next) next = end;
    if (start > instant && start < next) next = start;
  }
  return next;
}

}  // namespace

bool parse_posix_zone(const unsigned char* begin, const unsigned char* end, posix_zone& zone) {
  return parse_zone({begin, end}, zone);
}

std::int32_t posix_zone_offset_at(const posix_zone& zone, std::int64_t instant) {
  if (!zone.has_daylight_time) return zone.standard_offset_east;
  return daylight_time_at(zone, instant) ? zone.daylight_offset_east : zone.standard_offset_east;
}

bool posix_zone_daylight_at(const posix_zone& zone, std::int64_t instant) {
  return zone.has_daylight_time && daylight_time_at(zone, civil::same_moment_in_first_era(instant));
}

bool posix_zone_next_change(const posix_zone& zone, std::int64_t instant, std::int64_t& change) {
  if (!zone.has_daylight_time) return false;
  // The rules repeat every era: the answer is found in the first one and
  // moved forward by the eras before the instant's own. Two eras of margin
  // keep that sum inside 64 bits.
  constexpr std::int64_t max_eras = std::numeric_limits<std::int64_t>::max() / civil::seconds_per_era - 2;
  const std::int64_t eras = floor_div(instant, civil::seconds_per_era);
  if (eras < -max_eras || eras > max_eras) return false;
  const std::int64_t era_start = eras * civil::seconds_per_era;
  change = era_start + next_change_in_first_era(zone, instant - era_start);
  return true;
}

}  // namespace timelib::posix_tz
