// SPDX-License-Identifier: MIT
// Instants, local times, dates and offsets as text, on the library's one
// calendar. Years 1 to 9999 take four digits; others show as they are.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tzcheck {

// Seconds since 1970-01-01 00:00:00 of 1 January of `year`, on whatever
// scale the caller counts (universal or local).
std::int64_t year_start(std::int64_t year);

// The year of a count of seconds since 1970, on the same terms.
std::int64_t year_of(std::int64_t seconds);

std::string date_text(std::int64_t seconds);       // "2026-03-29"
std::string date_time_text(std::int64_t seconds);  // "2026-03-29 02:00:00"
std::string iso_text(std::int64_t seconds);        // "2026-03-29T02:00:00"

inline std::int64_t count(std::chrono::sys_seconds t) {
  return t.time_since_epoch().count();
}
inline std::int64_t count(std::chrono::local_seconds t) {
  return t.time_since_epoch().count();
}

// A time of day from seconds after midnight: "02:00", "02:30:15", and for a
// time outside a day, e.g. "27:46:40" or "-01:00".
std::string time_of_day_text(std::int64_t seconds);

// Local time minus universal time: "+01:00", "-03:30", "+00:00:30".
std::string offset_text(std::int64_t seconds_east);

}  // namespace tzcheck
