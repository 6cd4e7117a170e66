// SPDX-License-Identifier: MIT
// time_from_clock_reading(): time()'s policy asked of any zone.

#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>

#include "timelib/civil.h"
#include "timelib/classic/internal.h"
#include "timelib/core/zone_access.h"
#include "timelib/zone.h"
#include "timelib/zone_clock.h"

namespace timelib {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// The reading's six fields, the year clamped to what they hold.
clock_reading fields_of(std::int64_t reading) {
  const civil::civil_second t = civil::split_seconds(reading);
  const std::int64_t year = t.date.year < INT32_MIN ? INT32_MIN : t.date.year > INT32_MAX ? INT32_MAX : t.date.year;
  return {static_cast<std::int32_t>(year), t.date.month, t.date.day, t.hour, t.minute, t.second};
}

}  // namespace

std::optional<sys_seconds> time_from_clock_reading(const zone& zone, std::chrono::local_seconds reading) {
  const std::int64_t count = reading.time_since_epoch().count();
  // A reading ten thousand years out is refused whatever the zone, before
  // any sum could leave 64 bits.
  constexpr std::int64_t far = std::int64_t{1} << 50;
  if (count <= -far || count >= far) return std::nullopt;
  const clock_reading fields = fields_of(count);
  if (zone.kind() == zone_kind::tz) {
    // Exactly time()'s own reading: the classic steps on this zone's rules.
    const detail::tz_settings& settings = detail::zone_access::rules_of(zone).tz;
    tz_rules rules{};
    rules.utc_offset_minutes = settings.utc_offset_minutes;
    rules.std_name = settings.standard_name;
    rules.dst_name = settings.daylight_name;
    rules.utc_name = "UTC";
    copy_rule(settings, rules);
    const time_t result = clock_time(rules, fields);
    if (result == -1) return std::nullopt;
    return sys_seconds{seconds{result}};
  }
  if (fields.year < first_clock_year || fields.year > last_clock_year) return std::nullopt;
  const local_lookup found = zone.lookup(reading);
  // A reading shown twice is taken as the earlier, daylight-time instant; a
  // skipped one as standard time, read with the offset before the change.
  const sys_seconds instant = found.kind == local_kind::skipped ? found.later : found.earlier;
  const std::int64_t value = instant.time_since_epoch().count();
  if (value < 0 || value > INT32_MAX) return std::nullopt;
  return instant;
}

}  // namespace timelib
