// SPDX-License-Identifier: MIT
// A zone file read once: the type (offset, daylight flag, name) of each
// instant and the walk from change to change, against the C library's
// localtime_r under the same file; and the names the footer's grammar keeps.

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/host_tz.h"
#include "timelib/host/posix_tz.h"
#include "timelib/host/zone_file.h"

namespace {

using bytes = std::vector<unsigned char>;
using varnel_test::utc_instant;

bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text(const timelib::posix_tz::zone_name& name) {
  return std::string(reinterpret_cast<const char*>(name.data), name.length);
}

::testing::AssertionResult type_agrees_with_c_library(const timelib::zone_file& zone, std::int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  if (localtime_r(&t, &fields) == nullptr) return ::testing::AssertionFailure() << "localtime_r refused " << instant;
  const timelib::zone_type type = timelib::zone_type_at(zone, instant);
  if (type.utc_offset_east != fields.tm_gmtoff || type.is_daylight != (fields.tm_isdst > 0) ||
      text(type.name) != fields.tm_zone) {
    return ::testing::AssertionFailure() << "at " << instant << ": " << type.utc_offset_east << " " << type.is_daylight
                                         << " " << text(type.name) << ", C library " << fields.tm_gmtoff << " "
                                         << fields.tm_isdst << " " << fields.tm_zone;
  }
  return ::testing::AssertionSuccess();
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

// Walks every change from 1900 to 2100, checking the types on either side,
// and samples every 29 hours in between, so a change the walk skipped would
// show as a sample of the wrong type.
TEST_P(ZoneFileAgainstCLibrary, WalksEveryChangeWithItsOffsetFlagAndName) {
  const std::string path = std::string("/usr/share/zoneinfo/") + GetParam();
  const bytes file = read_file(path);
  timelib::zone_file zone{};
  ASSERT_TRUE(timelib::parse_zone_file(file.data(), file.size(), zone)) << path;
  const varnel_test::scoped_host_tz tz((":" + path).c_str());

  const std::int64_t first = utc_instant(1900);
  const std::int64_t last = utc_instant(2100);
  std::int64_t at = first;
  int changes = 0;
  while (timelib::next_zone_change(zone, at, at) && at < last) {
    ++changes;
    ASSERT_TRUE(type_agrees_with_c_library(zone, at - 1));
    ASSERT_TRUE(type_agrees_with_c_library(zone, at));
  }
  for (std::int64_t t = first; t < last; t += 29 * 3600) ASSERT_TRUE(type_agrees_with_c_library(zone, t));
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
    const std::string footer = r.footer;
    const auto* begin = reinterpret_cast<const unsigned char*>(footer.data());
    timelib::posix_tz::posix_zone zone{};
    ASSERT_TRUE(timelib::posix_tz::parse_posix_zone(begin, begin + footer.size(), zone));
    EXPECT_EQ(text(zone.standard_name), r.standard);
    EXPECT_EQ(text(zone.daylight_name), r.daylight);
  }
}

// The next change agrees with the offsets the rules give, in years far
// before and after the present, and past 2^62 s there is no answer.
TEST(FooterRules, NextChangeIsWhereTheDaylightStateFlips) {
  const std::string footer = "AAA3BBB,M3.5.0/-1,M10.5.0/26";
  const auto* begin = reinterpret_cast<const unsigned char*>(footer.data());
  timelib::posix_tz::posix_zone zone{};
  ASSERT_TRUE(timelib::posix_tz::parse_posix_zone(begin, begin + footer.size(), zone));
  for (const std::int64_t year_start : {utc_instant(1), utc_instant(1970), utc_instant(2038), utc_instant(9999)}) {
    std::int64_t at = year_start;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(timelib::posix_tz::posix_zone_next_change(zone, at, at));
      EXPECT_NE(timelib::posix_tz::posix_zone_daylight_at(zone, at - 1),
                timelib::posix_tz::posix_zone_daylight_at(zone, at));
    }
  }
  std::int64_t untouched = 7;
  EXPECT_FALSE(
      timelib::posix_tz::posix_zone_next_change(zone, std::numeric_limits<std::int64_t>::max() - 1, untouched));
  EXPECT_FALSE(timelib::posix_tz::posix_zone_next_change(zone, std::numeric_limits<std::int64_t>::min(), untouched));
  EXPECT_EQ(untouched, 7);
}

}  // namespace
