// SPDX-License-Identifier: MIT
// A zone file read once: the type (offset, daylight flag, name) of each
// instant and the walk from change to change, against the C library's
// localtime_r under the same file; and the names the footer's grammar keeps.

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/host_tz.h"
#include "tests/support/instants.h"
#include "timelib/zone.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using varnel_test::read_file;
using varnel_test::utc_instant;

using varnel_test::at;

::testing::AssertionResult type_agrees_with_c_library(const timelib::zone& zone, std::int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  if (localtime_r(&t, &fields) == nullptr) return ::testing::AssertionFailure() << "localtime_r refused " << instant;
  const timelib::local_time_info local = zone.to_local(at(instant));
  const bool daylight = timelib::is_daylight(local.state);
  if (local.offset.count() != fields.tm_gmtoff || daylight != (fields.tm_isdst > 0) ||
      local.name.view() != fields.tm_zone) {
    return ::testing::AssertionFailure() << "at " << instant << ": " << local.offset.count() << " " << daylight << " "
                                         << local.name.view() << ", C library " << fields.tm_gmtoff << " "
                                         << fields.tm_isdst << " " << fields.tm_zone;
  }
  return ::testing::AssertionSuccess();
}

// What changes from `instant` - 1 to `instant` as the C library shows it.
timelib::transition_kind c_library_kind(std::int64_t instant) {
  struct tm before {};
  struct tm after {};
  const time_t t = static_cast<time_t>(instant);
  const time_t just_before = static_cast<time_t>(instant - 1);
  localtime_r(&just_before, &before);
  localtime_r(&t, &after);
  if ((before.tm_isdst > 0) != (after.tm_isdst > 0)) {
    return after.tm_isdst > 0 ? timelib::transition_kind::daylight_starts : timelib::transition_kind::daylight_ends;
  }
  return before.tm_gmtoff == after.tm_gmtoff ? timelib::transition_kind::name_only
                                             : timelib::transition_kind::offset_only;
}

// Test names allow letters, digits and underscores only.
std::string zone_test_name(const ::testing::TestParamInfo<const char*>& zone) {
  std::string name = zone.param;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

class ZoneFileAgainstCLibrary : public ::testing::TestWithParam<const char*> {};

// Walks every change from 1900 to 2100, checking the types on either side
// and the kind of change, and samples every 29 hours in between, so a
// change the walk skipped would show as a sample of the wrong type.
TEST_P(ZoneFileAgainstCLibrary, WalksEveryChangeWithItsOffsetFlagAndName) {
  const std::string path = std::string("/usr/share/zoneinfo/") + GetParam();
  const timelib::parsed_zone parsed = timelib::parse_tzif(read_file(path));
  ASSERT_TRUE(parsed.problems.empty()) << path << ": " << parsed.problems.front().message;
  ASSERT_EQ(parsed.value.kind(), timelib::zone_kind::tzif);
  const timelib::zone& zone = parsed.value;
  const varnel_test::scoped_host_tz tz((":" + path).c_str());

  const std::int64_t first = utc_instant(1900);
  const std::int64_t last = utc_instant(2100);
  std::int64_t t = first;
  int changes = 0;
  for (auto next = zone.next_transition(at(t)); next && next->at < at(last); next = zone.next_transition(next->at)) {
    ++changes;
    t = next->at.time_since_epoch().count();
    ASSERT_TRUE(type_agrees_with_c_library(zone, t - 1));
    ASSERT_TRUE(type_agrees_with_c_library(zone, t));
    ASSERT_EQ(next->kind(), c_library_kind(t)) << "at " << t;
  }
  for (std::int64_t u = first; u < last; u += 29 * 3600) ASSERT_TRUE(type_agrees_with_c_library(zone, u));
  RecordProperty("changes", changes);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneFileAgainstCLibrary,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Europe/Dublin",
                                           "America/Nuuk", "Asia/Tehran", "Pacific/Chatham", "Africa/Casablanca",
                                           "Asia/Kolkata", "UTC"),
                         zone_test_name);

TEST(FooterGrammar, KeepsEachNameAsWrittenWithoutItsQuotes) {
  struct row {
    const char* footer;
    const char* standard;
    const char* daylight;
  };
  const row rows[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", "CET", "CEST"},
      {"<+0330>-3:30<+0430>,J79/24,J263/24", "+0330", "+0430"},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", "IST", "GMT"},
      {"<-03>3", "-03", ""},
      {"EST5EDT", "EST", "EDT"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.footer);
    const timelib::parsed_zone parsed = timelib::parse_posix_zone(r.footer);
    ASSERT_TRUE(parsed.problems.empty());
    EXPECT_EQ(parsed.value.standard_name(), r.standard);
    EXPECT_EQ(parsed.value.daylight_name(), r.daylight);
  }
}

// The next change is where the daylight state flips, in years far before
// and after the present, and so far out that years no longer fit 64 bits
// there is no answer.
TEST(FooterRules, NextChangeIsWhereTheDaylightStateFlips) {
  const timelib::parsed_zone parsed = timelib::parse_posix_zone("AAA3BBB,M3.5.0/-1,M10.5.0/26");
  ASSERT_TRUE(parsed.problems.empty());
  const timelib::zone& zone = parsed.value;
  for (const std::int64_t year_start : {utc_instant(1), utc_instant(1970), utc_instant(2038), utc_instant(9999)}) {
    sys_seconds t = at(year_start);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(t.time_since_epoch().count());
      const std::optional<timelib::transition> next = zone.next_transition(t);
      ASSERT_TRUE(next);
      EXPECT_GT(next->at, t);
      EXPECT_NE(timelib::is_daylight(zone.to_local(next->at - seconds{1}).state),
                timelib::is_daylight(zone.to_local(next->at).state));
      t = next->at;
    }
  }
  EXPECT_FALSE(zone.next_transition(at(std::numeric_limits<std::int64_t>::max() - 1)));
  EXPECT_FALSE(zone.next_transition(at(std::numeric_limits<std::int64_t>::min())));
}

}  // namespace
