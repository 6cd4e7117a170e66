// SPDX-License-Identifier: MIT
// Conversions under a zone of rules, of either grammar: the engine behind
// the zone value's rule zones and the C interface. Plain functions on plain
// 64-bit second counts; nothing here allocates or throws, so it builds
// without an operating system.
#pragma once

#include <cstdint>

#include "timelib/daylight_state.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// Rule zones from what each reader read. Every field must be in the range
// its reader accepts.
rule_zone make_rule_zone(const tz_settings& settings) noexcept;
rule_zone make_rule_zone(const posix_rules& rules) noexcept;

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
rule_reading rule_to_local(const rule_zone& zone, std::int64_t instant) noexcept;

// The instants that show a local reading, earlier <= later. Unique: both are
// that one instant. Repeated: both instants. Skipped: the reading taken with
// the offset after the change and with the one before it, in time order.
struct rule_lookup {
  local_kind kind;
  std::int64_t earlier;
  std::int64_t later;
};
rule_lookup rule_lookup_local(const rule_zone& zone, std::int64_t local) noexcept;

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

}  // namespace timelib::detail
