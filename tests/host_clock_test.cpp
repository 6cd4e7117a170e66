// SPDX-License-Identifier: MIT
// The host clock reader: zone offsets and wall-clock readings against the C
// library's localtime_r over whole ranges of time, the footer's TZ grammar
// form by form, civil arithmetic against gmtime_r, and files that are cut
// short, inflated or scrambled.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/host_tz.h"
#include "timelib/host/host_clock.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using bytes = std::vector<unsigned char>;

const std::string zoneinfo = "/usr/share/zoneinfo/";

bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const bytes& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
}

using scoped_tz = varnel_test::scoped_host_tz;
using varnel_test::utc_instant;

std::string text(const timelib::clock_reading& r) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hours, r.minutes,
                r.seconds);
  return buffer;
}

timelib::clock_reading reading_of(const struct tm& fields) {
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec};
}

// The C library's local time under the current TZ.
struct c_local_time {
  long offset_east;
  timelib::clock_reading reading;  // an inserted leap second shows as second 60
};

c_local_time c_library_local(std::int64_t instant) {
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  if (localtime_r(&t, &fields) == nullptr) ADD_FAILURE() << "localtime_r refused " << instant;
  return {fields.tm_gmtoff, reading_of(fields)};
}

::testing::AssertionResult agrees_with_c_library(const bytes& file, std::int64_t instant,
                                                 const c_local_time& expected) {
  std::int32_t offset = 0;
  if (!timelib::zone_offset_at(file.data(), file.size(), instant, offset)) {
    return ::testing::AssertionFailure() << "file refused at " << instant;
  }
  const timelib::clock_reading got = timelib::civil_reading(instant, offset);
  if (offset != expected.offset_east || text(got) != text(expected.reading)) {
    return ::testing::AssertionFailure() << "at " << instant << ": offset " << offset << " reading " << text(got)
                                         << ", C library: offset " << expected.offset_east << " reading "
                                         << text(expected.reading);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult agrees_with_c_library(const bytes& file, std::int64_t instant) {
  return agrees_with_c_library(file, instant, c_library_local(instant));
}

// The first instant in (before, after] whose C-library offset is the one in
// force at `after`; the offset differs at `before`.
std::int64_t find_change(std::int64_t before, std::int64_t after) {
  const long target = c_library_local(after).offset_east;
  while (after - before > 1) {
    const std::int64_t middle = before + (after - before) / 2;
    if (c_library_local(middle).offset_east == target) {
      after = middle;
    } else {
      before = middle;
    }
  }
  return after;
}

// Samples [first, last) every `step` seconds and, wherever the C library's
// offset differs from the sample before, the seconds around the change too.
::testing::AssertionResult sweep_agrees_with_c_library(const bytes& file, std::int64_t first, std::int64_t last,
                                                       std::int64_t step) {
  long previous_offset = c_library_local(first).offset_east;
  for (std::int64_t t = first; t < last; t += step) {
    const c_local_time expected = c_library_local(t);
    if (auto result = agrees_with_c_library(file, t, expected); !result) return result;
    if (expected.offset_east == previous_offset) continue;
    const std::int64_t change = find_change(t - step, t);
    for (std::int64_t near = change - 2; near <= change + 1; ++near) {
      auto result = agrees_with_c_library(file, near);
      if (!result) return result << ", near a change";
    }
    previous_offset = expected.offset_east;
  }
  return ::testing::AssertionSuccess();
}

// ---- differential sweep over real zones ---------------------------------------

// Test names allow letters, digits and underscores only.
std::string zone_test_name(const ::testing::TestParamInfo<const char*>& zone) {
  std::string name = zone.param;
  for (char& c : name) {
    if (c == '/' || c == '+' || c == '-') c = '_';
  }
  return name;
}

class ZoneAgainstCLibrary : public ::testing::TestWithParam<const char*> {};

// Every 29 hours (so every hour of the day comes round) from 1880 to 2120,
// each change the C library shows checked to the second, and a scattering of
// instants over ten thousand years either side.
TEST_P(ZoneAgainstCLibrary, GivesTheSameOffsetAndReadingEverywhere) {
  const std::string path = zoneinfo + GetParam();
  const bytes file = read_file(path);
  ASSERT_FALSE(file.empty()) << path;
  const scoped_tz tz((":" + path).c_str());

  ASSERT_TRUE(sweep_agrees_with_c_library(file, utc_instant(1880, 1, 1), utc_instant(2120, 1, 1), 29 * 3600));
  std::mt19937_64 random(20240611);
  const std::int64_t ten_thousand_years = std::int64_t{10000} * 31556952;
  std::uniform_int_distribution<std::int64_t> far(-ten_thousand_years, ten_thousand_years);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(agrees_with_c_library(file, far(random)));
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneAgainstCLibrary,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Australia/Sydney",
                                           "Australia/Lord_Howe", "Asia/Kolkata", "Asia/Tehran", "America/St_Johns",
                                           "Pacific/Chatham", "Europe/Dublin", "Africa/Casablanca", "America/Sao_Paulo",
                                           "Pacific/Apia", "UTC", "America/Nuuk", "America/Santiago", "Asia/Jerusalem",
                                           "Asia/Gaza", "Antarctica/Troll", "Pacific/Kiritimati", "Asia/Kathmandu",
                                           "Europe/London", "Europe/Moscow", "America/Havana", "Africa/Cairo",
                                           "Etc/GMT+12", "America/Juneau"),
                         zone_test_name);

// ---- leap-second zones ----------------------------------------------------------

// Instants here count leap seconds. The C library shows an inserted leap
// second as second 60, this reader as second 59 once more.
::testing::AssertionResult reading_agrees_with_c_library(const bytes& file, std::int64_t instant) {
  std::int32_t offset = 0;
  if (!timelib::zone_offset_at(file.data(), file.size(), instant, offset)) {
    return ::testing::AssertionFailure() << "file refused at " << instant;
  }
  timelib::clock_reading expected = c_library_local(instant).reading;
  if (expected.seconds == 60) expected.seconds = 59;
  const timelib::clock_reading got = timelib::civil_reading(instant, offset);
  if (text(got) != text(expected)) {
    return ::testing::AssertionFailure() << "at " << instant << ": " << text(got) << ", C library: " << text(expected);
  }
  return ::testing::AssertionSuccess();
}

// How far the C library's reading is from `instant` read as UT.
std::int64_t reading_shift(std::int64_t instant) {
  const timelib::clock_reading r = c_library_local(instant).reading;
  return utc_instant(r.year, r.month, r.day, r.hours, r.minutes, r.seconds) - instant;
}

class LeapSecondZone : public ::testing::TestWithParam<const char*> {};

TEST_P(LeapSecondZone, ReadsLikeTheCLibraryAroundEveryLeapSecondAndChange) {
  const std::string path = zoneinfo + GetParam();
  const bytes file = read_file(path);
  if (file.empty()) GTEST_SKIP() << path << " is not installed";
  const scoped_tz tz((":" + path).c_str());

  const std::int64_t step = 13 * 3600;
  const std::int64_t first = utc_instant(1960, 1, 1);
  const std::int64_t last = utc_instant(2060, 1, 1);
  std::int64_t previous_shift = reading_shift(first);
  for (std::int64_t t = first; t < last; t += step) {
    ASSERT_TRUE(reading_agrees_with_c_library(file, t));
    if (reading_shift(t) == previous_shift) continue;
    std::int64_t before = t - step;
    std::int64_t after = t;
    while (after - before > 1) {
      const std::int64_t middle = before + (after - before) / 2;
      (reading_shift(middle) == previous_shift ? before : after) = middle;
    }
    for (std::int64_t near = after - 3; near <= after + 2; ++near) {
      ASSERT_TRUE(reading_agrees_with_c_library(file, near)) << "near a change";
    }
    previous_shift = reading_shift(t);
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, LeapSecondZone,
                         ::testing::Values("right/UTC", "right/Europe/Berlin", "right/Australia/Lord_Howe"),
                         zone_test_name);

// ---- hand-made TZif files ---------------------------------------------------------

void append_32(bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<unsigned char>(value >> shift));
  }
}

void append_64(bytes& out, std::uint64_t value) {
  append_32(out, static_cast<std::uint32_t>(value >> 32));
  append_32(out, static_cast<std::uint32_t>(value));
}

struct leap_record {
  std::int64_t occurrence;
  std::int32_t correction;
};

// The contents of one data block.
struct zone_block {
  std::vector<std::int64_t> transitions;
  std::vector<unsigned char> transition_types;
  std::vector<std::int32_t> type_offsets;
  std::vector<leap_record> leaps;
};

void append_header(bytes& out, char version, const zone_block& block) {
  out.insert(out.end(), {'T', 'Z', 'i', 'f', static_cast<unsigned char>(version)});
  out.insert(out.end(), 15, 0);
  const auto types = static_cast<std::uint32_t>(block.type_offsets.size());
  append_32(out, types);  // UT/local indicators
  append_32(out, types);  // standard/wall indicators
  append_32(out, static_cast<std::uint32_t>(block.leaps.size()));
  append_32(out, static_cast<std::uint32_t>(block.transitions.size()));
  append_32(out, types);
  append_32(out, 4);  // "ZZZ\0"
}

void append_block(bytes& out, const zone_block& block, int time_size) {
  const auto append_time = [&](std::int64_t time) {
    if (time_size == 8) {
      append_64(out, static_cast<std::uint64_t>(time));
    } else {
      append_32(out, static_cast<std::uint32_t>(time));
    }
  };
  for (std::int64_t time : block.transitions) append_time(time);
  out.insert(out.end(), block.transition_types.begin(), block.transition_types.end());
  for (std::int32_t offset : block.type_offsets) {
    append_32(out, static_cast<std::uint32_t>(offset));
    out.push_back(0);  // isdst
    out.push_back(0);  // designation index
  }
  out.insert(out.end(), {'Z', 'Z', 'Z', 0});
  for (const leap_record& leap : block.leaps) {
    append_time(leap.occurrence);
    append_32(out, static_cast<std::uint32_t>(leap.correction));
  }
  out.insert(out.end(), 2 * block.type_offsets.size(), 0);
}

bytes version_1_file(const zone_block& block) {
  bytes out;
  append_header(out, '\0', block);
  append_block(out, block, 4);
  return out;
}

// `old_block` fills the 32-bit part, which a version 2+ reader must skip.
bytes version_2_file(const zone_block& block, const std::string& footer, char version = '2',
                     const zone_block& old_block = {{}, {}, {0}, {}}) {
  bytes out;
  append_header(out, version, old_block);
  append_block(out, old_block, 4);
  append_header(out, version, block);
  append_block(out, block, 8);
  out.push_back('\n');
  out.insert(out.end(), footer.begin(), footer.end());
  out.push_back('\n');
  return out;
}

std::optional<std::int32_t> offset_in(const bytes& file, std::int64_t instant) {
  std::int32_t offset = 0;
  if (!timelib::zone_offset_at(file.data(), file.size(), instant, offset)) return std::nullopt;
  return offset;
}

// A zone of three types: -1 h to 1990, +1 h to 2000, then +2 h.
const zone_block three_eras = {{631152000, 946684800}, {1, 2}, {-3600, 3600, 7200}, {}};

struct era_case {
  const char* label;
  std::int64_t instant;
  std::int32_t expected;
};

// What each version reads from which block, and which rule holds before the
// first and after the last transition.
TEST(HandMadeZoneFile, PicksTheTypeBeforeBetweenAndAfterTransitions) {
  // The footer disagrees with the last type on purpose, to show which one is read.
  const bytes version_2 = version_2_file(three_eras, "<+03>-3", '2', {{0}, {0}, {36000}, {}});
  const bytes version_2_empty_footer = version_2_file(three_eras, "");
  const bytes version_1 = version_1_file(three_eras);
  const era_case cases[] = {
      {"long before the first", -(std::int64_t{1} << 40), -3600},
      {"just before the first", 631151999, -3600},
      {"at the first", 631152000, 3600},
      {"at the last", 946684800, 7200},
  };
  for (const char version : {'2', '3', '4'}) {
    const bytes file = version_2_file(three_eras, "<+03>-3", version, {{0}, {0}, {36000}, {}});
    for (const era_case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", version " + version);
      EXPECT_EQ(offset_in(file, c.instant), c.expected);
      EXPECT_EQ(offset_in(version_2_empty_footer, c.instant), c.expected);
      EXPECT_EQ(offset_in(version_1, c.instant), c.expected);
    }
  }
  EXPECT_EQ(offset_in(version_2, 946684801), 10800) << "footer after the last transition";
  EXPECT_EQ(offset_in(version_2_empty_footer, 946684801), 7200) << "empty footer";
  EXPECT_EQ(offset_in(version_1, std::int64_t{1} << 40), 7200) << "version 1 keeps the last type";
}

TEST(HandMadeZoneFile, WithoutTransitionsUsesTheFooterElseTypeZero) {
  const zone_block no_transitions = {{}, {}, {-7200}, {}};
  EXPECT_EQ(offset_in(version_2_file(no_transitions, "<+03>-3"), 0), 10800);
  EXPECT_EQ(offset_in(version_2_file(no_transitions, ""), 0), -7200);
  EXPECT_EQ(offset_in(version_1_file(no_transitions), 0), -7200);
}

TEST(HandMadeZoneFile, ReadsThe32BitTimesOfAVersion1FileAsSigned) {
  const zone_block before_1970 = {{-86400}, {1}, {0, 3600}, {}};
  const bytes file = version_1_file(before_1970);
  EXPECT_EQ(offset_in(file, -86401), 0);
  EXPECT_EQ(offset_in(file, -86400), 3600);
}

TEST(HandMadeZoneFile, TakesElapsedLeapSecondsOffTheOffset) {
  const zone_block leaps = {{}, {}, {3600}, {{1000, 1}, {2000, 2}, {3000, 1}}};
  const bytes file = version_2_file(leaps, "");
  const era_case cases[] = {
      {"before any", 999, 3600},
      {"at the first", 1000, 3599},
      {"second", 2500, 3598},
      {"negative one", 3000, 3599},
  };
  for (const era_case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(offset_in(file, c.instant), c.expected);
  }
}

// ---- the footer's TZ grammar ---------------------------------------------------

struct footer_case {
  const char* footer;
  int year, month, day, hours, minutes, seconds;  // a UT instant
  std::int32_t expected;
};

// Each form once, with the answer worked out by hand from the calendar.
TEST(ZoneFooter, ReadsEachFormOfTheGrammar) {
  const footer_case cases[] = {
      // Plain and quoted names, offsets with minutes and seconds, both signs.
      {"UTC0", 2024, 6, 1, 0, 0, 0, 0},
      {"<+0330>-3:30", 2024, 6, 1, 0, 0, 0, 12600},
      {"<-03>3", 2024, 6, 1, 0, 0, 0, -10800},
      {"ABC+1:02:03", 2024, 6, 1, 0, 0, 0, -3723},
      {"<+0545>-05:45", 2024, 6, 1, 0, 0, 0, 20700},
      // Mm.w.d with the default 02:00 and one hour ahead by default:
      // 2024-03-10 02:00 EST is 07:00 UT.
      {"EST5EDT,M3.2.0,M11.1.0", 2024, 3, 10, 6, 59, 59, -18000},
      {"EST5EDT,M3.2.0,M11.1.0", 2024, 3, 10, 7, 0, 0, -14400},
      // The end time counts in daylight time: 2024-11-03 02:00 EDT is 06:00 UT.
      {"EST5EDT,M3.2.0,M11.1.0", 2024, 11, 3, 5, 59, 59, -14400},
      {"EST5EDT,M3.2.0,M11.1.0", 2024, 11, 3, 6, 0, 0, -18000},
      // No rule: the US rule of 2007.
      {"EST5EDT", 2024, 3, 10, 7, 0, 0, -14400},
      {"EST5EDT", 2024, 11, 3, 6, 0, 0, -18000},
      // Week 5 is the last such weekday: the last Sunday of March 2024 is the
      // 31st, of February 2023 the 26th (a fourth week).
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 3, 31, 0, 59, 59, 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 3, 31, 1, 0, 0, 7200},
      {"AAA0BBB,M2.5.0/0,M3.1.0/0", 2023, 2, 26, 0, 0, 0, 3600},
      {"AAA0BBB,M2.5.0/0,M3.1.0/0", 2023, 2, 25, 23, 59, 59, 0},
      // Jn never counts February 29: J60 is March 1 in every year.
      {"AAA0BBB,J60/0,J61/0", 2024, 2, 29, 12, 0, 0, 0},
      {"AAA0BBB,J60/0,J61/0", 2024, 3, 1, 12, 0, 0, 3600},
      {"AAA0BBB,J60/0,J61/0", 2023, 3, 1, 12, 0, 0, 3600},
      // n counts from zero and counts February 29: 59 is Feb 29 in 2024.
      {"AAA0BBB,59/0,60/0", 2024, 2, 29, 12, 0, 0, 3600},
      {"AAA0BBB,59/0,60/0", 2024, 3, 1, 12, 0, 0, 0},
      {"AAA0BBB,59/0,60/0", 2023, 3, 1, 12, 0, 0, 3600},
      // Explicit daylight offset: Lord Howe is half an hour ahead in summer.
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 2024, 1, 1, 0, 0, 0, 39600},
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 2024, 7, 1, 0, 0, 0, 37800},
      // Negative daylight time: "standard" IST in summer, GMT in winter.
      {"IST-1GMT0,M10.5.0,M3.5.0/1", 2024, 7, 1, 0, 0, 0, 3600},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", 2024, 1, 1, 0, 0, 0, 0},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", 2024, 10, 27, 0, 59, 59, 3600},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", 2024, 10, 27, 1, 0, 0, 0},
      // Negative rule times (version 3): Nuuk changes at -1:00 on Sunday,
      // i.e. Saturday 23:00 at -02, which is Sunday 01:00 UT.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 2024, 3, 31, 0, 59, 59, -7200},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 2024, 3, 31, 1, 0, 0, -3600},
      // Hours past 24 (version 3): Gaza's "M3.4.4/50" is Saturday 02:00.
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", 2024, 3, 30, 0, 0, 0, 10800},
      {"EET-2EEST,M3.4.4/50,M10.4.4/50", 2024, 3, 29, 23, 59, 59, 7200},
      // The limits of 167 hours either way: Sunday 3 March + 167 h is
      // Saturday 23:00; Sunday 6 October - 167 h is Sunday 29 September 01:00
      // daylight time.
      {"AAA0BBB,M3.1.0/167,M10.1.0/-167", 2024, 3, 9, 22, 59, 59, 0},
      {"AAA0BBB,M3.1.0/167,M10.1.0/-167", 2024, 3, 9, 23, 0, 0, 3600},
      {"AAA0BBB,M3.1.0/167,M10.1.0/-167", 2024, 9, 28, 23, 59, 59, 3600},
      {"AAA0BBB,M3.1.0/167,M10.1.0/-167", 2024, 9, 29, 0, 0, 0, 0},
      // Daylight time all year: it starts just as last year's ends.
      {"EST5EDT4,0/0,J365/25", 2024, 1, 1, 0, 0, 0, -14400},
      {"EST5EDT4,0/0,J365/25", 2024, 12, 31, 23, 0, 0, -14400},
      {"EST5EDT4,0/0,J365/25", 2025, 1, 1, 4, 59, 59, -14400},
      // Southern hemisphere: daylight time across the new year.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2024, 1, 1, 0, 0, 0, 39600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2024, 6, 1, 0, 0, 0, 36000},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 2024, 12, 31, 23, 0, 0, 39600},
  };
  const zone_block no_transitions = {{}, {}, {0}, {}};
  for (const footer_case& c : cases) {
    const std::int64_t instant = utc_instant(c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
    SCOPED_TRACE(std::string(c.footer) + " at " + std::to_string(instant));
    EXPECT_EQ(offset_in(version_2_file(no_transitions, c.footer), instant), c.expected);
  }
}

// The C library reads a POSIX TZ string in TZ itself, so every footer with a
// rule can be checked against it across the years, at every change too.
TEST(ZoneFooter, AgreesWithTheCLibraryReadingTheSameString) {
  const char* const footers[] = {
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "EST5EDT,M3.2.0,M11.1.0",
      "IST-1GMT0,M10.5.0,M3.5.0/1",
      "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",
      "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
      "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
      "EET-2EEST,M3.4.4/50,M10.4.4/50",
      "<-04>4<-03>,M9.1.6/24,M4.1.6/24",
      "AAA3BBB,J60/1,J300/-3",
      "AAA-3BBB,59/23,300",
      "AAA0BBB,M3.1.0/167,M10.1.0/-167",
      "<+00>0<+02>-2,M3.5.0/1,M10.5.0/3",
  };
  const zone_block no_transitions = {{}, {}, {0}, {}};
  for (const char* footer : footers) {
    SCOPED_TRACE(footer);
    const bytes file = version_2_file(no_transitions, footer);
    const scoped_tz tz(footer);
    ASSERT_TRUE(sweep_agrees_with_c_library(file, utc_instant(1970, 1, 1), utc_instant(2040, 1, 1), 11 * 3600 + 17));
  }
}

TEST(ZoneFooter, IsSetAsideWhenMalformedAndTheTypesServeAlone) {
  const char* const footers[] = {
      "AB0",                                 // name too short
      "<AB>0",                               // quoted name too short
      "<ABC0",                               // unclosed quote
      "<A_C>0",                              // character not allowed in a quoted name
      "ABC",                                 // no offset
      "ABC+",                                // sign without hours
      "ABC25",                               // offset hours past 24
      "ABC5:60",                             // minutes past 59
      "ABC5:30:60",                          // seconds past 59
      "ABC5:",                               // colon without minutes
      "ABC5 ",                               // trailing space
      "ABC5DE",                              // daylight name too short
      "ABC5DEF6GHI",                         // more after the daylight offset
      "ABC5DEF,M3.2.0",                      // no end date
      "ABC5DEF,M3.2.0,",                     // empty end date
      "ABC5DEF,M3.2.0,M11.1.0,",             // extra comma
      "ABC5DEF,M13.1.0,M11.1.0",             // month 13
      "ABC5DEF,M0.1.0,M11.1.0",              // month 0
      "ABC5DEF,M3.6.0,M11.1.0",              // week 6
      "ABC5DEF,M3.0.0,M11.1.0",              // week 0
      "ABC5DEF,M3.1.7,M11.1.0",              // weekday 7
      "ABC5DEF,M3.1,M11.1.0",                // no weekday
      "ABC5DEF,J0,J100",                     // Julian day 0
      "ABC5DEF,J366,J100",                   // Julian day 366
      "ABC5DEF,366,100",                     // zero-based day 366
      "ABC5DEF,M3.2.0/168,M11.1.0",          // rule time past 167 hours
      "ABC5DEF,M3.2.0/-168,M11.1.0",         // rule time before -167 hours
      "ABC5DEF,M3.2.0/,M11.1.0",             // slash without a time
      "ABC5DEF,M3.2.0/99999999999,M11.1.0",  // a number that would leave 32 bits
      "ABC99999999999",
      "ABC5\x80",  // a byte above 127
  };
  // Without transitions, type 0 holds everywhere once the footer is set aside.
  const zone_block no_transitions = {{}, {}, {1800}, {}};
  for (const char* footer : footers) {
    SCOPED_TRACE(footer);
    EXPECT_EQ(offset_in(version_2_file(no_transitions, footer), 0), 1800);
  }
}

// ---- malformed files --------------------------------------------------------------

// A copy with exactly the bytes given, so that AddressSanitizer sees any read
// past them.
std::optional<std::int32_t> offset_in_exact_copy(const bytes& source, std::size_t size, std::int64_t instant) {
  const bytes copy(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(size));
  return offset_in(copy, instant);
}

TEST(MalformedZoneFile, TruncatedVersion1FilesAreRefused) {
  const bytes file = version_1_file(three_eras);
  ASSERT_NE(offset_in(file, 0), std::nullopt);
  for (std::size_t size = 0; size < file.size(); ++size) {
    ASSERT_EQ(offset_in_exact_copy(file, size, 0), std::nullopt) << size << " bytes";
  }
}

// Byte offsets of the six counts within a header.
constexpr std::size_t count_offsets[] = {20, 24, 28, 32, 36, 40};

void put_32(bytes& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    file[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (24 - 8 * i));
  }
}

std::uint32_t count_at(const bytes& file, std::size_t at) {
  return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 | std::uint32_t{file[at + 2]} << 8 |
         std::uint32_t{file[at + 3]};
}

// Where the second header starts, by the first header's counts.
std::size_t second_header_at(const bytes& file) {
  return 44 + count_at(file, 32) * 5 + count_at(file, 36) * 6 + count_at(file, 40) + count_at(file, 28) * 8 +
         count_at(file, 24) + count_at(file, 20);
}

// Where the footer starts: after the second header and its 64-bit block.
std::size_t footer_at(const bytes& file) {
  const std::size_t second = second_header_at(file);
  const auto count = [&](std::size_t at) { return std::size_t{count_at(file, second + at)}; };
  return second + 44 + count(32) * 9 + count(36) * 6 + count(40) + count(28) * 12 + count(24) + count(20);
}

// A cut inside the data makes the file unusable; a cut inside the footer
// costs only the footer, and the transitions still give every instant they
// cover.
TEST(MalformedZoneFile, ATruncationIsRefusedInTheDataAndCostsOnlyTheFooterAfterIt) {
  for (const char* zone : {"Europe/Berlin", "Africa/Casablanca", "right/Europe/Berlin", "UTC"}) {
    SCOPED_TRACE(zone);
    const bytes file = read_file(zoneinfo + zone);
    if (file.empty()) continue;
    const std::size_t data_end = footer_at(file);
    ASSERT_LT(data_end, file.size());
    const std::optional<std::int32_t> whole = offset_in(file, 1700000000);
    ASSERT_NE(whole, std::nullopt);
    for (std::size_t size = 0; size < file.size(); ++size) {
      const auto expected = size < data_end ? std::nullopt : whole;
      ASSERT_EQ(offset_in_exact_copy(file, size, 1700000000), expected) << size << " bytes";
    }
  }
}

// A count that runs past the file, or that breaks the rules between the
// counts, makes the file unusable. A count one too large may instead only
// move where the footer is looked for; the footer is then set aside, and
// the transitions still give what the intact file gives.
TEST(MalformedZoneFile, OversizedOrInconsistentHeaderCountsAreRefused) {
  const bytes file = read_file(zoneinfo + "Europe/Berlin");
  ASSERT_GT(file.size(), 44u);
  const std::optional<std::int32_t> intact = offset_in(file, 1700000000);
  const std::size_t second_header = second_header_at(file);
  ASSERT_EQ(file[second_header], 'T');
  for (const std::size_t header : {std::size_t{0}, second_header}) {
    for (const std::size_t field : count_offsets) {
      for (const std::uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x20000000u, count_at(file, header + field) + 1}) {
        SCOPED_TRACE("header at " + std::to_string(header) + ", count at " + std::to_string(field) + " = " +
                     std::to_string(value));
        bytes broken = file;
        put_32(broken, header + field, value);
        const std::optional<std::int32_t> offset = offset_in(broken, 1700000000);
        if (value >= 0x20000000u) {
          EXPECT_EQ(offset, std::nullopt);
        } else if (offset) {
          EXPECT_EQ(offset, intact);
        }
      }
    }
  }
}

// What breaks the format is not used, and what follows it in its list
// either: the transitions up to the first out of order or naming an unusable
// type, the leap records likewise. A file whose first type, or whose
// structure, is broken has nothing usable. The clock and parse_tzif() take
// the same part, and the problems name what was left out.
TEST(MalformedZoneFile, BrokenStructureKeepsOnlyItsSoundPart) {
  using enum timelib::problem_code;
  constexpr std::optional<std::int32_t> none = std::nullopt;
  struct broken_case {
    const char* label;
    bytes file;
    // At 1970, 1992 and 2001: -1 h, +1 h and +2 h in the intact file.
    std::optional<std::int32_t> offsets[3];
    timelib::problem_code code;
  };
  const zone_block good = three_eras;
  zone_block type_out_of_range = good;
  type_out_of_range.transition_types[1] = 3;
  zone_block not_ascending = good;
  not_ascending.transitions = {946684800, 631152000};
  zone_block repeated_time = good;
  repeated_time.transitions = {631152000, 631152000};
  zone_block offset_too_far_east = good;
  offset_too_far_east.type_offsets[2] = 93600;
  zone_block offset_too_far_west = good;
  offset_too_far_west.type_offsets[0] = std::numeric_limits<std::int32_t>::min();
  zone_block no_types = {{}, {}, {}, {}};
  zone_block leaps_not_ascending = good;
  leaps_not_ascending.leaps = {{2000, 1}, {1000, 2}};
  zone_block leap_correction_huge = good;
  leap_correction_huge.leaps = {{1000, std::numeric_limits<std::int32_t>::min()}};

  bytes bad_magic = version_2_file(good, "");
  bad_magic[0] = 'X';
  bytes bad_second_magic = version_2_file(good, "");
  bad_second_magic[second_header_at(bad_second_magic)] = 'X';
  // A first header of version 2 or later promises 64-bit data, which a
  // second header of version 1 contradicts.
  bytes second_header_says_version_1 = version_2_file(good, "");
  second_header_says_version_1[second_header_at(second_header_says_version_1) + 4] = 0;
  const broken_case cases[] = {
      {"transition type out of range",
       version_2_file(type_out_of_range, ""),
       {-3600, 3600, 3600},
       tzif_transition_unusable},
      {"transition type out of range, version 1",
       version_1_file(type_out_of_range),
       {-3600, 3600, 3600},
       tzif_transition_unusable},
      {"transitions not ascending", version_2_file(not_ascending, ""), {-3600, -3600, 3600}, tzif_transition_unusable},
      {"transition repeated", version_2_file(repeated_time, ""), {-3600, 3600, 3600}, tzif_transition_unusable},
      {"offset past +25:59:59", version_2_file(offset_too_far_east, ""), {-3600, 3600, 3600}, tzif_offset_out_of_range},
      {"first offset of -2^31", version_2_file(offset_too_far_west, ""), {none, none, none}, tzif_offset_out_of_range},
      {"no local time types", version_2_file(no_types, ""), {none, none, none}, tzif_counts_inconsistent},
      {"leap seconds not ascending",
       version_2_file(leaps_not_ascending, ""),
       {-3600, 3599, 7199},
       tzif_leap_record_unusable},
      {"leap correction of -2^31",
       version_2_file(leap_correction_huge, ""),
       {-3600, 3600, 7200},
       tzif_leap_record_unusable},
      {"bad magic", bad_magic, {none, none, none}, tzif_not_a_zone_file},
      {"bad magic in the second header", bad_second_magic, {none, none, none}, tzif_counts_inconsistent},
      {"second header of version 1", second_header_says_version_1, {none, none, none}, tzif_counts_inconsistent},
      {"empty input", bytes{}, {none, none, none}, tzif_not_a_zone_file},
  };
  for (const broken_case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::int64_t instants[] = {0, 700000000, 1000000000};
    const timelib::parsed_zone parsed =
        timelib::parse_tzif(std::string_view(reinterpret_cast<const char*>(c.file.data()), c.file.size()));
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(offset_in(c.file, instants[i]), c.offsets[i]) << "at " << instants[i];
      if (c.offsets[i]) {
        EXPECT_EQ(parsed.value.to_local(std::chrono::sys_seconds{std::chrono::seconds{instants[i]}}).offset.count(),
                  *c.offsets[i]);
      }
    }
    EXPECT_EQ(parsed.value.kind() == timelib::zone_kind::tzif, c.offsets[0].has_value());
    ASSERT_FALSE(parsed.problems.empty());
    EXPECT_EQ(timelib::problem_code_name(parsed.problems.front().code), timelib::problem_code_name(c.code))
        << parsed.problems.front().message;
  }
  std::int32_t untouched = 12345;
  EXPECT_FALSE(timelib::zone_offset_at(nullptr, 0, 0, untouched));
  EXPECT_FALSE(timelib::zone_offset_at(bad_magic.data(), bad_magic.size(), 0, untouched));
  EXPECT_EQ(untouched, 12345);
}

// Later versions only add to the format, and a damaged footer costs only
// itself: the transitions are read as they stand, and past the last one its
// type stays in force.
TEST(MalformedZoneFile, AnUnknownVersionOrADamagedFooterKeepsTheTransitions) {
  // The footer says +3 h, the last transition's type +2 h.
  const zone_block good = three_eras;
  const std::string footer = "<+03>-3";
  bytes no_footer = version_2_file(good, footer);
  no_footer.resize(footer_at(no_footer));
  bytes footer_without_end = version_2_file(good, footer);
  footer_without_end.pop_back();
  bytes footer_without_start = version_2_file(good, footer);
  footer_without_start.erase(footer_without_start.begin() +
                             static_cast<std::ptrdiff_t>(footer_at(footer_without_start)));

  const struct {
    const char* label;
    bytes file;
    std::int32_t after_last;
  } cases[] = {
      {"version 5", version_2_file(good, footer, '5'), 10800},
      {"version '1'", version_2_file(good, footer, '1'), 10800},
      {"version 0xFF", version_2_file(good, footer, '\xff'), 10800},
      {"footer missing", no_footer, 7200},
      {"footer without closing newline", footer_without_end, 7200},
      {"footer without opening newline", footer_without_start, 7200},
      {"footer not understood", version_2_file(good, "<+03>-3 "), 7200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(offset_in(c.file, 0), -3600);
    EXPECT_EQ(offset_in(c.file, 631152000), 3600);
    EXPECT_EQ(offset_in(c.file, 946684799), 3600);
    EXPECT_EQ(offset_in(c.file, 946684800), 7200);
    EXPECT_EQ(offset_in(c.file, 4000000000), c.after_last);
  }
}

// Random damage to real files: whatever comes back must be refused or a
// plausible offset, and never a read out of range (AddressSanitizer).
TEST(MalformedZoneFile, ScrambledFilesGiveFalseOrAPlausibleOffset) {
  std::mt19937_64 random(7);
  for (const char* zone : {"America/New_York", "Australia/Lord_Howe", "right/UTC"}) {
    SCOPED_TRACE(zone);
    const bytes file = read_file(zoneinfo + zone);
    if (file.empty()) continue;
    std::uniform_int_distribution<std::size_t> position(0, file.size() - 1);
    std::uniform_int_distribution<int> byte_value(0, 255);
    std::uniform_int_distribution<std::int64_t> instant(-(std::int64_t{1} << 62), std::int64_t{1} << 62);
    for (int round = 0; round < 3000; ++round) {
      bytes broken = file;
      const int damage = 1 + round % 4;
      for (int i = 0; i < damage; ++i) {
        broken[position(random)] = static_cast<unsigned char>(byte_value(random));
      }
      for (const std::int64_t t : {instant(random), std::int64_t{1700000000}, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()}) {
        const std::optional<std::int32_t> offset = offset_in(broken, t);
        if (offset) {
          ASSERT_GE(*offset, -89999 - 86400) << "round " << round;
          ASSERT_LE(*offset, 93599 + 86400) << "round " << round;
        }
      }
    }
  }
}

// Dublin: local mean time (-0:25:21) at the far past, IST or GMT at the far future.
TEST(ZoneOffset, ExtremeInstantsGiveTheFirstTypeOrTheFooter) {
  const bytes file = read_file(zoneinfo + "Europe/Dublin");
  ASSERT_FALSE(file.empty());
  for (const std::int64_t t :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min() + 1, std::int64_t{-1},
        std::numeric_limits<std::int64_t>::max() - 1, std::numeric_limits<std::int64_t>::max()}) {
    SCOPED_TRACE(t);
    const std::optional<std::int32_t> offset = offset_in(file, t);
    ASSERT_TRUE(offset.has_value());
    EXPECT_TRUE(*offset == 0 || *offset == 3600 || *offset == -1521) << *offset;
  }
}

// ---- civil arithmetic ---------------------------------------------------------

TEST(CivilReading, MatchesGmtimeOverAWideRange) {
  std::mt19937_64 random(11);
  // gmtime_r's year must fit an int after taking 1900 off.
  std::uniform_int_distribution<std::int64_t> instant(-(std::int64_t{1} << 55), std::int64_t{1} << 55);
  std::uniform_int_distribution<std::int32_t> offset(-100000, 100000);
  for (int i = 0; i < 200000; ++i) {
    const std::int64_t t = instant(random);
    const std::int32_t shift = i % 4 == 0 ? 0 : offset(random);
    const time_t shifted = static_cast<time_t>(t + shift);
    struct tm fields {};
    ASSERT_NE(gmtime_r(&shifted, &fields), nullptr);
    ASSERT_EQ(text(timelib::civil_reading(t, shift)), text(reading_of(fields))) << t << " + " << shift;
  }
}

// Walks the calendar a day at a time with nothing but month lengths, from
// 1582 to 2500, checking each midnight and the second before it.
TEST(CivilReading, AgreesWithADayByDayWalkOfTheCalendar) {
  const auto is_leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 1582, month = 10, day = 15;
  std::int64_t midnight = -12219292800;  // 1582-10-15, first day of the Gregorian calendar
  timelib::clock_reading before = timelib::civil_reading(midnight - 1, 0);
  ASSERT_EQ(text(before), "1582-10-14 23:59:59");
  while (year < 2500) {
    const timelib::clock_reading expected = {year, month, day, 0, 0, 0};
    ASSERT_EQ(text(timelib::civil_reading(midnight, 0)), text(expected));
    const timelib::clock_reading last_second = timelib::civil_reading(midnight + 86399, 0);
    ASSERT_EQ(text(last_second), text({year, month, day, 23, 59, 59}));
    const int length = month == 2 && is_leap(year) ? 29 : month_days[month - 1];
    if (++day > length) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    midnight += 86400;
  }
}

TEST(CivilReading, StopsAtTheYearsAnInt32Holds) {
  constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t tiny = std::numeric_limits<std::int64_t>::min();
  const timelib::clock_reading latest = {int_max, 12, 31, 23, 59, 59};
  const timelib::clock_reading earliest = {int_min, 1, 1, 0, 0, 0};

  // The last second that fits, by the C library.
  struct tm fields {};
  fields.tm_year = int_max - 1900;
  fields.tm_mon = 11;
  fields.tm_mday = 31;
  fields.tm_hour = 23;
  fields.tm_min = 59;
  fields.tm_sec = 59;
  const std::int64_t last_second = static_cast<std::int64_t>(::timegm(&fields));
  ASSERT_NE(last_second, -1);

  EXPECT_EQ(text(timelib::civil_reading(last_second, 0)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(last_second - 3600, 3600)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(last_second + 1, 0)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(last_second + 1, -1)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(last_second + 2, -1)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(huge, int_max)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(huge, int_min)), text(latest));
  EXPECT_EQ(text(timelib::civil_reading(tiny, int_min)), text(earliest));
  EXPECT_EQ(text(timelib::civil_reading(tiny, int_max)), text(earliest));
}

// ---- the zone file and the real clock --------------------------------------------

class ZoneFileDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/host_clock_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    for (const std::string& path : created_) ::unlink(path.c_str());
    if (!created_fifo_.empty()) ::unlink(created_fifo_.c_str());
    ::rmdir(directory_.c_str());
  }
  std::string put(const std::string& name, const bytes& contents) {
    const std::string path = directory_ + "/" + name;
    write_file(path, contents);
    created_.push_back(path);
    return path;
  }
  std::string directory_;
  std::string created_fifo_;

 private:
  std::vector<std::string> created_;
};

TEST_F(ZoneFileDirectory, ReadsTheZoneFileLikeTheCLibrary) {
  for (const char* zone : {"Asia/Tehran", "America/Sao_Paulo", "Pacific/Chatham"}) {
    const std::string path = zoneinfo + zone;
    const scoped_tz tz((":" + path).c_str());
    for (const std::int64_t t :
         {std::int64_t{-2000000000}, std::int64_t{0}, std::int64_t{1700000000}, std::int64_t{4000000000}}) {
      SCOPED_TRACE(std::string(zone) + " at " + std::to_string(t));
      EXPECT_EQ(text(timelib::read_host_clock_at(path.c_str(), t)), text(c_library_local(t).reading));
    }
  }
}

TEST_F(ZoneFileDirectory, FallsBackToUtcWhenTheFileIsMissingUnreadableOrUnusable) {
  const std::int64_t t = 1700000000;
  const std::string utc = text(timelib::civil_reading(t, 0));
  bytes garbage(100, 'x');
  // A FIFO with no writer would block an ordinary open for ever.
  const std::string fifo = directory_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  created_fifo_ = fifo;
  const std::string cases[] = {
      directory_ + "/missing",
      directory_,  // a directory
      put("garbage", garbage),
      put("empty", {}),
      fifo,
      "/dev/zero",  // a device that never ends
  };
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(text(timelib::read_host_clock_at(path.c_str(), t)), utc);
  }
}

// The C library reads the same damaged files; where the transitions cover
// the instant, both must say the same.
TEST_F(ZoneFileDirectory, ReadsADamagedFooterLikeTheCLibraryWhereTheTransitionsReach) {
  const bytes berlin = read_file(zoneinfo + "Europe/Berlin");
  ASSERT_FALSE(berlin.empty());
  const std::size_t footer = footer_at(berlin);
  bytes cut = berlin;
  cut.pop_back();
  bytes unknown_version = berlin;
  unknown_version[4] = '9';
  unknown_version[second_header_at(unknown_version) + 4] = '9';
  bytes not_understood(berlin.begin(), berlin.begin() + static_cast<std::ptrdiff_t>(footer));
  for (const char c : std::string("\nCET-1CEST,M3.5.0,M10.5.0/3 \n"))
    not_understood.push_back(static_cast<unsigned char>(c));
  bytes no_opening_newline = berlin;
  no_opening_newline.erase(no_opening_newline.begin() + static_cast<std::ptrdiff_t>(footer));

  const struct {
    const char* name;
    const bytes& file;
  } cases[] = {{"cut", cut},
               {"unknown-version", unknown_version},
               {"not-understood", not_understood},
               {"no-opening-newline", no_opening_newline}};
  for (const auto& c : cases) {
    const std::string path = put(c.name, c.file);
    const scoped_tz tz((":" + path).c_str());
    // Every hour from 1900 to 2037, the last year this file's transitions reach.
    for (std::int64_t t = utc_instant(1900, 1, 1); t < utc_instant(2037, 10, 1); t += 3600 * 29 + 13) {
      ASSERT_EQ(text(timelib::read_host_clock_at(path.c_str(), t)), text(c_library_local(t).reading))
          << c.name << " at " << t;
    }
  }
}

// Bytes after the footer are ignored, so padding shows the size limit alone.
TEST_F(ZoneFileDirectory, ReadsFilesUpToTheCapacityAndNoLarger) {
  const std::int64_t t = 1700000000;
  bytes file = version_2_file({{}, {}, {3600}, {}}, "");
  ASSERT_LT(file.size(), timelib::machine_zone_file_limit);
  file.resize(timelib::machine_zone_file_limit, 0);
  EXPECT_EQ(text(timelib::read_host_clock_at(put("full", file).c_str(), t)), text(timelib::civil_reading(t, 3600)));
  file.push_back(0);
  EXPECT_EQ(text(timelib::read_host_clock_at(put("over", file).c_str(), t)), text(timelib::civil_reading(t, 0)));
}

TEST(ReadHostClock, ShowsWhatTheCLibraryShowsForTheMachinesZone) {
  const scoped_tz tz(nullptr);  // TZ unset: the C library reads /etc/localtime too
  const time_t before = ::time(nullptr);
  timelib::clock_reading reading{};
  ASSERT_TRUE(timelib::read_host_clock(reading));
  const time_t after = ::time(nullptr);

  // Both readings taken as UT make a difference equal to the elapsed time,
  // as long as no change of offset falls in between.
  const timelib::clock_reading first = c_library_local(before).reading;
  const timelib::clock_reading ours = reading;
  const std::int64_t elapsed =
      utc_instant(ours.year, ours.month, ours.day, ours.hours, ours.minutes, ours.seconds) -
      utc_instant(first.year, first.month, first.day, first.hours, first.minutes, first.seconds);
  EXPECT_GE(elapsed, 0) << text(ours) << " vs " << text(first);
  EXPECT_LE(elapsed, static_cast<std::int64_t>(after - before) + 1) << text(ours) << " vs " << text(first);
}

}  // namespace
