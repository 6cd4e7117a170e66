// SPDX-License-Identifier: MIT
// The C library as an independent oracle for the calendar conversion: its
// gmtime_r, and its localtime_r under a POSIX TZ that says the same as one of
// ours.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fresh_library.h"
#include "timelib/timelib.h"

namespace varnel_test {

struct zone_pair {
  const char* label;
  const char* ours;   // our TZ; null for unset, the built-in rules
  const char* posix;  // the same zone in the C library's TZ grammar
};
inline void PrintTo(const zone_pair& zone, std::ostream* out) {
  *out << zone.label;
}

// The built-in rules, the German example, a southern-hemisphere zone, a
// day-of-month rule, a half-hour shift in a half-hour zone, and a zone
// without daylight time.
const std::vector<zone_pair>& equivalent_zones();

// A fresh library whose rules come from the `ours` TZ of the parameter.
class zone_under_test : public fresh_library, public ::testing::WithParamInterface<zone_pair> {
 protected:
  void SetUp() override;
};

// One line for a broken-down time, so a mismatch reads at a glance.
std::string describe(const timelib::tm* value);

// gmtime() against gmtime_r, every field.
::testing::AssertionResult agrees_with_libc_gmtime(timelib::time_t t);

// localtime() under the active rules against localtime_r under the host's
// TZ: every field but tm_isdst, and for that only whether daylight time is
// in force. Where the local standard time leaves the range of time_t, ours
// must be null.
::testing::AssertionResult agrees_with_libc_localtime(timelib::time_t t);

// The instants at which the C library's local time changes its offset, from
// 1970 to 2037, found to the second.
std::vector<timelib::time_t> libc_changes_of_time();

}  // namespace varnel_test
