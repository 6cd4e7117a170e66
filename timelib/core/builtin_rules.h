// SPDX-License-Identifier: MIT
// The built-in rules: what an unset TZ means, and what a fresh process holds
// before any TZ is read. Five hours west, named EST, with daylight time
// named EDT one hour ahead from the first Sunday in April at 01:00 to the
// last Sunday in October at 02:00. Every part of the library that needs
// them takes them from here.
#pragma once

#include <cstdint>

#include "timelib/zone_rules.h"

namespace timelib::builtin {

inline constexpr char standard_name[] = "EST";
inline constexpr char daylight_name[] = "EDT";
inline constexpr std::int32_t utc_offset_minutes = 300;
inline constexpr std::int32_t utc_offset_seconds = 18000;
inline constexpr change_rule start = {4, 1, 0, 3600};
inline constexpr change_rule end = {10, -1, 0, 7200};
inline constexpr std::int32_t shift = 3600;

}  // namespace timelib::builtin
