// SPDX-License-Identifier: MIT
// Two zones walked together, transition by transition. Between two
// consecutive transitions of either, both hold still, so one comparison
// decides the whole stretch; years_in_agreement() is that walk, summed by
// year.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/core/year_runs.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

std::int64_t count(sys_seconds instant) {
  return instant.time_since_epoch().count();
}

std::int64_t year_start(std::int64_t year) {
  return civil::days_from_civil(year, 1, 1) * civil::seconds_per_day;
}

std::int64_t year_of(std::int64_t local) {
  return civil::split_days(civil::floor_div(local, civil::seconds_per_day)).year;
}

bool agree(const local_time_info& a, const local_time_info& b, agreement what) {
  if (a.offset != b.offset || is_daylight(a.state) != is_daylight(b.state)) return false;
  return what == agreement::local_time || a.name == b.name;
}

}  // namespace

std::optional<instant_span> local_years_span(const zone& reference, std::int64_t first_year, std::int64_t last_year) {
  first_year = std::max(first_year, -civil::year_limit);
  last_year = std::min(last_year, civil::year_limit);
  if (first_year > last_year) return std::nullopt;
  return instant_span{reference.to_sys(local_seconds{seconds{year_start(first_year)}}, choose::earliest),
                      reference.to_sys(local_seconds{seconds{year_start(last_year + 1)}}, choose::earliest)};
}

void walk_differences(const zone& reference, const zone& candidate, instant_span span, agreement what,
                      const std::function<bool(const zone_difference&)>& visit) {
  // Each zone's stretch is looked up again only when the walk leaves it.
  sys_seconds at = span.from;
  local_period shown = reference.period_of(at);
  local_period other = candidate.period_of(at);
  while (at < span.to) {
    // A stretch's end is the greatest instant when nothing changes after it.
    const sys_seconds end = std::min({shown.end, other.end, span.to});
    // Within both stretches the offsets, flags and names hold still, so the
    // readings taken where each began decide; the visit gets those at `at`.
    if (!agree(shown.local, other.local, what) && !visit({at, end, reference.to_local(at), candidate.to_local(at)})) {
      return;
    }
    at = end;
    if (shown.end == at) shown = reference.next_period(shown);
    if (other.end == at) other = candidate.next_period(other);
  }
}

std::vector<year_range> years_in_agreement(const zone& reference, const zone& candidate, std::int64_t first_year,
                                           std::int64_t last_year, agreement what) {
  const std::optional<instant_span> span = local_years_span(reference, first_year, last_year);
  if (!span) return {};
  first_year = std::max(first_year, -civil::year_limit);
  last_year = std::min(last_year, civil::year_limit);

  // The runs of years with a disagreement, as they are found in order.
  std::vector<year_range> differing;
  walk_differences(reference, candidate, *span, what, [&](const zone_difference& difference) {
    const std::int64_t offset = difference.reference.offset.count();
    const std::int64_t first = std::max(year_of(count(difference.from) + offset), first_year);
    const std::int64_t last = std::min(year_of(count(difference.to) - 1 + offset), last_year);
    if (first > last) return true;
    // Local time runs backwards only by a day or so, so a run found late
    // overlaps or touches the run before it, if any.
    if (!differing.empty() && first <= differing.back().last + 1) {
      differing.back().first = std::min(differing.back().first, first);
      differing.back().last = std::max(differing.back().last, last);
    } else {
      differing.push_back({first, last});
    }
    return true;
  });

  return detail::years_between(differing, first_year, last_year);
}

}  // namespace timelib
