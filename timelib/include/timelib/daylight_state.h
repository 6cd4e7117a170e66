// SPDX-License-Identifier: MIT
// timelib/daylight_state.h: how a moment stands to daylight time. The one
// home of these values: the zone value reports them as daylight_state, and
// the classic conversions leave the same numbers in tm_isdst.
#pragma once

#include <cstdint>

namespace timelib {

enum class daylight_state : std::int8_t {
  none = -1,         // the zone has no daylight time
  standard = 0,      // standard time
  start_window = 1,  // the first `shift` seconds after daylight time starts, where the shift is positive
  in_force = 2,      // daylight time otherwise
};

// True for the two states of daylight time.
constexpr bool is_daylight(daylight_state state) noexcept {
  return state == daylight_state::start_window || state == daylight_state::in_force;
}

// The values of tm::tm_isdst: the states above as numbers, and two that only
// the classic calls know. A value above 0 means daylight time.
inline constexpr std::int32_t dst_no_zone = static_cast<std::int32_t>(daylight_state::none);
inline constexpr std::int32_t dst_standard = static_cast<std::int32_t>(daylight_state::standard);
// The first dst_shift seconds of daylight time, or a clock reading the clock skips.
inline constexpr std::int32_t dst_start_window = static_cast<std::int32_t>(daylight_state::start_window);
inline constexpr std::int32_t dst_in_force = static_cast<std::int32_t>(daylight_state::in_force);
inline constexpr std::int32_t dst_end_window = 3;  // a clock reading the clock shows twice
inline constexpr std::int32_t dst_from_clock = 4;  // input marker: read a doubled reading as daylight time

}  // namespace timelib
