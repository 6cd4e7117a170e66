// SPDX-License-Identifier: MIT
// The local time of an instant under a zone of rules as the zone value
// gives it, name included: for a zone of rules, and for the rule at the end
// of a zone file.
#pragma once

#include <chrono>
#include <cstdint>

#include "timelib/core/rule_zone.h"
#include "timelib/zone.h"

namespace timelib::detail {

// Any zone of rules and instant.
local_time_info rule_local_time_general(const rule_zone& zone, std::int64_t instant) noexcept;

// The common case inline, the rest a call away: a call in last place, which
// needs no registers saved around it.
inline local_time_info rule_local_time(const rule_zone& zone, std::int64_t instant) noexcept {
  if (!reads_inline(zone, instant)) return rule_local_time_general(zone, instant);
  const ordinary_reading reading = ordinary_to_local(zone, instant);
  return {std::chrono::local_seconds{std::chrono::seconds{reading.local}}, reading.state,
          std::chrono::seconds{reading.offset}, reading.daylight ? zone.daylight_name : zone.standard_name};
}

}  // namespace timelib::detail
