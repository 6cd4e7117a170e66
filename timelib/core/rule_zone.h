// SPDX-License-Identifier: MIT
// Conversions under a zone of rules, of either grammar: the engine behind
// the zone value's rule zones and the C interface. Plain functions on plain
// 64-bit second counts; nothing here allocates or throws, so it builds
// without an operating system.
#pragma once

#include <cstdint>
#include <limits>

#include "timelib/civil.h"
#include "timelib/daylight_state.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// Rule zones from what each reader read. Every field must be in the range
// its reader accepts.
rule_zone make_rule_zone(const tz_settings& settings) noexcept;
rule_zone make_rule_zone(const posix_rules& rules) noexcept;

// A POSIX zone's rules as read, whole.
posix_rules posix_rules_of(const rule_zone& zone) noexcept;

// An ordinary rule's daylight time in a standard-time year of the given
// kind (leap 0 or 1, the weekday of 1 January): from `on` to `off`, its
// first `shift` seconds (a positive shift) ending at `window_end`, in
// seconds into the year on the standard-time scale. Worked out from the
// rules as read, for any values of them in their reader's ranges; a zone
// with speed tables reads them from there (ordinary_changes_of).
struct ordinary_changes {
  std::int32_t on;
  std::int32_t window_end;
  std::int32_t off;
};
ordinary_changes work_out_ordinary_changes(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) noexcept;

// The change days, from 0, of this library's grammar in a year of the given
// kind; they may lie past the year's end.
struct tz_change_days {
  std::int32_t start;
  std::int32_t end;
};
tz_change_days work_out_tz_change_days(const tz_settings& settings, std::int32_t leap, std::int32_t weekday) noexcept;

#ifdef TIMELIB_COMPACT_ZONE
inline ordinary_changes ordinary_changes_of(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) noexcept {
  return work_out_ordinary_changes(zone, leap, weekday);
}
inline tz_change_days tz_change_days_of(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) noexcept {
  return work_out_tz_change_days(zone.tz, leap, weekday);
}
#else
inline ordinary_changes ordinary_changes_of(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) noexcept {
  return {zone.daylight_on[leap][weekday], zone.window_end[leap][weekday], zone.daylight_off[leap][weekday]};
}
inline tz_change_days tz_change_days_of(const rule_zone& zone, std::int32_t leap, std::int32_t weekday) noexcept {
  return {zone.start_day[leap][weekday], zone.end_day[leap][weekday]};
}
#endif

// The same grammar and the same rules as read.
bool same_rules(const rule_zone& a, const rule_zone& b) noexcept;

// Two zones of rules, of either grammar, convert alike: the same offsets
// and, when `names` says so, names, and the same stretches of daylight time
// in every kind of year. Decided for ordinary rules only: any other rule
// with daylight time is alike to none.
bool converts_alike(const rule_zone& a, const rule_zone& b, bool names) noexcept;

// The local time of an instant: the reading, local minus universal time
// (east positive) and the state. The name is the daylight name exactly when
// the state is a daylight state.
struct rule_reading {
  std::int64_t local;
  std::int64_t offset;
  daylight_state state;
};
inline rule_reading rule_to_local(const rule_zone& zone, std::int64_t instant) noexcept;
// The same for every zone and instant, without the inline shortcut.
rule_reading rule_to_local_general(const rule_zone& zone, std::int64_t instant) noexcept;

// The instants that show a local reading, earlier <= later. Unique: both are
// that one instant. Repeated: both instants. Skipped: the reading taken with
// the offset after the change and with the one before it, in time order.
struct rule_lookup {
  local_kind kind;
  std::int64_t earlier;
  std::int64_t later;
};
inline rule_lookup rule_lookup_local(const rule_zone& zone, std::int64_t local) noexcept;
rule_lookup rule_lookup_local_general(const rule_zone& zone, std::int64_t local) noexcept;

// The nearest instant strictly after, or at or before, `instant` where the
// offset, the daylight flag or the name changes. False when there is none:
// a zone without daylight time, one in daylight time all year, or an
// instant so far out (past 2^61 s) that years no longer fit.
bool rule_next_transition(const rule_zone& zone, std::int64_t instant, std::int64_t& at) noexcept;
bool rule_previous_transition(const rule_zone& zone, std::int64_t instant, std::int64_t& at) noexcept;

// The day of the year (from 0) on which a POSIX date falls in a year given
// by `leap` (1 or 0) and the weekday of its 1 January (Sunday = 0).
std::int32_t posix_change_day(const posix_date& date, std::int32_t leap, std::int32_t first_weekday) noexcept;

// Seconds east that conversions of this library's grammar use for
// `utc_offset_minutes` west: the minutes within a day either way, else five
// hours west. The one home of that fallback.
inline constexpr std::int32_t fallback_utc_offset = 18000;  // seconds west
constexpr std::int32_t conversion_offset_west(std::int32_t utc_offset_minutes) noexcept {
  return utc_offset_minutes >= -1440 && utc_offset_minutes <= 1440 ? utc_offset_minutes * 60 : fallback_utc_offset;
}

// The widest standard offset either way: a POSIX TZ string's 24:59:59
// (posix_reader.h); this library's grammar keeps within a day.
inline constexpr std::int32_t widest_standard_offset = 25 * 3600 - 1;

// Conversions stop at the ends of the 64-bit range instead of wrapping.
inline std::int64_t saturating_add(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t saturating_sub(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// ---- the common case, inline -----------------------------------------------------
//
// Nearly every conversion meets an ordinary rule (zone_rules.h) in the
// years 1600 to 2399: one look at the year's kind and a few comparisons,
// without a branch that depends on the season, so a run of random instants
// costs no mispredicted jumps. Everything else goes to the general
// functions, which give the same answers everywhere.

// Instants and readings within this of 0 leave room for any offset and
// shift: no sum of them can overflow, and none needs to saturate.
inline constexpr std::int64_t inline_range = std::int64_t{1} << 62;

// Where `second` of a standard-time year of the given kind lies under an
// ordinary rule.
struct ordinary_position {
  bool daylight;
  bool in_window;  // within the start window; counts only in daylight time
};

inline ordinary_position ordinary_position_of(const rule_zone& zone, std::int32_t leap, std::int32_t weekday,
                                              std::int32_t second) noexcept {
  const ordinary_changes changes = ordinary_changes_of(zone, leap, weekday);
  const std::int32_t on = changes.on;
  const std::int32_t off = changes.off;
  const std::int32_t window_end = changes.window_end;
  // Seconds since daylight time started, counted around the year in 32
  // bits: a second before `on` counts as very many. Daylight time is the
  // first off - on of them, also when it runs around the turn of the year
  // (off before on), and all year when off equals on. No jump on the season.
  // Unsigned throughout, so tables of any values give an answer.
  const auto u = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  const std::uint32_t since_on = u(second) - u(on);
  return {since_on <= u(off) - u(on) - 1u, since_on < u(window_end) - u(on)};
}

// The state for a position, as arithmetic: standard (0) out of daylight
// time, else in_force (2), or start_window (1) in the window.
static_assert(static_cast<int>(daylight_state::standard) == 0 && static_cast<int>(daylight_state::start_window) == 1 &&
              static_cast<int>(daylight_state::in_force) == 2);
inline daylight_state state_of(ordinary_position position) noexcept {
  return static_cast<daylight_state>(static_cast<int>(position.daylight) * (2 - static_cast<int>(position.in_window)));
}

// One of two values picked without a jump: a mask of all ones or none.
inline std::int64_t pick(bool which, std::int64_t if_true, std::int64_t if_false) noexcept {
  const std::int64_t mask = -static_cast<std::int64_t>(which);
  return (if_true & mask) | (if_false & ~mask);
}

// The instants the inline reading takes: those whose standard time lies in
// the near years of the calendar, whatever the standard offset.
inline constexpr std::int64_t inline_margin = 2 * civil::seconds_per_day;
static_assert(inline_margin >= widest_standard_offset);
inline constexpr std::int64_t inline_first = civil::near_years_first + inline_margin;
inline constexpr std::int64_t inline_end = civil::near_years_end - inline_margin;

inline bool in_inline_years(std::int64_t instant) noexcept {
  // Unsigned: an instant before the first wraps to far past the end.
  return static_cast<std::uint64_t>(instant) - static_cast<std::uint64_t>(inline_first) <
         static_cast<std::uint64_t>(inline_end - inline_first);
}

// Whether the inline reading below serves: an ordinary rule with daylight
// time, at an instant of the near years. Never in a build for size (-Os, as
// firmware is built), which keeps the general functions alone: the same
// answers in some 900 bytes less of code; nor for a compact zone, whose
// changes are worked out on each reading.
inline bool reads_inline([[maybe_unused]] const rule_zone& zone, [[maybe_unused]] std::int64_t instant) noexcept {
#if defined(__OPTIMIZE_SIZE__) || defined(TIMELIB_COMPACT_ZONE)
  return false;
#else
  return zone.has_daylight_time && zone.ordinary && in_inline_years(instant);
#endif
}

// The local time of an instant where reads_inline(), and whether it is
// daylight time, which picks the name.
struct ordinary_reading {
  std::int64_t local;
  std::int64_t offset;
  daylight_state state;
  bool daylight;
};

inline ordinary_reading ordinary_to_local(const rule_zone& zone, std::int64_t instant) noexcept {
  const std::int64_t standard = instant + zone.standard_offset;
  const civil::year_second at = civil::locate_second_in_near_years(standard);
  const ordinary_position position =
      ordinary_position_of(zone, at.leap, at.first_weekday, static_cast<std::int32_t>(at.second_of_year));
  const std::int64_t shift = pick(position.daylight, zone.shift, 0);
  return {standard + shift, zone.standard_offset + shift, state_of(position), position.daylight};
}

inline rule_reading rule_to_local(const rule_zone& zone, std::int64_t instant) noexcept {
  if (!reads_inline(zone, instant)) return rule_to_local_general(zone, instant);
  const ordinary_reading reading = ordinary_to_local(zone, instant);
  return {reading.local, reading.offset, reading.state};
}

// A reading is shown by the instant that reads it with the standard offset
// if that one is in standard time, and by the one that reads it with the
// daylight offset if that one is in daylight time; on the standard-time
// scale these lie at the reading itself and a shift before it.
inline rule_lookup rule_lookup_local(const rule_zone& zone, std::int64_t local) noexcept {
  if (!reads_inline(zone, local) || zone.shift < 0) return rule_lookup_local_general(zone, local);
  const std::int64_t as_standard = local - zone.standard_offset;
  const civil::year_second at = civil::locate_second_in_near_years(local);
  const auto second_of_year = static_cast<std::int32_t>(at.second_of_year);  // [0, 366 * 86400)
  // A shift back across the start of the year needs the year before: rare, and general.
  if (second_of_year < zone.shift) return rule_lookup_local_general(zone, local);
  const std::int64_t as_daylight = as_standard - zone.shift;
  const bool standard_shows = !ordinary_position_of(zone, at.leap, at.first_weekday, second_of_year).daylight;
  const bool daylight_shows =
      ordinary_position_of(zone, at.leap, at.first_weekday, static_cast<std::int32_t>(second_of_year - zone.shift))
          .daylight;
  const bool twice = standard_shows && daylight_shows && zone.shift != 0;
  const bool shown = standard_shows || daylight_shows;
  const bool once = shown && !twice;
  const std::int64_t shown_by = pick(standard_shows, as_standard, as_daylight);
  // as_daylight <= as_standard, the shift being positive.
  return {twice  ? local_kind::repeated
          : once ? local_kind::unique
                 : local_kind::skipped,
          pick(once, shown_by, as_daylight), pick(once, shown_by, as_standard)};
}

}  // namespace timelib::detail
