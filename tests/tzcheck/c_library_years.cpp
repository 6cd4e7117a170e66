// SPDX-License-Identifier: MIT
#include "tests/tzcheck/c_library_years.h"

#include <time.h>

#include <vector>

#include "tests/support/host_tz.h"
#include "tools/tzcheck/zone_comparison.h"

namespace varnel_test {

namespace {

std::int64_t c_library_offset(std::int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  ::localtime_r(&t, &fields);
  return fields.tm_gmtoff;
}

// The C library's own changes in [from, to), each to the second.
std::vector<std::int64_t> c_library_changes(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> changes;
  std::int64_t previous = c_library_offset(from);
  for (std::int64_t t = from + 3600; t < to; t += 3600) {
    const std::int64_t offset = c_library_offset(t);
    if (offset == previous) continue;
    std::int64_t before = t - 3600;
    std::int64_t after = t;
    while (after - before > 1) {
      const std::int64_t middle = before + (after - before) / 2;
      (c_library_offset(middle) == previous ? before : after) = middle;
    }
    changes.push_back(after);
    previous = offset;
  }
  return changes;
}

}  // namespace

std::set<std::int64_t> years_c_library_differs(const tzcheck::zone_source& zone, std::int64_t first_year,
                                               std::int64_t last_year) {
  // A day's margin either way covers every local year's start.
  const std::int64_t from = utc_instant(first_year) - 86400;
  const std::int64_t to = utc_instant(last_year + 1) + 86400;
  std::vector<std::int64_t> instants;
  for (std::int64_t t = from; t < to; t += 3600) instants.push_back(t);
  for (const std::int64_t change : tzcheck::changes_between(zone, from, to)) {
    instants.insert(instants.end(), {change - 1, change, change + 1});
  }
  for (const std::int64_t change : c_library_changes(from, to)) {
    instants.insert(instants.end(), {change - 1, change, change + 1});
  }
  std::set<std::int64_t> years;
  for (const std::int64_t t : instants) {
    const std::int64_t expected = c_library_offset(t);
    if (zone.state_at(t).utc_offset == expected) continue;
    const time_t local = static_cast<time_t>(t + expected);
    struct tm fields {};
    ::gmtime_r(&local, &fields);
    const std::int64_t year = fields.tm_year + 1900;
    if (year >= first_year && year <= last_year) years.insert(year);
  }
  return years;
}

}  // namespace varnel_test
