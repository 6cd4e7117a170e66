// SPDX-License-Identifier: MIT
// What a timelib_zone holds: the rules as a reader read them, in fields of
// plain integers and bytes, and a mark that a parse function put them there.
// Every bit pattern of such a record is a value, so reading one from any
// object is defined; load() then tests every field against what the readers
// store and builds the engine's record from the rules alone. An object of
// random bytes that happens to carry the mark is refused like any other
// that no parse function filled, unless its bytes are such rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "timelib/core/rule_zone.h"
#include "timelib/timelib_c.h"
#include "timelib/zone_rules.h"

namespace timelib::c_interface {

// A name: its length, [0, 15], and its bytes.
struct stored_name {
  std::uint8_t size;
  char text[abbreviation::capacity];
};

// This library's grammar: detail::tz_settings, the origin as a byte.
struct stored_tz {
  char standard_name[4];  // zero-terminated
  char daylight_name[4];
  std::int32_t utc_offset_minutes;
  std::int32_t utc_offset_seconds;
  change_rule start;  // four 32-bit numbers
  change_rule end;
  std::int32_t shift;
  std::uint8_t origin;  // a rule_origin
};

// One change of a POSIX rule: posix_date, the form as a byte.
struct stored_date {
  std::uint8_t form;  // a posix_day_form
  std::int32_t month;
  std::int32_t week;
  std::int32_t day;
  std::int32_t time;
};

// A POSIX TZ string's rules: posix_rules, the flag as a byte.
struct stored_posix {
  stored_name standard_name;
  std::int32_t standard_offset;
  std::uint8_t has_daylight_time;  // 0 or 1
  stored_name daylight_name;
  std::int32_t daylight_offset;
  stored_date start;  // tested only with daylight time
  stored_date end;
};

struct stored_zone {
  std::uint8_t grammar;  // 0: stored_tz, 1: stored_posix
  stored_tz tz;
  stored_posix posix;
  std::uint32_t mark;
};

// Made of integers and bytes alone, so any bytes are one; small enough
// for a timelib_zone, however the engine's record grows.
static_assert(std::is_trivially_copyable_v<stored_zone> && std::is_trivially_destructible_v<stored_zone>);
static_assert(sizeof(stored_zone) <= TIMELIB_ZONE_SIZE, "the stored rules no longer fit a timelib_zone");

// Not a value that zero-filled or freshly erased memory holds.
inline constexpr std::uint32_t filled_mark = 0x7a6f6e65;  // "zone"
inline constexpr std::size_t mark_offset = offsetof(stored_zone, mark);

void store(timelib_zone& zone, const detail::tz_settings& settings) noexcept;
void store(timelib_zone& zone, const posix_rules& rules) noexcept;

// The engine's record of a zone that holds the mark and rules a reader
// could have stored; false for any other object, `rules` then untouched.
bool load(const timelib_zone& zone, detail::rule_zone& rules) noexcept;

}  // namespace timelib::c_interface
