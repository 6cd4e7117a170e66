// SPDX-License-Identifier: MIT
// Runs of years: the years a walk over two zones leaves between the runs it
// found.
#pragma once

#include <cstdint>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/zone.h"

namespace timelib::detail {

// The years from first_year to last_year that none of `runs` holds, as
// runs. `runs` stand in order and apart, as a walk from the first year
// finds them; a run may reach past either end.
inline std::vector<year_range> years_between(const std::vector<year_range>& runs, std::int64_t first_year,
                                             std::int64_t last_year) {
  std::vector<year_range> between;
  std::int64_t year = first_year;
  for (const year_range& run : runs) {
    if (run.first > year) between.push_back({year, run.first - 1});
    year = run.last + 1;
  }
  if (year <= last_year) between.push_back({year, last_year});
  return between;
}

// The years from first_year to last_year that `wrong`, in order, leaves out.
inline std::vector<year_range> years_without(const std::vector<year_wrong>& wrong, std::int64_t first_year,
                                             std::int64_t last_year) {
  std::vector<year_range> runs;
  for (const year_wrong& entry : wrong) {
    if (!runs.empty() && runs.back().last + 1 == entry.year) {
      runs.back().last = entry.year;
    } else {
      runs.push_back({entry.year, entry.year});
    }
  }
  return years_between(runs, first_year, last_year);
}

}  // namespace timelib::detail
