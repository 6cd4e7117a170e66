// SPDX-License-Identifier: MIT
// The zone value: conversions between universal and local time under one
// set of rules, decided by the rule core on the library's one calendar.
//
// Every conversion works on the standard-time scale, the instant minus the
// standard offset: there the rules say, for each day of a year and second of
// that day, whether daylight time holds. Local time is that scale plus the
// shift while it does.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

#include "timelib/core/civil.h"
#include "timelib/core/rules.h"
#include "timelib/core/tz_reader.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t day_seconds = civil::seconds_per_day;

// Local conversions use whole minutes within a day either way, else five
// hours west.
constexpr std::int32_t fallback_west = 18000;

constexpr std::int32_t conversion_west(std::int32_t utc_offset_minutes) {
  return utc_offset_minutes >= -1440 && utc_offset_minutes <= 1440 ? utc_offset_minutes * 60 : fallback_west;
}

// Conversions stop at the ends of the 64-bit range instead of wrapping.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

constexpr bool is_daylight(std::int32_t state) {
  return state == rules::start_window || state == rules::in_force;
}

// Transitions are looked for only where a year's start still fits 64 bits
// with room to spare: some 73 billion years either way.
constexpr std::int64_t transition_search_limit = std::int64_t{1} << 61;

// A year on the standard-time scale, and the points in it where daylight
// time can go on or off: the bounds of the two change days and the
// thresholds within them. Daylight time is a union of stretches that begin
// and end only there, so these are the only places to look.
struct year_points {
  std::int64_t start;  // 1 January, 00:00 on the standard-time scale
  std::array<std::int64_t, 7> points;
  std::size_t count;
};

}  // namespace

zone::zone() noexcept : zone(tz_reader::builtin_settings()) {}

zone::zone(const detail::zone_settings& settings) noexcept
    : settings_(settings), standard_west_(conversion_west(settings.utc_offset_minutes)) {
  // An ordinary rule: a positive shift, a start window inside its day, an
  // end time no earlier in its day than the shift, and in every kind of year
  // two different change days inside the year. Then daylight time is the
  // start day from the start time, the days between, and the end day until
  // the end time minus the shift; the first `shift` seconds of it are the
  // start window. Any other rule is decided day by day through the rule core.
  const std::int64_t start_time = settings.start.time;
  const std::int64_t end_time = settings.end.time;
  const std::int64_t shift = settings.shift;
  ordinary_ = shift > 0 && start_time >= 0 && start_time + shift <= day_seconds && end_time >= shift &&
              end_time - shift <= day_seconds;
  for (std::int32_t leap = 0; leap <= 1; ++leap) {
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      // The reader stores only rules in range, whose days lie in [0, 371].
      const std::int32_t start_day =
          rules::change_day(settings.start.month, settings.start.week, settings.start.day, leap, weekday);
      const std::int32_t end_day =
          rules::change_day(settings.end.month, settings.end.week, settings.end.day, leap, weekday);
      start_day_[leap][weekday] = static_cast<std::int16_t>(start_day);
      end_day_[leap][weekday] = static_cast<std::int16_t>(end_day);
      const std::int32_t days_in_year = 365 + leap;
      ordinary_ = ordinary_ && start_day != end_day && start_day < days_in_year && end_day < days_in_year;
      daylight_on_[leap][weekday] = static_cast<std::int32_t>(start_day * day_seconds + start_time);
      window_end_[leap][weekday] = static_cast<std::int32_t>(start_day * day_seconds + start_time + shift);
      daylight_off_[leap][weekday] = static_cast<std::int32_t>(end_day * day_seconds + end_time - shift);
    }
  }
}

std::string_view zone::standard_name() const noexcept {
  return settings_.standard_name;
}
std::string_view zone::daylight_name() const noexcept {
  return settings_.daylight_name;
}
bool zone::has_daylight_time() const noexcept {
  return settings_.daylight_name[0] != '\0';
}
std::int32_t zone::utc_offset_minutes() const noexcept {
  return settings_.utc_offset_minutes;
}
std::int32_t zone::utc_offset_seconds() const noexcept {
  return settings_.utc_offset_seconds;
}
std::chrono::seconds zone::standard_offset() const noexcept {
  return seconds{-standard_west_};
}
change_rule zone::daylight_start() const noexcept {
  return settings_.start;
}
change_rule zone::daylight_end() const noexcept {
  return settings_.end;
}
std::int32_t zone::daylight_shift() const noexcept {
  return settings_.shift;
}
rule_origin zone::daylight_rule_origin() const noexcept {
  return settings_.origin;
}

bool zone::operator==(const zone& other) const noexcept {
  const detail::zone_settings& a = settings_;
  const detail::zone_settings& b = other.settings_;
  return standard_name() == other.standard_name() && daylight_name() == other.daylight_name() &&
         a.utc_offset_minutes == b.utc_offset_minutes && a.utc_offset_seconds == b.utc_offset_seconds &&
         a.start == b.start && a.end == b.end && a.shift == b.shift && a.origin == b.origin;
}

std::int32_t zone::state_at(std::int64_t standard_seconds) const noexcept {
  const civil::year_second position = civil::locate_second(standard_seconds);
  const std::int32_t leap = position.leap;
  const std::int32_t weekday = position.first_weekday;
  const auto second_of_year = static_cast<std::int32_t>(position.second_of_year);  // [0, 366 * 86400)
  if (ordinary_) return ordinary_state(leap, weekday, second_of_year);
  const std::int32_t day_of_year = second_of_year / 86400;
  return rules::classify(start_day_[leap][weekday], end_day_[leap][weekday], day_of_year,
                         second_of_year - day_of_year * 86400,
                         {settings_.start.time, settings_.end.time, settings_.shift}, false);
}

std::int32_t zone::ordinary_state(std::int32_t leap, std::int32_t weekday, std::int32_t second_of_year) const noexcept {
  const std::int32_t on = daylight_on_[leap][weekday];
  const std::int32_t off = daylight_off_[leap][weekday];
  // Around the turn of the year when daylight time starts after it ends.
  const bool daylight =
      on < off ? second_of_year >= on && second_of_year < off : second_of_year >= on || second_of_year < off;
  if (!daylight) return rules::standard;
  const bool in_window = second_of_year >= on && second_of_year < window_end_[leap][weekday];
  return in_window ? rules::start_window : rules::in_force;
}

bool zone::daylight_at(std::int64_t standard_seconds) const noexcept {
  return is_daylight(state_at(standard_seconds));
}

local_time_info zone::to_local(sys_seconds instant) const noexcept {
  const std::int64_t standard = saturating_sub(instant.time_since_epoch().count(), standard_west_);
  if (!has_daylight_time()) {
    return {local_seconds{seconds{standard}}, daylight_state::none, seconds{-standard_west_}};
  }
  const std::int32_t state = state_at(standard);
  if (!is_daylight(state)) {
    return {local_seconds{seconds{standard}}, daylight_state::standard, seconds{-standard_west_}};
  }
  return {local_seconds{seconds{saturating_add(standard, settings_.shift)}}, static_cast<daylight_state>(state),
          seconds{std::int64_t{settings_.shift} - standard_west_}};
}

// A local time is shown by the instant that reads it with the standard
// offset, if that instant is in standard time, and by the one that reads it
// with the daylight offset, if that one is in daylight time. On the
// standard-time scale the first lies at the local time itself, the second a
// shift earlier.
local_lookup zone::lookup(local_seconds local) const noexcept {
  const std::int64_t reading = local.time_since_epoch().count();
  const std::int64_t as_standard = saturating_add(reading, standard_west_);
  if (!has_daylight_time())
    return {local_kind::unique, sys_seconds{seconds{as_standard}}, sys_seconds{seconds{as_standard}}};
  const std::int64_t as_daylight = saturating_sub(as_standard, settings_.shift);

  bool standard_shows = false;
  bool daylight_shows = false;
  constexpr std::int64_t far = std::int64_t{1} << 62;
  if (ordinary_ && reading > -far && reading < far) {
    // Both usually fall in one year, which is then located once.
    const civil::year_second position = civil::locate_second(reading);
    const auto second_of_year = static_cast<std::int32_t>(position.second_of_year);
    standard_shows = !is_daylight(ordinary_state(position.leap, position.first_weekday, second_of_year));
    const std::int32_t shifted = second_of_year - settings_.shift;  // an ordinary shift is below a day
    daylight_shows = shifted >= 0 ? is_daylight(ordinary_state(position.leap, position.first_weekday, shifted))
                                  : daylight_at(reading - settings_.shift);
  } else if (reading > -far && reading < far) {
    standard_shows = !daylight_at(reading);
    daylight_shows = daylight_at(reading - settings_.shift);
  } else {
    // Near the ends of the range an offset may not fit: ask each instant.
    const auto shows = [&](std::int64_t instant) { return to_local(sys_seconds{seconds{instant}}).time == local; };
    standard_shows = !daylight_at(saturating_sub(as_standard, standard_west_)) && shows(as_standard);
    daylight_shows = daylight_at(saturating_sub(as_daylight, standard_west_)) && shows(as_daylight);
  }

  const sys_seconds earlier{seconds{std::min(as_standard, as_daylight)}};
  const sys_seconds later{seconds{std::max(as_standard, as_daylight)}};
  if (standard_shows && daylight_shows && as_standard != as_daylight) return {local_kind::repeated, earlier, later};
  if (standard_shows) return {local_kind::unique, sys_seconds{seconds{as_standard}}, sys_seconds{seconds{as_standard}}};
  if (daylight_shows) return {local_kind::unique, sys_seconds{seconds{as_daylight}}, sys_seconds{seconds{as_daylight}}};
  return {local_kind::skipped, earlier, later};
}

sys_seconds zone::to_sys(local_seconds local, choose which) const noexcept {
  const local_lookup found = lookup(local);
  return which == choose::earliest ? found.earlier : found.later;
}

namespace {

// The candidate points of the standard-time year `year`, in order.
year_points points_of_year(std::int64_t year, const std::int16_t (&start_days)[2][7],
                           const std::int16_t (&end_days)[2][7], const detail::zone_settings& settings) {
  const std::int64_t first_day = civil::days_from_civil(year, 1, 1);
  const civil::civil_day date = civil::split_days(first_day);
  const std::int64_t start_day = start_days[date.leap][date.first_weekday];
  const std::int64_t end_day = end_days[date.leap][date.first_weekday];
  const std::int64_t length = (365 + date.leap) * day_seconds;
  // On the start day daylight time holds from the start time, or from the
  // start time plus a negative shift; on the end day until the end time
  // minus the shift. Clamped to the day: beyond it the whole day decides.
  const std::int64_t start_threshold =
      std::clamp<std::int64_t>(std::int64_t{settings.start.time} + std::min(settings.shift, 0), 0, day_seconds);
  const std::int64_t end_threshold =
      std::clamp<std::int64_t>(std::int64_t{settings.end.time} - settings.shift, 0, day_seconds);

  year_points year_points{first_day * day_seconds, {}, 0};
  const std::int64_t candidates[] = {
      0,
      start_day * day_seconds,
      start_day * day_seconds + start_threshold,
      (start_day + 1) * day_seconds,
      end_day * day_seconds,
      end_day * day_seconds + end_threshold,
      (end_day + 1) * day_seconds,
  };
  for (const std::int64_t point : candidates) {
    if (point >= 0 && point < length) year_points.points[year_points.count++] = point;
  }
  std::sort(year_points.points.begin(), year_points.points.begin() + static_cast<std::ptrdiff_t>(year_points.count));
  return year_points;
}

}  // namespace

// The rules repeat every 400 years, so a search that finds nothing in 401
// years finds nothing ever.
std::optional<transition> zone::next_transition(sys_seconds instant) const noexcept {
  if (!has_daylight_time()) return std::nullopt;
  const std::int64_t standard = saturating_sub(instant.time_since_epoch().count(), standard_west_);
  if (standard >= transition_search_limit || standard <= -transition_search_limit) return std::nullopt;
  const std::int64_t first_year = civil::split_days(civil::floor_div(standard, day_seconds)).year;
  for (std::int64_t year = first_year; year <= first_year + 400; ++year) {
    const year_points found = points_of_year(year, start_day_, end_day_, settings_);
    for (std::size_t i = 0; i < found.count; ++i) {
      const std::int64_t point = found.start + found.points[i];
      if (point <= standard || daylight_at(point) == daylight_at(point - 1)) continue;
      const sys_seconds at{seconds{point + standard_west_}};
      return transition{at, to_local(at - seconds{1}), to_local(at)};
    }
  }
  return std::nullopt;
}

std::optional<transition> zone::previous_transition(sys_seconds instant) const noexcept {
  if (!has_daylight_time()) return std::nullopt;
  const std::int64_t standard = saturating_sub(instant.time_since_epoch().count(), standard_west_);
  if (standard >= transition_search_limit || standard <= -transition_search_limit) return std::nullopt;
  const std::int64_t first_year = civil::split_days(civil::floor_div(standard, day_seconds)).year;
  for (std::int64_t year = first_year; year >= first_year - 400; --year) {
    const year_points found = points_of_year(year, start_day_, end_day_, settings_);
    for (std::size_t i = found.count; i-- > 0;) {
      const std::int64_t point = found.start + found.points[i];
      if (point > standard || daylight_at(point) == daylight_at(point - 1)) continue;
      const sys_seconds at{seconds{point + standard_west_}};
      return transition{at, to_local(at - seconds{1}), to_local(at)};
    }
  }
  return std::nullopt;
}

}  // namespace timelib
