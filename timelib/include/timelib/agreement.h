// SPDX-License-Identifier: MIT
// timelib/agreement.h: two zones held against each other, transition by
// transition: the years in which they agree, and the stretches in which
// they don't. Fitting rules to a zone (timelib/rule_fit.h) judges its
// candidates here, and so does every tool that compares two zones.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "timelib/zone.h"

namespace timelib {

// A run of consecutive years.
struct year_range {
  std::int64_t first;
  std::int64_t last;
  bool operator==(const year_range&) const = default;
};

// What must agree.
enum class agreement : std::uint8_t {
  local_time,            // the offset and the daylight flag
  local_time_and_names,  // and the name
};

// The years from `first_year` to `last_year` of `reference`'s local time in
// which `candidate` agrees with it at every instant, as runs of years.
// Decided by walking the transitions of both, not by sampling: years 1 to
// 9999 take milliseconds.
std::vector<year_range> years_in_agreement(const zone& reference, const zone& candidate, std::int64_t first_year,
                                           std::int64_t last_year, agreement what = agreement::local_time);

// The instants [from, to) in which `reference`'s local time runs from the
// start of `first_year` to the end of `last_year`, each end taken as its
// earliest instant. Years are kept within 2^40 of year 0, past which there
// are no instants to walk; none when the years are out of order.
struct instant_span {
  std::chrono::sys_seconds from;
  std::chrono::sys_seconds to;
};
std::optional<instant_span> local_years_span(const zone& reference, std::int64_t first_year, std::int64_t last_year);

// A stretch [from, to) in which two zones disagree, and what each shows
// there. Neither zone changes inside it.
struct zone_difference {
  std::chrono::sys_seconds from;
  std::chrono::sys_seconds to;
  local_time_info reference;  // at `from`
  local_time_info candidate;
};

// Walks `reference` and `candidate` together over `span`, transition by
// transition, and calls `visit` for each stretch in which they disagree, in
// time order; a stretch ends at the next transition of either, so two
// stretches may touch. The walk stops early when `visit` returns false.
// Every caller that holds two zones against each other walks them here.
void walk_differences(const zone& reference, const zone& candidate, instant_span span, agreement what,
                      const std::function<bool(const zone_difference&)>& visit);

// A year of the reference's local time in which two zones part, and for how
// many seconds of it.
struct year_wrong {
  std::int64_t year;
  std::int64_t seconds;  // [1, 31,622,400]: a leap year's seconds
  bool operator==(const year_wrong&) const = default;
};

// How long `candidate` parts from `reference` in the years from
// `first_year` to `last_year` of the reference's local time: what a fit's
// judge and a comparison of two zones ask of the walk above.
struct disagreement {
  std::optional<zone_difference> first;  // where they first part; none when they never do
  std::vector<year_wrong> years;         // the years they part in, in order, each once
  std::int64_t seconds = 0;              // over all of them
  bool complete = true;                  // false: the walk stopped once more than the limit was counted
};
disagreement measure_disagreement(const zone& reference, const zone& candidate, std::int64_t first_year,
                                  std::int64_t last_year, agreement what = agreement::local_time,
                                  std::int64_t limit = INT64_MAX);

}  // namespace timelib
