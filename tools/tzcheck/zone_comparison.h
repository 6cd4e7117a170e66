// SPDX-License-Identifier: MIT
// Two zones held against each other: where their local times part, and in
// which years.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tzcheck/zone_source.h"

namespace tzcheck {

// The instants in [from, to) at which `zone` changes its state, in order.
std::vector<std::int64_t> changes_between(const zone_source& zone, std::int64_t from, std::int64_t to);

// The instants that begin and end the years first_year to last_year of the
// zone's local time.
struct instant_range {
  std::int64_t from;
  std::int64_t to;
};
instant_range local_years(const zone_source& zone, std::int64_t first_year, std::int64_t last_year);

// The years of `reference`'s local time, from first_year to last_year, in
// which `candidate` shows a different local time at some instant. Verified,
// not assumed: checked at every change of either zone and a second either
// side of it, and at every hour.
std::vector<std::int64_t> years_that_differ(const zone_source& candidate, const zone_source& reference,
                                            std::int64_t first_year, std::int64_t last_year);

// A stretch [from, to) in which `a`'s local time is `difference` seconds
// ahead of `b`'s (behind when negative); never 0.
struct difference_period {
  std::int64_t from;
  std::int64_t to;
  std::int64_t difference;
};

// Every stretch of [from, to) in which the two zones' local times differ,
// each as long as the difference stays the same.
std::vector<difference_period> difference_periods(const zone_source& a, const zone_source& b, std::int64_t from,
                                                  std::int64_t to);

}  // namespace tzcheck
