// SPDX-License-Identifier: MIT
#include "tests/tzcheck/c_library_years.h"

#include <time.h>

#include <chrono>
#include <optional>
#include <vector>

#include "tests/support/host_tz.h"

namespace varnel_test {

namespace {

// What the two sides are compared by: offset and daylight flag. Zone abbreviations play no part,
// so a difference in name alone doesn't count.
struct shown {
  std::int64_t offset;
  bool daylight;
  bool operator==(const shown&) const = default;
};

// localtime_r() takes its zone from the process's own setting, not from an argument, so the zone
// to compare with must be in force before this is called.
shown c_library_at(std::int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  ::localtime_r(&t, &fields);
  // A negative tm_isdst means that the C library doesn't know, and counts as no daylight time.
  return {fields.tm_gmtoff, fields.tm_isdst > 0};
}

shown zone_at(const timelib::zone& zone, std::int64_t instant) {
  const timelib::local_time_info local = zone.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  return {local.offset.count(), timelib::is_daylight(local.state)};
}

// The C library's own changes in [from, to), each to the second.
std::vector<std::int64_t> c_library_changes(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> changes;
  shown previous = c_library_at(from);
  for (std::int64_t t = from + 3600; t < to; t += 3600) {
    const shown now = c_library_at(t);
    if (now == previous) continue;
    std::int64_t before = t - 3600;
    std::int64_t after = t;
    // Halves the hour until its ends are one second apart. `before` still shows the old reading
    // and `after` no longer does, so `after` ends as the first second of the new one.
    while (after - before > 1) {
      const std::int64_t middle = before + (after - before) / 2;
      (c_library_at(middle) == previous ? before : after) = middle;
    }
    changes.push_back(after);
    previous = now;
  }
  return changes;
}

}  // namespace

std::set<std::int64_t> years_c_library_differs(const timelib::zone& zone, std::int64_t first_year,
                                               std::int64_t last_year) {
  // Two days' margin either way covers every local year's start.
  const std::int64_t from = utc_instant(first_year) - 2 * 86400;
  const std::int64_t to = utc_instant(last_year + 1) + 2 * 86400;
  std::vector<std::int64_t> instants;
  for (std::int64_t t = from; t < to; t += 3600) instants.push_back(t);
  for (std::optional<timelib::transition> change =
           zone.next_transition(std::chrono::sys_seconds{std::chrono::seconds{from}});
       change && change->at.time_since_epoch().count() < to; change = zone.next_transition(change->at)) {
    const std::int64_t at = change->at.time_since_epoch().count();
    // The last second before a change, its first and the one after: a change placed a second off
    // shows up here, where hourly samples would miss it.
    instants.insert(instants.end(), {at - 1, at, at + 1});
  }
  for (const std::int64_t change : c_library_changes(from, to)) {
    instants.insert(instants.end(), {change - 1, change, change + 1});
  }
  std::set<std::int64_t> years;
  for (const std::int64_t t : instants) {
    const shown expected = c_library_at(t);
    if (zone_at(zone, t) == expected) continue;
    // The year is that of the C library's local time, found by adding its offset and splitting the
    // sum as UTC.
    const time_t local = static_cast<time_t>(t + expected.offset);
    struct tm fields {};
    ::gmtime_r(&local, &fields);
    const std::int64_t year = fields.tm_year + 1900;
    // Drops the years that only the margin reached.
    if (year >= first_year && year <= last_year) years.insert(year);
  }
  return years;
}

}  // namespace varnel_test
