// SPDX-License-Identifier: MIT
// The C library's localtime_r as an independent reading of a zone, under the
// TZ a scoped_host_tz (tests/support/host_tz.h) has set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "timelib/zone.h"

namespace varnel_test {

// What localtime_r shows at an instant.
struct c_library_time {
  std::int64_t local;   // seconds since 1970 of the date and time shown, second 60 read as 59
  bool second_60;       // a leap second, which a zone under right/ shows as second 60
  std::int64_t offset;  // tm_gmtoff
  bool daylight;        // tm_isdst > 0
  std::string name;     // tm_zone
};
std::optional<c_library_time> c_library_at(std::int64_t instant);

// The zone's local time, daylight flag and name at `instant` against the C
// library's; and its offset, unless the zone counts leap seconds (its offset
// then has the leap seconds elapsed taken away, and tm_gmtoff hasn't).
::testing::AssertionResult agrees_with_c_library(const timelib::zone& zone, std::int64_t instant,
                                                 bool counts_leap_seconds = false);

}  // namespace varnel_test
