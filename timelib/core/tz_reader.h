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

#include "timelib/zone.h"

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
number_reading read_number(std::string_view text, std::size_t at, bool field_mode);

enum class outcome : std::uint8_t {
  unset,          // empty: the names EST and EDT, five hours west
  too_short,      // one or two bytes: nothing changes
  standard_only,  // a name and perhaps an offset: no daylight time
  with_daylight,  // a daylight name, and a rule or the rule kept
};

// The nine numbers of a rule, in the order the value lists them.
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

enum class problem_code : std::uint8_t {
  text_after_zero_byte,       // length: the bytes not read
  value_too_short,            // the whole value, ignored
  standard_name_not_letters,  // the three bytes of the name
  standard_name_too_long,     // the letters right after the three of the name
  offset_missing,             // where the offset was expected; length 0
  part_without_digits,        // a sign or a colon with no digits after it
  number_too_large,           // value: as read, modulo 2^32
  minutes_past_59,            // value: the minutes
  seconds_past_59,            // value: the seconds
  signs_differ,               // the offset's text; value: its minutes west
  seconds_rounded,            // the offset's text; value: seconds west, other: minutes west
  offset_beyond_a_day,        // the offset's text; value: its minutes west
  daylight_name_not_letters,  // the bytes of the name
  rule_dropped,               // field and failure say where and why
  day_past_month_end,         // field: start_day or end_day; value: the day, other: the month
};

enum class rule_failure : std::uint8_t {
  missing,           // no comma introduced the field
  out_of_range,      // value: the number read; other: for a day, the week before it
  text_after_shift,  // the value goes on after the shift
};

struct problem_report {
  problem_code code;
  std::size_t offset;
  std::size_t length;
  std::int64_t value;
  std::int64_t other;
  rule_field field;
  rule_failure failure;
};

struct problem_sink {
  void (*report)(void* context, const problem_report& problem);
  void* context;
};

// Reads `text` (which ends at its first zero byte) into `settings`, changing
// only what the value sets. A rule that passes every test is stored whole
// with origin `text`; one that fails a test leaves the rule as it was. With
// a sink, every problem is reported to it, in the order of the bytes.
outcome read_tz(std::string_view text, detail::zone_settings& settings, const problem_sink* sink);

// The built-in settings, as a fresh process has them.
detail::zone_settings builtin_settings();

}  // namespace timelib::tz_reader
