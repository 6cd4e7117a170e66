// SPDX-License-Identifier: MIT
// The long sweeps, run under their own label: gmtime() at every second a
// time_t can hold, and localtime() at every minute from 1970 to 2038 for
// each zone the C library can also express.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "tests/support/fresh_library.h"
#include "tests/support/host_tz.h"
#include "tests/support/libc_oracle.h"
#include "timelib/timelib.h"

namespace {

// Counts through the calendar one second at a time, the plainest possible
// independent calendar: carry seconds into minutes, hours, days, months and
// years with the Gregorian leap-year rule.
struct odometer {
  timelib::tm now{0, 0, 0, 1, 0, 70, 4, 0, 0};  // 1970-01-01 00:00:00, a Thursday

  static int days_in_month(int month, int year) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int full_year = year + 1900;
    const bool leap = (full_year % 4 == 0 && full_year % 100 != 0) || full_year % 400 == 0;
    return lengths[month] + (month == 1 && leap ? 1 : 0);
  }

  void advance_one_second() {
    if (++now.tm_sec < 60) return;
    now.tm_sec = 0;
    if (++now.tm_min < 60) return;
    now.tm_min = 0;
    if (++now.tm_hour < 24) return;
    now.tm_hour = 0;
    now.tm_wday = (now.tm_wday + 1) % 7;
    ++now.tm_yday;
    if (++now.tm_mday <= days_in_month(now.tm_mon, now.tm_year)) return;
    now.tm_mday = 1;
    if (++now.tm_mon < 12) return;
    now.tm_mon = 0;
    now.tm_yday = 0;
    ++now.tm_year;
  }
};

bool same(const timelib::tm& a, const timelib::tm& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
         a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday &&
         a.tm_isdst == b.tm_isdst;
}

class GmtimeSweep : public varnel_test::fresh_library {};

TEST_F(GmtimeSweep, EverySecondFrom1970To2038AgreesWithACountingCalendar) {
  odometer expected;
  for (std::int64_t t = 0; t <= INT32_MAX; ++t) {
    const auto value = static_cast<timelib::time_t>(t);
    const timelib::tm* ours = timelib::gmtime(&value);
    if (ours == nullptr || !same(*ours, expected.now)) {
      FAIL() << "t=" << t << " ours " << varnel_test::describe(ours) << ", counted "
             << varnel_test::describe(&expected.now);
    }
    // The counting calendar itself is checked against the C library daily.
    if (t % 86400 == 0) {
      ASSERT_TRUE(varnel_test::agrees_with_libc_gmtime(value));
    }
    expected.advance_one_second();
  }
}

using LocaltimeSweep = varnel_test::zone_under_test;

TEST_P(LocaltimeSweep, EveryMinuteFrom1970To2038AgreesWithTheCLibrary) {
  const varnel_test::scoped_host_tz host_tz(GetParam().posix);
  for (std::int64_t t = -86400; t <= INT32_MAX; t += 60) {
    ASSERT_TRUE(varnel_test::agrees_with_libc_localtime(static_cast<timelib::time_t>(t)));
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, LocaltimeSweep, ::testing::ValuesIn(varnel_test::equivalent_zones()),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
