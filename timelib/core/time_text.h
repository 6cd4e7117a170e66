// SPDX-License-Identifier: MIT
// Times as text and back, on plain values: the pattern language that
// formats a moment with its zone's own offset and name, and the readers of
// RFC 3339 and of patterns. Freestanding: no heap, no locale, no state; the
// C and C++ interfaces and the firmware share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/problem.h"

namespace timelib::detail {

// A moment as the zone's clock shows it, with what the text needs.
struct zoned_moment {
  std::int64_t instant;           // seconds since 1970-01-01 00:00:00 UTC, for %s
  std::int64_t local;             // the same on the zone's clock
  std::int32_t offset;            // local minus universal time, seconds east
  std::string_view name;          // the zone's name in force ("CEST"), for %Z
  std::uint32_t nanoseconds;      // [0, 999999999]
  std::uint32_t fraction_digits;  // [0, 9]: how many %S shows; 0 shows whole seconds
};

// Writes `moment` as `pattern` says into `buffer`, as much as `capacity`
// holds, and gives the whole text's length, so a caller whose buffer was
// too small learns the size it needs. No zero byte is written.
//
// Conversions as strftime() has them in the C locale, with these choices:
// %Y and %G give years 0 to 9999 as four digits and others with a sign and
// at least four ("+10000", "-0001"), so that every year the calendar holds
// reads back; %C is floor(year / 100) in at least two digits. %z is +hhmm
// with an offset's seconds dropped, as strftime() drops them; %:z is +hh:mm
// and adds :ss for an offset with seconds (local mean time), so that the
// text names its instant exactly. %S and %T show `fraction_digits` digits
// of the second after a '.'. A conversion outside the language, and a '%'
// that ends the pattern, are copied as they stand, as strftime() does.
std::size_t format_moment(const zoned_moment& moment, std::string_view pattern, char* buffer,
                          std::size_t capacity) noexcept;

// The pattern of RFC 3339 text: 2001-09-09T03:46:40+02:00.
inline constexpr std::string_view rfc3339_pattern = "%Y-%m-%dT%H:%M:%S%:z";

// What a reader made of a text: the local time written, the offset if one
// was, and where it failed if it did. All together or nothing: on failure
// only the problem's fields are meaningful.
struct time_reading {
  bool read;  // false: `code` at `offset`, `length` says why
  problem_code code;
  std::size_t offset;  // of the bytes concerned, in the text (or in the pattern, for a pattern's code)
  std::size_t length;
  std::int64_t local;  // the date and time written, as seconds on a clock
  bool has_offset;
  std::int32_t offset_seconds;    // east; with has_offset
  bool has_instant;               // %s gave the instant itself
  std::int64_t instant;           // with has_instant, or with has_offset (local minus offset)
  std::uint32_t nanoseconds;      // [0, 999999999]: the fraction written, cut to nanoseconds
  std::uint32_t fraction_digits;  // as many as were written, at most 9
};

// RFC 3339 and its common relatives:
//   date-time = yyyy "-" mm "-" dd ("T" | "t" | " ") hh ":" mm ":" ss ["." | "," 1*digit] [offset]
//   offset    = "Z" | "z" | ("+" | "-") hh [[":"] mm [[":"] ss]]
// Offsets up to 25:59:59, the widest a zone holds. `offset_required`: the
// text must carry its offset (RFC 3339 proper); otherwise one may be left
// off, and the reading is a local time.
time_reading read_rfc3339(std::string_view text, bool offset_required) noexcept;

// Reads `text` as `pattern` says, with the conversions format_moment()
// writes (and %h for %b). Whitespace in the pattern, %n and %t match any
// run of whitespace, none included; other bytes match themselves. Fields
// not given are those of 1970-01-01 00:00:00; %j gives the date unless a
// month or day is given too. Names of days and months are those of the C
// locale in any case, full or cut to three letters. %a %A %u %w %U %W %V
// %G %g are read and checked against their ranges only: the date comes
// from the year, month and day. %Z reads a name (letters, digits and signs, or <...>) and
// leaves the offset to %z. %s gives the instant itself.
time_reading read_with_pattern(std::string_view pattern, std::string_view text) noexcept;

}  // namespace timelib::detail
