// SPDX-License-Identifier: MIT
// The C library as the oracle for which years a zone of rules gives a
// zone's local time: localtime_r under the TZ in force, against the zone
// value, at every change of either.
#pragma once

#include <cstdint>
#include <set>

#include "timelib/zone.h"

namespace varnel_test {

// The years, first_year to last_year of the C library's local time, in
// which `zone` shows another offset or daylight flag than localtime_r under
// the TZ in force at some instant: compared at every change of either (the
// C library's found hour by hour and then to the second), a second either
// side of each, and every hour.
std::set<std::int64_t> years_c_library_differs(const timelib::zone& zone, std::int64_t first_year,
                                               std::int64_t last_year);

}  // namespace varnel_test
