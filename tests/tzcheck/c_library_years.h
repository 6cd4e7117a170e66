// SPDX-License-Identifier: MIT
// The C library as the oracle for tzcheck's verdicts: in which years a zone
// gives another local time than localtime_r under the TZ in force.
#pragma once

#include <cstdint>
#include <set>

#include "tools/tzcheck/zone_source.h"

namespace varnel_test {

// The years, first_year to last_year of the C library's local time, in
// which `zone` gives a different offset from localtime_r under the TZ in
// force: checked every hour, and at every change of either, found to the
// second, and a second either side.
std::set<std::int64_t> years_c_library_differs(const tzcheck::zone_source& zone, std::int64_t first_year,
                                               std::int64_t last_year);

}  // namespace varnel_test
