// SPDX-License-Identifier: MIT
#include "tools/tzcheck/zone_comparison.h"

#include <algorithm>
#include <set>

#include "tools/tzcheck/time_text.h"

namespace tzcheck {

namespace {

// Compares two zones on one scale of UTC seconds. changes_between() lists the instants where a
// zone's state changes; the year check uses them as places to probe, and difference_periods() as
// places to cut its range. Both compare offsets alone, so a differing name or daylight flag
// doesn't count as a difference.
constexpr std::int64_t hour = 3600;

}  // namespace

std::vector<std::int64_t> changes_between(const zone_source& zone, std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> changes;
  std::int64_t at = from;
  zone_state before = zone.state_at(from);
  while (const std::optional<std::int64_t> next = zone.next_change(at)) {
    // A next change no later than `at` would keep the loop from advancing, so it ends the walk
    // too.
    if (*next >= to || *next <= at) break;
    at = *next;
    zone_state after = zone.state_at(at);
    // A transition that leaves the state equal isn't reported, but `at` has already moved past it.
    if (after == before) continue;
    changes.push_back(at);
    before = std::move(after);
  }
  return changes;
}

instant_range local_years(const zone_source& zone, std::int64_t first_year, std::int64_t last_year) {
  const auto local_start = [&](std::int64_t year) {
    const std::int64_t utc = year_start(year);
    // Local midnight comes earlier in UTC for zones east: at offset 3600 the year begins 3600
    // seconds before year_start().
    return utc - zone.offset_at(utc);
  };
  return {local_start(first_year), local_start(last_year + 1)};
}

std::vector<std::int64_t> years_that_differ(const zone_source& candidate, const zone_source& reference,
                                            std::int64_t first_year, std::int64_t last_year) {
  const instant_range range = local_years(reference, first_year, last_year);
  std::set<std::int64_t> years;
  const auto check = [&](std::int64_t instant) {
    if (instant < range.from || instant >= range.to) return;
    const std::int64_t reference_offset = reference.offset_at(instant);
    if (candidate.offset_at(instant) == reference_offset) return;
    // The bounds use offsets taken at other instants, so the local year may fall just outside the
    // span; the clamp keeps it in.
    years.insert(std::clamp(year_of(instant + reference_offset), first_year, last_year));
  };
  for (const zone_source* zone : {&candidate, &reference}) {
    for (const std::int64_t change : changes_between(*zone, range.from, range.to)) {
      for (std::int64_t near = change - 1; near <= change + 1; ++near) check(near);
    }
  }
  for (std::int64_t instant = range.from; instant < range.to; instant += hour) check(instant);
  return {years.begin(), years.end()};
}

std::vector<difference_period> difference_periods(const zone_source& a, const zone_source& b, std::int64_t from,
                                                  std::int64_t to) {
  std::vector<std::int64_t> points = changes_between(a, from, to);
  const std::vector<std::int64_t> b_changes = changes_between(b, from, to);
  points.insert(points.end(), b_changes.begin(), b_changes.end());
  // changes_between() gives only changes after `from`, so the first stretch needs its own start.
  points.push_back(from);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());

  std::vector<difference_period> periods;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::int64_t end = i + 1 < points.size() ? points[i + 1] : to;
    const std::int64_t difference = a.offset_at(points[i]) - b.offset_at(points[i]);
    // Two zones that both gain 3600 seconds at one instant keep their difference, so the stretch
    // grows instead of splitting.
    if (!periods.empty() && periods.back().to == points[i] && periods.back().difference == difference) {
      periods.back().to = end;
    } else if (difference != 0) {
      periods.push_back({points[i], end, difference});
    }
  }
  return periods;
}

}  // namespace tzcheck
