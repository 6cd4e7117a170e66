// SPDX-License-Identifier: MIT
// The TZ grammar, read once for both faces of the library: tzset() reads TZ
// with it into the process-wide settings, parse_zone() into a zone value.
//
//   TZ     = std offset dst rule
//   std    = exactly three bytes, whatever they are
//   offset = [+|-]hh[:[+|-]mm[:[+|-]ss]]   hours west of universal time
//   dst    = up to three bytes, whatever they are
//   rule   = ,sm,sw,sd,st,em,ew,ed,et,shift   white space may follow each comma
//
// The reader changes only what the value's path reaches, exactly as tzset()
// always has, and tells a sink, when it is given one, every place where the
// value was likely not meant as it reads. It obtains no memory: the sink
// decides what to make of a report, and tzset() gives none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/core/problem_report.h"
#include "timelib/zone_rules.h"

namespace timelib::tz_reader {

// One number as the grammar reads it: in offset mode [+|-]digits, in field
// mode a comma, any white space, then [+|-]digits.
struct number_reading {
  std::int32_t value;        // digits accumulated modulo 2^32, read as two's complement
  std::size_t end;           // after what was consumed
  std::size_t value_begin;   // where the sign or the digits start
  std::size_t digits_begin;  // where the digits start
  bool present;              // field mode: a comma introduced it; offset mode: anything was consumed
  bool fits;                 // the number as written lies in the 32-bit range
};

// Reads the number at `at` in `text`. In field mode without a comma nothing
// is consumed: `present` is false and `end` is `at`.
number_reading parse_tz_number(std::string_view text, std::size_t at, bool field_mode);

enum class outcome : std::uint8_t {
  unset,          // empty: the names EST and EDT, five hours west
  too_short,      // one or two bytes: nothing changes
  standard_only,  // a name and perhaps an offset: no daylight time
  with_daylight,  // a daylight name, and a rule or the rule kept
};

// The nine numbers of a rule, in the order the value lists them; a
// problem's `part` for the codes of the rule.
enum class rule_field : std::uint8_t {
  start_month,
  start_week,
  start_day,
  start_time,
  end_month,
  end_week,
  end_day,
  end_time,
  shift,
};

// Reads `text` (which ends at its first zero byte) into `settings`, changing
// only what the value sets. A rule that passes every test is stored whole
// with origin `text`; one that fails a test leaves the rule as it was. With
// a sink, every problem is reported to it, in the order of the bytes. What a
// report's numbers hold, by code:
//   text_after_zero_byte       length: the bytes not read
//   number_too_large           value: as read, modulo 2^32
//   minutes_past_59, seconds_past_59   value: the number
//   signs_differ, offset_beyond_a_day  value: the offset's minutes west
//   seconds_rounded            value: seconds west; other: minutes west
//   sign_likely_east           value: seconds west
//   rule_field_missing         part: the field; other: 1 when a comma stood there, without digits
//   rule_field_empty           part: the field
//   rule_field_out_of_range    part: the field; value: the number; other: for a day, its week
//   day_past_month_end         part: start_day or end_day; value: the day; other: the month
//   time_too_small             part: the field; value: the number
outcome read_tz(std::string_view text, detail::tz_settings& settings, const detail::problem_sink* sink);

// The built-in settings, as a fresh process has them.
detail::tz_settings builtin_settings();

}  // namespace timelib::tz_reader
