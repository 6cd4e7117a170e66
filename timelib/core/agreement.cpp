// SPDX-License-Identifier: MIT
// Two zones walked together, transition by transition. Between two
// consecutive transitions of either, both hold still, so one comparison
// decides the whole stretch; years_in_agreement() is that walk, summed by
// year.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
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

bool agree(const local_time_info& a, const local_time_info& b, agreement what) {
  if (a.offset != b.offset || is_daylight(a.state) != is_daylight(b.state)) return false;
  return what == agreement::local_time || a.name == b.name;
}

}  // namespace

std::optional<instant_span> local_years_span(const zone& reference, std::int64_t first_year, std::int64_t last_year) {
  first_year = std::max(first_year, -civil::year_limit);
  last_year = std::min(last_year, civil::year_limit);
  if (first_year > last_year) return std::nullopt;
  return instant_span{
      reference.to_sys(local_seconds{seconds{civil::seconds_from_civil(first_year, 1, 1, 0)}}, choose::earliest),
      reference.to_sys(local_seconds{seconds{civil::seconds_from_civil(last_year + 1, 1, 1, 0)}}, choose::earliest)};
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

disagreement measure_disagreement(const zone& reference, const zone& candidate, std::int64_t first_year,
                                  std::int64_t last_year, agreement what, std::int64_t limit) {
  disagreement apart;
  const std::optional<instant_span> span = local_years_span(reference, first_year, last_year);
  if (!span) return apart;
  first_year = std::max(first_year, -civil::year_limit);
  last_year = std::min(last_year, civil::year_limit);
  walk_differences(reference, candidate, *span, what, [&](const zone_difference& difference) {
    if (!apart.first) apart.first = difference;
    // Counted in the reference's local time: within 2^40 years and a day.
    const std::int64_t offset = difference.reference.offset.count();
    const std::int64_t from = count(difference.from) + offset;
    const std::int64_t to = count(difference.to) + offset;
    const std::int64_t last = std::min(civil::split_seconds(to - 1).date.year, last_year);
    for (std::int64_t year = std::max(civil::split_seconds(from).date.year, first_year); year <= last; ++year) {
      const std::int64_t in_year = std::min(to, civil::seconds_from_civil(year + 1, 1, 1, 0)) -
                                   std::max(from, civil::seconds_from_civil(year, 1, 1, 0));
      // Local time runs back by a day at most, so a year found late stands
      // at or next to the end.
      auto place = apart.years.end();
      while (place != apart.years.begin() && std::prev(place)->year > year) --place;
      if (place != apart.years.begin() && std::prev(place)->year == year) {
        std::prev(place)->seconds += in_year;
      } else {
        apart.years.insert(place, {year, in_year});
      }
      apart.seconds += in_year;
    }
    apart.complete = apart.seconds <= limit;
    return apart.complete;
  });
  return apart;
}

std::vector<year_range> years_in_agreement(const zone& reference, const zone& candidate, std::int64_t first_year,
                                           std::int64_t last_year, agreement what) {
  if (first_year > last_year) return {};
  const disagreement apart = measure_disagreement(reference, candidate, first_year, last_year, what);
  return detail::years_without(apart.years, std::max(first_year, -civil::year_limit),
                               std::min(last_year, civil::year_limit));
}

}  // namespace timelib
