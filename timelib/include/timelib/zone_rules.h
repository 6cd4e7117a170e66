// SPDX-License-Identifier: MIT
// timelib/zone_rules.h: the plain records behind a zone of rules, in this
// library's TZ grammar or in a POSIX TZ string. Nothing here allocates,
// throws or needs more of the standard library than these few headers, so
// the same records serve the zone value (timelib/zone.h), the C interface
// and a build without an operating system.
//
// Offsets in the new records count east of universal time, in seconds, as
// every modern zone library does. Only this library's own TZ grammar keeps
// its west-positive numbers, and says so in its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/daylight_state.h"

namespace timelib {

// A zone's name for a time ("CEST", "+0330"), held by value, so it stays
// valid without the zone it came from. Longer names are cut to `capacity`
// bytes; the readers say so where that happens.
class abbreviation {
 public:
  static constexpr std::size_t capacity = 15;

  constexpr abbreviation() noexcept = default;
  constexpr explicit abbreviation(std::string_view text) noexcept
      : size_(static_cast<std::uint8_t>(text.size() < capacity ? text.size() : capacity)) {
    // Through data(): a checked operator[] would pull the C++ runtime into
    // every program that converts a time.
    for (std::size_t i = 0; i < size_; ++i) text_[i] = text.data()[i];
  }

  constexpr std::string_view view() const noexcept { return {text_, size_}; }
  constexpr operator std::string_view() const noexcept { return view(); }  // NOLINT: a name reads as text
  constexpr std::size_t size() const noexcept { return size_; }
  constexpr bool empty() const noexcept { return size_ == 0; }

  friend constexpr bool operator==(const abbreviation& a, const abbreviation& b) noexcept {
    return a.view() == b.view();
  }

 private:
  char text_[capacity] = {};
  std::uint8_t size_ = 0;
};

// How many instants show a local time: one; none, because the clock skips it
// when it moves forward; or two, because the clock shows it twice when it
// moves back.
enum class local_kind : std::int8_t { unique, skipped, repeated };

// Which of two instants to_sys() picks for a local time that is not unique.
enum class choose : std::int8_t { earliest, latest };

// How a zone written back as text treats a name its grammar can't hold.
enum class name_fit : std::uint8_t { exact, cut };

// ---- this library's TZ grammar -------------------------------------------------

// Where a zone's daylight-saving rule came from.
enum class rule_origin : std::int8_t {
  builtin,  // the built-in rule: first Sunday in April to last Sunday in October
  text,     // this zone's own TZ value
  before,   // the zone parse_zone() read against, whose value had a rule of its own
};

// One change of time: in `month`, `day` days after the `week`-th Sunday
// (week 1 to 4 from the month's start, -1 to -4 from its end), or, with week
// 0, on day `day` of the month; at `time` seconds after midnight of the
// clock in force before the change.
struct change_rule {
  std::int32_t month;  // [1, 12]
  std::int32_t week;   // [-4, 4]
  std::int32_t day;    // [0, 6], or [1, 31] with week 0
  std::int32_t time;   // any value; beyond a day the change simply never falls in that day
  bool operator==(const change_rule&) const = default;
};

// The numbers a value of this grammar sets, as tzset() keeps them; the
// names are the zone's standard_name() and daylight_name().
struct tz_grammar_settings {
  // West of universal time, in whole minutes (the seconds rounded as
  // conversions use them) and to the second.
  std::int32_t utc_offset_minutes;
  std::int32_t utc_offset_seconds;
  change_rule start;
  change_rule end;
  std::int32_t shift;  // seconds daylight time is ahead of standard time
  rule_origin origin;
  bool operator==(const tz_grammar_settings&) const = default;
};

// ---- POSIX TZ strings ------------------------------------------------------------

// The three ways a POSIX rule names the day of a change.
enum class posix_day_form : std::uint8_t {
  julian,          // Jn: n in [1, 365], February 29 never counted
  zero_based,      // n: n in [0, 365], February 29 counted; day 365 of a common year is the next 1 January
  month_week_day,  // Mm.w.d: weekday d of week w (5 = the last) of month m
};

// One change of a POSIX rule.
struct posix_date {
  posix_day_form form;
  std::int32_t month;  // [1, 12] for month_week_day, else 0
  std::int32_t week;   // [1, 5] for month_week_day, else 0
  std::int32_t day;    // the weekday [0, 6], or the day of the year as the form counts it
  std::int32_t time;   // seconds after midnight of the clock in force before the change, [-167 h, 167 h]
  bool operator==(const posix_date&) const = default;
};

// What a POSIX TZ string says, offsets east of universal time.
//
// Each year has a stretch of daylight time from its start to its end, or to
// the next year's end when its own comes first (daylight time over the turn
// of the year). Where one year's stretch runs past the next one's start,
// as with "XXX3EDT4,0/0,365" (day 365 of a common year being the next 1
// January), daylight time holds throughout: the clock changes only where no
// stretch continues it.
struct posix_rules {
  abbreviation standard_name;
  std::int32_t standard_offset;  // seconds east, [-24:59:59, 24:59:59]
  bool has_daylight_time;
  abbreviation daylight_name;    // empty without daylight time
  std::int32_t daylight_offset;  // seconds east; one hour ahead of standard time unless given
  posix_date start;              // both the US rule, M3.2.0,M11.1.0, when the string names none
  posix_date end;
  bool operator==(const posix_rules&) const = default;
};

namespace detail {

// What a value of this library's grammar sets, as tzset() keeps it.
struct tz_settings {
  char standard_name[4];            // at most three bytes and a zero byte
  char daylight_name[4];            // empty: the zone has no daylight time
  std::int32_t utc_offset_minutes;  // west of universal time, as conversions round it
  std::int32_t utc_offset_seconds;  // west of universal time, to the second
  change_rule start;
  change_rule end;
  std::int32_t shift;  // seconds daylight time is ahead of standard time
  rule_origin origin;
};

// What a compact zone keeps of a POSIX rule beside the names and offsets a
// rule_zone holds anyway.
struct posix_changes {
  std::int32_t daylight_offset;
  posix_date start;
  posix_date end;
};

// A zone of rules, ready for conversions: the rules as read, and what
// conversions work out once. Both grammars meet here.
//
// Conversions work on the standard-time scale, the instant plus the
// standard offset. A rule is "ordinary" when, in every kind of year (leap
// or not, and the weekday of 1 January), daylight time is one stretch of
// that year on this scale, or two around the turn of the year, its changes
// inside the year and in the same order every year: then the stretches say
// all, and are worked out once. Any other rule is decided by its grammar's
// own general reading.
struct rule_zone {
  // Beside each field, the values the code that reads it needs to stay
  // defined: no overflow, no read out of bounds, no search without end. The
  // C interface tests these before it uses a record from a caller's object
  // (timelib/c/stored_zone.h). Within them, fields that disagree with each
  // other give wrong answers, never undefined ones.
  enum class grammar : std::uint8_t { tz, posix };
  grammar source;          // tz or posix
  bool has_daylight_time;  // as any bool, a byte of 0 or 1
  bool ordinary;
  // Seconds east as conversions use it, within widest_standard_offset
  // (rule_zone.h) either way: the inline reading locates the instant plus
  // this in the near years.
  std::int32_t standard_offset;
  // Daylight minus standard time, seconds: any 32-bit value for the tz
  // grammar. Within 32 bits its sums with instants within 2^62 fit, and the
  // search of a POSIX rule back over the start window takes a step a year.
  std::int64_t shift;
  abbreviation standard_name;  // of at most `capacity` bytes
  abbreviation daylight_name;
#ifndef TIMELIB_COMPACT_ZONE
  // Speed tables, worked out once from the rules as read, which a compact
  // zone (TIMELIB_COMPACT_ZONE, timelib_c.h) works out for the one kind of
  // year it meets instead (ordinary_changes_of and tz_change_days_of,
  // rule_zone.h).
  //
  // For an ordinary rule, in seconds into the year on the standard-time
  // scale, indexed by leap (0 or 1) and the weekday of 1 January: daylight
  // time from daylight_on to daylight_off, its first `shift` seconds (a
  // positive shift) ending at window_end. Within [0, 366 * 86400], but any
  // values are defined: they are compared, subtracted in unsigned 32 bits
  // (ordinary_position_of) or taken into 64 bits (tz_points_of_year).
  std::int32_t daylight_on[2][7];
  std::int32_t window_end[2][7];
  std::int32_t daylight_off[2][7];
  // For the tz grammar: the change days of every kind of year, from 0; they
  // may lie past the year's end. Any values: compared, and multiplied by a
  // day in 64 bits (rules::classify, tz_points_of_year).
  std::int16_t start_day[2][7];
  std::int16_t end_day[2][7];
  // The rules as read. Conversions read only the times and the shift of
  // `tz` (any values, in 64-bit sums) and the dates of `posix`, those only
  // for a rule that isn't ordinary: in the reader's ranges, as
  // posix_change_day indexes a table by the month and sums in 32 bits.
  // Writing a zone back as text reads every field, in the reader's ranges.
  tz_settings tz;
  posix_rules posix;
#else
  // Only the grammar read keeps its rules; a POSIX rule keeps what the
  // fields above don't already say (posix_rules_of, rule_zone.h, gives the
  // whole record back). Reading the other member has no meaning: every
  // reader looks at `source` first.
  union {
    tz_settings tz;
    posix_changes posix;
  };
#endif
};

}  // namespace detail
}  // namespace timelib
