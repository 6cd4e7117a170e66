// SPDX-License-Identifier: MIT
// Conversions under a zone of rules, decided on the library's one calendar.
//
// Every conversion works on the standard-time scale, the instant plus the
// standard offset: there the rules say where daylight time holds. Local
// time is that scale plus the shift while it does.
//
// The two grammars read a rule differently. This library's grammar decides
// day by day within each year (rules.h): a day strictly between the change
// days is daylight time, and the change days are decided by their times. A
// POSIX rule gives each year a stretch from its start to its end, and
// daylight time holds wherever any year's stretch holds, also where one runs
// into the next. For an ordinary rule (zone_rules.h) both come to the same
// stretches, which are worked out once.

#include "timelib/core/rule_zone.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "timelib/civil.h"
#include "timelib/core/rules.h"

namespace timelib::detail {

namespace {

constexpr std::int64_t day_seconds = civil::seconds_per_day;
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

constexpr bool is_daylight_value(std::int32_t state) {
  return state == dst_start_window || state == dst_in_force;
}

// Years are looked at only where a year's start still fits 64 bits with
// room to spare: some 73 billion years either way.
constexpr std::int64_t search_limit = std::int64_t{1} << 61;

// The rules repeat with the calendar, every 400 years: a search that finds
// nothing in 401 years finds nothing ever.
constexpr std::int64_t search_years = 401;

std::int32_t days_in_year(std::int32_t leap) {
  return 365 + leap;
}

// ---- the ordinary stretches --------------------------------------------------------

std::int32_t ordinary_state(const rule_zone& zone, std::int32_t leap, std::int32_t weekday,
                            std::int32_t second_of_year) {
  const ordinary_changes changes = ordinary_changes_of(zone, leap, weekday);
  const std::int32_t on = changes.on;
  const std::int32_t off = changes.off;
  // Around the turn of the year when daylight time starts after it ends.
  const bool daylight =
      on < off ? second_of_year >= on && second_of_year < off : second_of_year >= on || second_of_year < off;
  if (!daylight) return dst_standard;
  const bool in_window = second_of_year >= on && second_of_year < changes.window_end;
  return in_window ? dst_start_window : dst_in_force;
}

// ---- this library's grammar, in general ---------------------------------------------

std::int32_t tz_state(const rule_zone& zone, std::int32_t leap, std::int32_t weekday, std::int32_t second_of_year) {
  const std::int32_t day_of_year = second_of_year / 86400;
  const tz_settings& settings = zone.tz;
  const tz_change_days days = tz_change_days_of(zone, leap, weekday);
  return rules::classify(days.start, days.end, day_of_year, second_of_year - day_of_year * 86400,
                         {settings.start.time, settings.end.time, settings.shift}, false);
}

// ---- POSIX rules, in general ----------------------------------------------------------

// The changes of one year on the standard-time scale: daylight time starts
// at its standard-time reading and ends at its daylight-time reading.
struct year_changes {
  std::int64_t start;
  std::int64_t end;
};

year_changes posix_changes_of_year(const rule_zone& zone, std::int64_t year) {
  const std::int64_t first_day = civil::days_from_civil(year, 1, 1);
  const std::int32_t leap = civil::is_leap_year(year) ? 1 : 0;
  const std::int32_t weekday = civil::weekday_from_days(first_day);
  const std::int64_t year_start = first_day * day_seconds;
  const auto& rules = zone.posix;  // its dates
  return {
      year_start + posix_change_day(rules.start, leap, weekday) * day_seconds + rules.start.time,
      year_start + posix_change_day(rules.end, leap, weekday) * day_seconds + rules.end.time - zone.shift,
  };
}

// A year's stretch of daylight time on the standard-time scale: from its
// start to its own end when that comes later, else (daylight time over the
// turn of the year, or an end that meets the start) to the next year's end.
struct stretch {
  std::int64_t on;
  std::int64_t off;
};

stretch posix_stretch_of_year(const rule_zone& zone, std::int64_t year) {
  const year_changes changes = posix_changes_of_year(zone, year);
  if (changes.start < changes.end) return {changes.start, changes.end};
  return {changes.start, posix_changes_of_year(zone, year + 1).end};
}

// Daylight time holds wherever any year's stretch holds, also where one
// year's runs on past the next one's start (a start a week before 1 January,
// an end a week after 31 December, or day 365 in a year of 365 days, which
// is the next 1 January): the two stretches then make one, with no change
// where they meet. Rule times of up to a week and shifts of up to two days
// move a year's changes at most ten days past its ends, so a stretch reaches
// from the year before to the year after next, and the four years around an
// instant hold every stretch that can. True with `since`, the earliest start
// of those that hold `standard`. Only for instants in the first era after
// 1970, where every sum is small.
bool posix_daylight_in_first_era(const rule_zone& zone, std::int64_t standard, std::int64_t& since) {
  const std::int64_t year = civil::split_seconds(standard).date.year;
  bool daylight = false;
  for (std::int64_t candidate = year - 2; candidate <= year + 1; ++candidate) {
    const stretch daylight_time = posix_stretch_of_year(zone, candidate);
    if (daylight_time.on > standard || standard >= daylight_time.off) continue;
    if (!daylight || daylight_time.on < since) since = daylight_time.on;
    daylight = true;
  }
  return daylight;
}

// The start window is the first `shift` seconds since daylight time went on:
// a stretch that begins inside another doesn't open one.
std::int32_t posix_state_in_first_era(const rule_zone& zone, std::int64_t standard) {
  std::int64_t since = 0;
  if (!posix_daylight_in_first_era(zone, standard, since)) return dst_standard;
  // Each step goes back to an earlier year's start, and a few steps reach past the shift.
  std::int64_t earlier = 0;
  while (standard - since < zone.shift && posix_daylight_in_first_era(zone, since - 1, earlier)) since = earlier;
  return standard - since < zone.shift ? dst_start_window : dst_in_force;
}

// The first change strictly after `standard` (in the first era, as above).
std::int64_t posix_next_change_in_first_era(const rule_zone& zone, std::int64_t standard) {
  const std::int64_t year = civil::split_seconds(standard).date.year;
  std::int64_t next = int64_max;
  for (std::int64_t candidate = year - 1; candidate <= year + 2; ++candidate) {
    const year_changes changes = posix_changes_of_year(zone, candidate);
    if (changes.end > standard && changes.end < next) next = changes.end;
    if (changes.start > standard && changes.start < next) next = changes.start;
  }
  return next;
}

// The last change at or before `standard` (in the first era, as above).
std::int64_t posix_previous_change_in_first_era(const rule_zone& zone, std::int64_t standard) {
  const std::int64_t year = civil::split_seconds(standard).date.year;
  std::int64_t previous = int64_min;
  for (std::int64_t candidate = year - 2; candidate <= year + 1; ++candidate) {
    const year_changes changes = posix_changes_of_year(zone, candidate);
    if (changes.end <= standard && changes.end > previous) previous = changes.end;
    if (changes.start <= standard && changes.start > previous) previous = changes.start;
  }
  return previous;
}

// ---- every grammar ----------------------------------------------------------------------

// The state at `standard` seconds on the standard-time scale: standard,
// start_window or in_force. Only for a zone with daylight time.
std::int32_t state_at(const rule_zone& zone, std::int64_t standard) {
  if (zone.source == rule_zone::grammar::posix && !zone.ordinary) {
    return posix_state_in_first_era(zone, civil::same_moment_in_first_era(standard));
  }
  const civil::year_second position = civil::locate_second(standard);
  const auto second_of_year = static_cast<std::int32_t>(position.second_of_year);  // [0, 366 * 86400)
  if (zone.ordinary) return ordinary_state(zone, position.leap, position.first_weekday, second_of_year);
  return tz_state(zone, position.leap, position.first_weekday, second_of_year);
}

bool daylight_at(const rule_zone& zone, std::int64_t standard) {
  return is_daylight_value(state_at(zone, standard));
}

// The places in a standard-time year where this library's grammar can turn
// daylight time on or off: the year's start, the bounds of the two change
// days and the thresholds within them, in order. Daylight time is a union of
// stretches that begin and end only there.
struct year_points {
  std::int64_t start;  // 1 January, 00:00 on the standard-time scale
  std::int64_t points[7];
  std::int32_t count;
};

year_points tz_points_of_year(const rule_zone& zone, std::int64_t year) {
  const std::int64_t first_day = civil::days_from_civil(year, 1, 1);
  const civil::civil_day date = civil::split_days(first_day);
  const std::int64_t length = days_in_year(date.leap) * day_seconds;
  year_points found{first_day * day_seconds, {}, 0};
  const auto add = [&](std::int64_t point) {
    if (point < 0 || point >= length) return;
    // Insertion keeps the few points in order.
    std::int32_t at = found.count++;
    while (at > 0 && found.points[at - 1] > point) {
      found.points[at] = found.points[at - 1];
      --at;
    }
    found.points[at] = point;
  };
  add(0);
  if (zone.ordinary) {
    const ordinary_changes changes = ordinary_changes_of(zone, date.leap, date.first_weekday);
    add(changes.on);
    add(changes.off);
    return found;
  }
  const tz_change_days days = tz_change_days_of(zone, date.leap, date.first_weekday);
  const std::int64_t start_day = days.start;
  const std::int64_t end_day = days.end;
  const tz_settings& settings = zone.tz;
  // On the start day daylight time holds from the start time, or from the
  // start time plus a negative shift; on the end day until the end time
  // minus the shift. Clamped to the day: beyond it the whole day decides.
  const auto clamp_to_day = [](std::int64_t value) {
    return value < 0 ? 0 : value > day_seconds ? day_seconds : value;
  };
  const std::int64_t start_threshold =
      clamp_to_day(std::int64_t{settings.start.time} + (settings.shift < 0 ? settings.shift : 0));
  const std::int64_t end_threshold = clamp_to_day(std::int64_t{settings.end.time} - settings.shift);
  add(start_day * day_seconds);
  add(start_day * day_seconds + start_threshold);
  add((start_day + 1) * day_seconds);
  add(end_day * day_seconds);
  add(end_day * day_seconds + end_threshold);
  add((end_day + 1) * day_seconds);
  return found;
}

bool flips(const rule_zone& zone, std::int64_t point) {
  return daylight_at(zone, point) != daylight_at(zone, point - 1);
}

// The first change strictly after `standard`, any grammar, within the
// search's years; false when daylight time never goes on or off there.
bool next_flip(const rule_zone& zone, std::int64_t standard, std::int64_t& found) {
  const std::int64_t first_year = civil::split_seconds(standard).date.year;
  if (zone.source == rule_zone::grammar::posix && !zone.ordinary) {
    // Whole eras moved off and back, so the changes are found where every sum is small.
    const std::int64_t era_start = standard - civil::same_moment_in_first_era(standard);
    std::int64_t at = standard - era_start;
    const std::int64_t limit = at + search_years * 366 * day_seconds;
    while (at < limit) {
      at = posix_next_change_in_first_era(zone, at);
      if (flips(zone, at)) {
        found = era_start + at;
        return true;
      }
    }
    return false;
  }
  for (std::int64_t year = first_year; year <= first_year + search_years; ++year) {
    const year_points points = tz_points_of_year(zone, year);
    for (std::int32_t i = 0; i < points.count; ++i) {
      const std::int64_t point = points.start + points.points[i];
      if (point > standard && flips(zone, point)) {
        found = point;
        return true;
      }
    }
  }
  return false;
}

bool previous_flip(const rule_zone& zone, std::int64_t standard, std::int64_t& found) {
  const std::int64_t first_year = civil::split_seconds(standard).date.year;
  if (zone.source == rule_zone::grammar::posix && !zone.ordinary) {
    const std::int64_t era_start = standard - civil::same_moment_in_first_era(standard);
    std::int64_t at = standard - era_start;
    const std::int64_t limit = at - search_years * 366 * day_seconds;
    while (at > limit) {
      at = posix_previous_change_in_first_era(zone, at);
      if (flips(zone, at)) {
        found = era_start + at;
        return true;
      }
      --at;
    }
    return false;
  }
  for (std::int64_t year = first_year; year >= first_year - search_years; --year) {
    const year_points points = tz_points_of_year(zone, year);
    for (std::int32_t i = points.count; i-- > 0;) {
      const std::int64_t point = points.start + points.points[i];
      if (point <= standard && flips(zone, point)) {
        found = point;
        return true;
      }
    }
  }
  return false;
}

// An ordinary rule's changes in a year of the given kind, in 64 bits, where
// every sum of a change day's start, a change time and a shift in 32 bits
// fits: a zone's tables, and a compact zone's changes, are these cut to 32
// bits, which keeps them where the reader's ranges put them.
struct wide_changes {
  std::int64_t on;
  std::int64_t window_end;
  std::int64_t off;
};

// Daylight time from `on_time` on day `on_day` to `off_time` on day
// `off_day`, each on the clock in force before it; the start window is its
// first `shift` seconds, none for a shift back.
wide_changes wide_changes_of(const rule_zone& zone, std::int64_t on_day, std::int64_t on_time, std::int64_t off_day,
                             std::int64_t off_time) {
  const std::int64_t window = zone.shift > 0 ? zone.shift : 0;
  const std::int64_t on = on_day * day_seconds + on_time;
  return {on, on + window, off_day * day_seconds + off_time - zone.shift};
}

// One function per grammar, so that a program reading one grammar carries
// the other's calendar of change days only where it converts.
wide_changes tz_wide_changes(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) {
  const tz_change_days days = work_out_tz_change_days(zone.tz, leap, weekday);
  return wide_changes_of(zone, days.start, zone.tz.start.time, days.end, zone.tz.end.time);
}

wide_changes posix_wide_changes(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) {
  return wide_changes_of(zone, posix_change_day(zone.posix.start, leap, weekday), zone.posix.start.time,
                         posix_change_day(zone.posix.end, leap, weekday), zone.posix.end.time);
}

void fill_name(abbreviation& name, const char* text) {
  name = abbreviation(std::string_view(text, std::strlen(text)));
}

}  // namespace

posix_rules posix_rules_of(const rule_zone& zone) noexcept {
#ifdef TIMELIB_COMPACT_ZONE
  posix_rules rules{};
  rules.standard_name = zone.standard_name;
  rules.standard_offset = zone.standard_offset;
  rules.has_daylight_time = zone.has_daylight_time;
  rules.daylight_name = zone.daylight_name;
  rules.daylight_offset = zone.posix.daylight_offset;
  rules.start = zone.posix.start;
  rules.end = zone.posix.end;
  return rules;
#else
  return zone.posix;
#endif
}

ordinary_changes work_out_ordinary_changes(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) noexcept {
  const wide_changes changes = zone.source == rule_zone::grammar::tz ? tz_wide_changes(zone, leap, weekday)
                                                                     : posix_wide_changes(zone, leap, weekday);
  return {static_cast<std::int32_t>(changes.on), static_cast<std::int32_t>(changes.window_end),
          static_cast<std::int32_t>(changes.off)};
}

tz_change_days work_out_tz_change_days(const tz_settings& settings, std::int32_t leap, std::int32_t weekday) noexcept {
  return {rules::change_day(settings.start.month, settings.start.week, settings.start.day, leap, weekday),
          rules::change_day(settings.end.month, settings.end.week, settings.end.day, leap, weekday)};
}

std::int32_t posix_change_day(const posix_date& date, std::int32_t leap, std::int32_t first_weekday) noexcept {
  switch (date.form) {
    case posix_day_form::julian:
      // February 29 is never counted: from 1 March on, a leap year's day
      // lies one further into the year.
      return date.day - 1 + (leap != 0 && date.day >= 60 ? 1 : 0);
    case posix_day_form::zero_based:
      return date.day;
    case posix_day_form::month_week_day:
      break;
  }
  const std::int32_t first = civil::days_before_month[date.month - 1] + (date.month >= 3 ? leap : 0);
  const std::int32_t length =
      civil::days_before_month[date.month] - civil::days_before_month[date.month - 1] + (date.month == 2 ? leap : 0);
  const std::int32_t first_weekday_of_month = (first_weekday + first) % 7;
  const std::int32_t first_match = first + (date.day - first_weekday_of_month + 7) % 7;
  const std::int32_t match = first_match + 7 * (date.week - 1);
  // Week 5 means the last such weekday, which may be the fourth.
  return match < first + length ? match : match - 7;
}

rule_zone make_rule_zone(const tz_settings& settings) noexcept {
  rule_zone zone{};
  zone.source = rule_zone::grammar::tz;
  zone.tz = settings;
  zone.has_daylight_time = settings.daylight_name[0] != '\0';
  zone.standard_offset = -conversion_offset_west(settings.utc_offset_minutes);
  zone.shift = settings.shift;
  fill_name(zone.standard_name, settings.standard_name);
  fill_name(zone.daylight_name, settings.daylight_name);
  // An ordinary rule: a positive shift, a start window inside its day, an
  // end time no earlier in its day than the shift, and in every kind of year
  // two different change days inside the year. Then daylight time is the
  // start day from the start time, the days between, and the end day until
  // the end time minus the shift; the first `shift` seconds of it are the
  // start window. Any other rule is decided day by day through rules.h.
  const std::int64_t start_time = settings.start.time;
  const std::int64_t end_time = settings.end.time;
  const std::int64_t shift = settings.shift;
  bool ordinary = shift > 0 && start_time >= 0 && start_time + shift <= day_seconds && end_time >= shift &&
                  end_time - shift <= day_seconds;
  for (std::int32_t leap = 0; leap <= 1; ++leap) {
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      // The reader stores only rules in range, whose days lie in [0, 371].
      const tz_change_days days = work_out_tz_change_days(settings, leap, weekday);
      ordinary = ordinary && days.start != days.end && days.start < days_in_year(leap) && days.end < days_in_year(leap);
#ifndef TIMELIB_COMPACT_ZONE
      zone.start_day[leap][weekday] = static_cast<std::int16_t>(days.start);
      zone.end_day[leap][weekday] = static_cast<std::int16_t>(days.end);
      if (!ordinary) continue;
      // Each within [0, 366 * 86400] here.
      const wide_changes changes = wide_changes_of(zone, days.start, start_time, days.end, end_time);
      zone.daylight_on[leap][weekday] = static_cast<std::int32_t>(changes.on);
      zone.window_end[leap][weekday] = static_cast<std::int32_t>(changes.window_end);
      zone.daylight_off[leap][weekday] = static_cast<std::int32_t>(changes.off);
#endif
    }
  }
  zone.ordinary = ordinary;
  return zone;
}

rule_zone make_rule_zone(const posix_rules& rules) noexcept {
  rule_zone zone{};
  zone.source = rule_zone::grammar::posix;
#ifdef TIMELIB_COMPACT_ZONE
  zone.posix = {rules.daylight_offset, rules.start, rules.end};
#else
  zone.posix = rules;
#endif
  zone.has_daylight_time = rules.has_daylight_time;
  zone.standard_offset = rules.standard_offset;
  zone.shift = rules.has_daylight_time ? std::int64_t{rules.daylight_offset} - rules.standard_offset : 0;
  zone.standard_name = rules.standard_name;
  zone.daylight_name = rules.daylight_name;
  if (!rules.has_daylight_time) return zone;
  // Ordinary when in every kind of year both changes lie inside it on the
  // standard-time scale, apart, in the same order every year, with the
  // start window inside the year: then no year's stretch reaches the next
  // one's, and within a year daylight time is between its two changes, or,
  // when the end comes first, before the end and from the start.
  bool ordinary = true;
  bool starts_first = false;
  for (std::int32_t leap = 0; leap <= 1 && ordinary; ++leap) {
    const std::int64_t length = days_in_year(leap) * day_seconds;
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      const wide_changes changes = posix_wide_changes(zone, leap, weekday);
      const std::int64_t on = changes.on;
      const std::int64_t off = changes.off;
      const bool inside = on >= 0 && changes.window_end <= length && off >= 0 && off < length && on != off;
      if (leap == 0 && weekday == 0) starts_first = on < off;
      if (!inside || (on < off) != starts_first) {
        ordinary = false;
        break;
      }
#ifndef TIMELIB_COMPACT_ZONE
      zone.daylight_on[leap][weekday] = static_cast<std::int32_t>(on);
      zone.window_end[leap][weekday] = static_cast<std::int32_t>(changes.window_end);
      zone.daylight_off[leap][weekday] = static_cast<std::int32_t>(off);
#endif
    }
  }
  zone.ordinary = ordinary;
  return zone;
}

bool same_rules(const rule_zone& a, const rule_zone& b) noexcept {
  if (a.source != b.source) return false;
  if (a.source == rule_zone::grammar::posix) return posix_rules_of(a) == posix_rules_of(b);
  const tz_settings& x = a.tz;
  const tz_settings& y = b.tz;
  return std::strcmp(x.standard_name, y.standard_name) == 0 && std::strcmp(x.daylight_name, y.daylight_name) == 0 &&
         x.utc_offset_minutes == y.utc_offset_minutes && x.utc_offset_seconds == y.utc_offset_seconds &&
         x.start == y.start && x.end == y.end && x.shift == y.shift && x.origin == y.origin;
}

bool converts_alike(const rule_zone& a, const rule_zone& b, bool names) noexcept {
  if (a.has_daylight_time != b.has_daylight_time || a.standard_offset != b.standard_offset) return false;
  if (names &&
      (!(a.standard_name == b.standard_name) || (a.has_daylight_time && !(a.daylight_name == b.daylight_name)))) {
    return false;
  }
  if (!a.has_daylight_time) return true;
  if (a.shift != b.shift || !a.ordinary || !b.ordinary) return false;
  for (std::int32_t leap = 0; leap <= 1; ++leap) {
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      const ordinary_changes x = ordinary_changes_of(a, leap, weekday);
      const ordinary_changes y = ordinary_changes_of(b, leap, weekday);
      if (x.on != y.on || x.window_end != y.window_end || x.off != y.off) return false;
    }
  }
  return true;
}

rule_reading rule_to_local_general(const rule_zone& zone, std::int64_t instant) noexcept {
  const std::int64_t standard = saturating_add(instant, zone.standard_offset);
  if (!zone.has_daylight_time) return {standard, zone.standard_offset, daylight_state::none};
  const std::int32_t state = state_at(zone, standard);
  if (!is_daylight_value(state)) return {standard, zone.standard_offset, daylight_state::standard};
  // The reading is the instant moved by the whole offset, stopped at an end
  // of the range once: moved by the shift after stopping, it would lie a
  // shift away from both the instant and the end.
  const std::int64_t offset = zone.standard_offset + zone.shift;
  return {saturating_add(instant, offset), offset, static_cast<daylight_state>(state)};
}

// A reading is shown by the instant that reads it with the standard offset,
// if that instant is in standard time, and by the one that reads it with the
// daylight offset, if that one is in daylight time. On the standard-time
// scale the first lies at the reading itself, the second a shift earlier.
rule_lookup rule_lookup_local_general(const rule_zone& zone, std::int64_t reading) noexcept {
  const std::int64_t as_standard = saturating_sub(reading, zone.standard_offset);
  if (!zone.has_daylight_time) return {local_kind::unique, as_standard, as_standard};
  // From the reading itself, not from as_standard, which may have stopped
  // at an end of the range.
  const std::int64_t as_daylight = saturating_sub(reading, zone.standard_offset + zone.shift);

  bool standard_shows = false;
  bool daylight_shows = false;
  constexpr std::int64_t far = std::int64_t{1} << 62;
  if (zone.ordinary && reading > -far && reading < far) {
    // Both usually fall in one year, which is then located once.
    const civil::year_second position = civil::locate_second(reading);
    const auto second_of_year = static_cast<std::int32_t>(position.second_of_year);
    standard_shows = !is_daylight_value(ordinary_state(zone, position.leap, position.first_weekday, second_of_year));
    // A shift back into the same year needs no second look-up.
    const std::int64_t shifted = second_of_year - zone.shift;
    daylight_shows = zone.shift >= 0 && shifted >= 0
                         ? is_daylight_value(ordinary_state(zone, position.leap, position.first_weekday,
                                                            static_cast<std::int32_t>(shifted)))
                         : daylight_at(zone, reading - zone.shift);
  } else if (reading > -far && reading < far) {
    standard_shows = !daylight_at(zone, reading);
    daylight_shows = daylight_at(zone, reading - zone.shift);
  } else {
    // Near the ends of the range an offset may not fit: ask each instant.
    const auto shows = [&](std::int64_t instant) { return rule_to_local(zone, instant).local == reading; };
    standard_shows = !daylight_at(zone, saturating_add(as_standard, zone.standard_offset)) && shows(as_standard);
    daylight_shows = daylight_at(zone, saturating_add(as_daylight, zone.standard_offset)) && shows(as_daylight);
  }

  const std::int64_t earlier = as_standard < as_daylight ? as_standard : as_daylight;
  const std::int64_t later = as_standard < as_daylight ? as_daylight : as_standard;
  if (standard_shows && daylight_shows && as_standard != as_daylight) return {local_kind::repeated, earlier, later};
  if (standard_shows) return {local_kind::unique, as_standard, as_standard};
  if (daylight_shows) return {local_kind::unique, as_daylight, as_daylight};
  return {local_kind::skipped, earlier, later};
}

bool rule_next_transition(const rule_zone& zone, std::int64_t instant, std::int64_t& at) noexcept {
  if (!zone.has_daylight_time) return false;
  const std::int64_t standard = saturating_add(instant, zone.standard_offset);
  if (standard >= search_limit || standard <= -search_limit) return false;
  std::int64_t found = 0;
  // A change past the limit is none, as from an instant there: then the
  // search back from just after it finds it exactly when this one does.
  if (!next_flip(zone, standard, found) || found >= search_limit) return false;
  at = found - zone.standard_offset;
  return true;
}

bool rule_previous_transition(const rule_zone& zone, std::int64_t instant, std::int64_t& at) noexcept {
  if (!zone.has_daylight_time) return false;
  const std::int64_t standard = saturating_add(instant, zone.standard_offset);
  if (standard >= search_limit || standard <= -search_limit) return false;
  std::int64_t found = 0;
  if (!previous_flip(zone, standard, found) || found <= -search_limit) return false;
  at = found - zone.standard_offset;
  return true;
}

}  // namespace timelib::detail
