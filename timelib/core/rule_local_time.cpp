// SPDX-License-Identifier: MIT
// The local time of an instant under a zone of rules where the inline
// reading doesn't serve (see reads_inline()): any rule, any instant.

#include "timelib/core/rule_local_time.h"

#include <chrono>
#include <cstdint>

#include "timelib/core/rule_zone.h"
#include "timelib/daylight_state.h"
#include "timelib/zone.h"

namespace timelib::detail {

local_time_info rule_local_time_general(const rule_zone& zone, std::int64_t instant) noexcept {
  const rule_reading reading = rule_to_local_general(zone, instant);
  return {std::chrono::local_seconds{std::chrono::seconds{reading.local}}, reading.state,
          std::chrono::seconds{reading.offset}, is_daylight(reading.state) ? zone.daylight_name : zone.standard_name};
}

}  // namespace timelib::detail
