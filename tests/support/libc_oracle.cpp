// SPDX-License-Identifier: MIT
#include "tests/support/libc_oracle.h"

#include <climits>
#include <cstdio>
#include <ctime>

#include "timelib/classic/internal.h"

namespace varnel_test {

// Each pair gives one rule in timelib's form and in the C library's. Week -1, the last of the
// month, is week 5 in POSIX. J84 is 25 March (31 + 28 + 25) and J301 is 28 October (273 + 28).
// NDT3 is spelt out because POSIX otherwise assumes a shift of one hour, while this one is 1800
// seconds: 3:30 less 0:30.
const std::vector<zone_pair>& equivalent_zones() {
  static const std::vector<zone_pair> zones = {
      {"builtin", nullptr, "EST5EDT,M4.1.0/1,M10.5.0/2"},
      {"german", "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600", "CET-1CDT,M3.5.0/2,M10.5.0/3"},
      {"southern", "AES-10ADT,10,1,0,7200,3,-1,0,10800,3600", "AES-10ADT,M10.1.0/2,M3.5.0/3"},
      // Day-of-month dates: the C library's Jn counts days without 29 February.
      {"day_of_month", "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600", "XYZ-2XDT,J84/2,J301/3"},
      {"half_hour_shift", "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800", "NST3:30NDT3,M3.2.0/2,M11.1.0/2"},
      {"no_daylight_time", "JST-9", "JST-9"},
  };
  return zones;
}

// The base SetUp empties the environment table, so it must come before set_tz, and tzset last, to
// read the new value.
void zone_under_test::SetUp() {
  fresh_library::SetUp();
  set_tz(GetParam().ours);
  timelib::tzset();
}

// Takes null so that a failure message can show a missing result.
std::string describe(const timelib::tm* value) {
  if (value == nullptr) return "null";
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d", value->tm_year + 1900,
                value->tm_mon + 1, value->tm_mday, value->tm_hour, value->tm_min, value->tm_sec, value->tm_wday,
                value->tm_yday, value->tm_isdst);
  return text;
}

namespace {

// Filled by position, so the order must match the members of timelib::tm.
timelib::tm from_libc(const std::tm& host) {
  return {host.tm_sec,  host.tm_min,  host.tm_hour, host.tm_mday, host.tm_mon,
          host.tm_year, host.tm_wday, host.tm_yday, host.tm_isdst};
}

// Leaves out tm_isdst, which the two callers judge differently.
bool same_date_and_time(const timelib::tm& a, const timelib::tm& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
         a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday;
}

}  // namespace

::testing::AssertionResult agrees_with_libc_gmtime(timelib::time_t t) {
  const timelib::tm* ours = timelib::gmtime(&t);
  const std::time_t host_t = t;
  std::tm host{};
  if (::gmtime_r(&host_t, &host) == nullptr) return ::testing::AssertionFailure() << "gmtime_r failed at " << t;
  const timelib::tm expected = from_libc(host);
  if (ours != nullptr && same_date_and_time(*ours, expected) && ours->tm_isdst == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "t=" << t << " ours " << describe(ours) << ", C library "
                                       << describe(&expected);
}

::testing::AssertionResult agrees_with_libc_localtime(timelib::time_t t) {
  const timelib::tm* ours = timelib::localtime(&t);
  // Widened to 64 bits first, so the subtraction can't overflow near the ends of the range. With
  // an offset of -3600 the last instant in range is 2147483647 - 3600 = 2147480047.
  const std::int64_t standard_seconds = std::int64_t{t} - timelib::local_utc_offset(*timelib::active_tz_rules);
  const bool out_of_range = t == -1 || standard_seconds < 0 || standard_seconds > INT32_MAX;
  if (out_of_range) {
    // The C library isn't asked here, since it can give a local time for such instants; null is
    // the only right answer.
    if (ours == nullptr) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "t=" << t << " should have no local time, ours " << describe(ours);
  }

  const std::time_t host_t = t;
  std::tm host{};
  if (::localtime_r(&host_t, &host) == nullptr) return ::testing::AssertionFailure() << "localtime_r failed";
  const timelib::tm expected = from_libc(host);
  const bool no_zone = timelib::active_tz_rules->dst_name[0] == '\0';
  // A zone without a daylight name must report dst_no_zone, where the C library reports 0.
  // Otherwise only the sign of tm_isdst counts.
  const bool isdst_agrees = no_zone ? ours != nullptr && ours->tm_isdst == timelib::dst_no_zone
                                    : ours != nullptr && (ours->tm_isdst > 0) == (host.tm_isdst > 0);
  if (ours != nullptr && same_date_and_time(*ours, expected) && isdst_agrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "t=" << t << " ours " << describe(ours) << ", C library "
                                       << describe(&expected);
}

// Uses the TZ set for the C library at the time of the call, and returns the changes in ascending
// order.
std::vector<timelib::time_t> libc_changes_of_time() {
  const auto offset_at = [](std::int64_t t) {
    const std::time_t host_t = t;
    std::tm host{};
    ::localtime_r(&host_t, &host);
    return host.tm_gmtoff;
  };
  std::vector<timelib::time_t> changes;
  const std::int64_t last = 2145916800;  // 2038-01-01 00:00:00 UTC
  for (std::int64_t hour = 0; hour + 3600 <= last; hour += 3600) {
    // Only the two ends of the hour are compared, so this relies on there being no more than one
    // change within it.
    if (offset_at(hour) == offset_at(hour + 3600)) continue;
    // The offset changes within this hour: find the first second of the new one.
    std::int64_t low = hour;
    std::int64_t high = hour + 3600;
    // low keeps the old offset and high the new one until they are neighbours. For a change at
    // hour + 1800, the first middle becomes high, then low climbs to hour + 1799.
    while (high - low > 1) {
      const std::int64_t middle = low + (high - low) / 2;
      (offset_at(middle) == offset_at(low) ? low : high) = middle;
    }
    changes.push_back(static_cast<timelib::time_t>(high));
  }
  return changes;
}

}  // namespace varnel_test
