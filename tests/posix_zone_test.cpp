// SPDX-License-Identifier: MIT
// parse_posix_zone(): the rules a POSIX TZ string says, as posix() gives
// them back; and for every way a string can break the grammar, the problem,
// with its code, at the bytes that break it, and the standard time read so
// far. Names longer than the library keeps are cut, with a problem, and the
// string is read on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "timelib/zone.h"

namespace {

using timelib::posix_date;
using timelib::posix_day_form;
using timelib::problem_code;

constexpr posix_date mwd(std::int32_t month, std::int32_t week, std::int32_t day, std::int32_t time = 7200) {
  return {posix_day_form::month_week_day, month, week, day, time};
}
constexpr posix_date julian(std::int32_t day, std::int32_t time = 7200) {
  return {posix_day_form::julian, 0, 0, day, time};
}
constexpr posix_date zero_based(std::int32_t day, std::int32_t time = 7200) {
  return {posix_day_form::zero_based, 0, 0, day, time};
}

struct read_case {
  const char* text;
  const char* standard_name;
  std::int32_t standard_offset;  // seconds east
  const char* daylight_name;     // null without daylight time
  std::int32_t daylight_offset;
  posix_date start;
  posix_date end;
};

// What each part of the grammar reads as; east positive, where the string
// counts west.
TEST(ParsePosixZone, ReadsEachPartOfTheGrammar) {
  const read_case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", "CET", 3600, "CEST", 7200, mwd(3, 5, 0), mwd(10, 5, 0, 10800)},
      {"<+0330>-3:30", "+0330", 12600, nullptr, 0, {}, {}},
      {"<-03>3", "-03", -10800, nullptr, 0, {}, {}},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", "IST", 3600, "GMT", 0, mwd(10, 5, 0), mwd(3, 5, 0, 3600)},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "-02", -7200, "-01", -3600, mwd(3, 5, 0, -3600), mwd(10, 5, 0, 0)},
      {"IST-2IDT,M3.4.4/26,M10.5.0", "IST", 7200, "IDT", 10800, mwd(3, 4, 4, 93600), mwd(10, 5, 0)},
      {"AAA3BBB,J60,59/1:30:15", "AAA", -10800, "BBB", -7200, julian(60), zero_based(59, 5415)},
      {"AAA3BBB,J1/167,J365/-167", "AAA", -10800, "BBB", -7200, julian(1, 601200), julian(365, -601200)},
      {"EST5EDT,0/0,J365/25", "EST", -18000, "EDT", -14400, zero_based(0, 0), julian(365, 90000)},
      {"EST5EDT", "EST", -18000, "EDT", -14400, mwd(3, 2, 0), mwd(11, 1, 0)},  // the US rule
      {"NZST-12NZDT-13:45,M9.5.0,M4.1.0/3", "NZST", 43200, "NZDT", 49500, mwd(9, 5, 0), mwd(4, 1, 0, 10800)},
      {"<+2459>-24:59:59", "+2459", 89999, nullptr, 0, {}, {}},
      {"ABC+0:00:01", "ABC", -1, nullptr, 0, {}, {}},
      {"abc-1xyz", "abc", 3600, "xyz", 7200, mwd(3, 2, 0), mwd(11, 1, 0)},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.text);
    const timelib::parsed_zone parsed = timelib::parse_posix_zone(c.text);
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().message;
    EXPECT_EQ(parsed.value.kind(), timelib::zone_kind::posix);
    const std::optional<timelib::posix_rules> rules = parsed.value.posix();
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->standard_name.view(), c.standard_name);
    EXPECT_EQ(rules->standard_offset, c.standard_offset);
    EXPECT_EQ(parsed.value.standard_offset().count(), c.standard_offset);
    EXPECT_EQ(rules->has_daylight_time, c.daylight_name != nullptr);
    EXPECT_EQ(parsed.value.has_daylight_time(), c.daylight_name != nullptr);
    if (c.daylight_name == nullptr) continue;
    EXPECT_EQ(rules->daylight_name.view(), c.daylight_name);
    EXPECT_EQ(rules->daylight_offset, c.daylight_offset);
    EXPECT_EQ(rules->start, c.start);
    EXPECT_EQ(rules->end, c.end);
  }
}

struct malformed_case {
  std::string text;
  problem_code code;
  std::size_t offset;
  std::size_t length;            // 0: the string ends where a part was expected
  std::size_t faulty;            // the byte that breaks the grammar; the size of the text when it ends too soon
  const char* standard_name;     // what was read of standard time
  std::int32_t standard_offset;  // seconds east; 0 when not read
};

// Every way to break the grammar, grouped by its part. The problem covers the
// byte that breaks it (or, at the end, points there), and the value is the
// standard time read before it, without daylight time.
TEST(ParsePosixZone, EachMalformedStringHasItsProblemAtTheFaultyByte) {
  using enum problem_code;
  const malformed_case cases[] = {
      {"", posix_empty, 0, 0, 0, "", 0},
      // names
      {"AB1", posix_name_missing, 0, 2, 1, "", 0},  // too short a name is the fault
      {"1ABC", posix_name_missing, 0, 1, 0, "", 0},
      {"A\xc3\xa9Z-1", posix_name_missing, 0, 1, 0, "", 0},
      {"<AB>1", posix_name_missing, 0, 4, 1, "", 0},
      {"<ABC1", posix_name_unterminated, 0, 5, 5, "", 0},
      {"<AB C>1", posix_name_unterminated, 3, 1, 3, "", 0},
      {"<A\x80"
       "BC>1",
       posix_name_unterminated, 2, 1, 2, "", 0},
      {"CET-1CE", posix_name_missing, 5, 2, 7, "CET", 3600},
      {"CET-1\xff", posix_name_missing, 5, 1, 5, "CET", 3600},
      {"CET-1<CE>", posix_name_missing, 5, 4, 8, "CET", 3600},
      // offsets
      {"CET", posix_offset_missing, 3, 0, 3, "CET", 0},
      {"CET-", posix_offset_missing, 4, 0, 4, "CET", 0},
      {"CET+X", posix_offset_missing, 4, 1, 4, "CET", 0},
      {"CET25", posix_offset_out_of_range, 3, 2, 3, "CET", 0},
      {"CET99999999999999999999", posix_offset_out_of_range, 3, 20, 3, "CET", 0},
      {"CET1:", posix_offset_out_of_range, 5, 0, 5, "CET", 0},
      {"CET1:60", posix_offset_out_of_range, 5, 2, 5, "CET", 0},
      {"CET1:00:60", posix_offset_out_of_range, 8, 2, 8, "CET", 0},
      {"CET1:00:", posix_offset_out_of_range, 8, 0, 8, "CET", 0},
      {"CET-1CEST25", posix_offset_out_of_range, 9, 2, 9, "CET", 3600},
      {"CET-1CEST;M3.5.0,M10.5.0", posix_offset_missing, 9, 1, 9, "CET", 3600},
      // dates
      {"CET-1CEST,", posix_date_missing, 10, 0, 10, "CET", 3600},
      {"CET-1CEST,X3.5.0,M10.5.0", posix_date_missing, 10, 1, 10, "CET", 3600},
      {"CET-1CEST,M3.5.0", posix_rule_incomplete, 16, 0, 16, "CET", 3600},
      {"CET-1CEST,M3.5.0,", posix_date_missing, 17, 0, 17, "CET", 3600},
      {"CET-1CEST,M13.5.0,M10.5.0", posix_date_out_of_range, 11, 2, 11, "CET", 3600},
      {"CET-1CEST,M0.5.0,M10.5.0", posix_date_out_of_range, 11, 1, 11, "CET", 3600},
      {"CET-1CEST,M3.6.0,M10.5.0", posix_date_out_of_range, 13, 1, 13, "CET", 3600},
      {"CET-1CEST,M3.0.0,M10.5.0", posix_date_out_of_range, 13, 1, 13, "CET", 3600},
      {"CET-1CEST,M3.5.7,M10.5.0", posix_date_out_of_range, 15, 1, 15, "CET", 3600},
      {"CET-1CEST,M3.5,M10.5.0", posix_date_out_of_range, 14, 1, 14, "CET", 3600},
      {"CET-1CEST,M3,M10.5.0", posix_date_out_of_range, 12, 1, 12, "CET", 3600},
      {"CET-1CEST,M.5.0,M10.5.0", posix_date_out_of_range, 11, 1, 11, "CET", 3600},
      {"CET-1CEST,J0,J365", posix_date_out_of_range, 11, 1, 11, "CET", 3600},
      {"CET-1CEST,J366,J365", posix_date_out_of_range, 11, 3, 11, "CET", 3600},
      {"CET-1CEST,J,J365", posix_date_out_of_range, 11, 1, 11, "CET", 3600},
      {"CET-1CEST,366,0", posix_date_out_of_range, 10, 3, 10, "CET", 3600},
      // change times
      {"CET-1CEST,M3.5.0/168,M10.5.0", posix_time_out_of_range, 17, 3, 17, "CET", 3600},
      {"CET-1CEST,M3.5.0/-168,M10.5.0", posix_time_out_of_range, 18, 3, 18, "CET", 3600},
      {"CET-1CEST,M3.5.0/,M10.5.0", posix_time_out_of_range, 17, 1, 17, "CET", 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/", posix_time_out_of_range, 25, 0, 25, "CET", 3600},
      {"CET-1CEST,M3.5.0/2:60,M10.5.0", posix_time_out_of_range, 19, 2, 19, "CET", 3600},
      // what follows the rule
      {"CET-1CEST,M3.5.0;M10.5.0", posix_text_after_rule, 16, 1, 16, "CET", 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3x", posix_text_after_rule, 26, 1, 26, "CET", 3600},
      {"CET-1CEST,M3.5.0,M10.5.0,J1", posix_text_after_rule, 24, 3, 24, "CET", 3600},
      {std::string("CET-1CEST,M3.5.0,M10.5.0\0", 25), posix_text_after_rule, 24, 1, 24, "CET", 3600},
  };
  for (const malformed_case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const timelib::parsed_zone parsed = timelib::parse_posix_zone(c.text);
    ASSERT_EQ(parsed.problems.size(), 1u);
    const timelib::problem& problem = parsed.problems.front();
    EXPECT_EQ(timelib::problem_code_name(problem.code), timelib::problem_code_name(c.code)) << problem.message;
    EXPECT_EQ(problem.offset, c.offset) << problem.message;
    EXPECT_EQ(problem.length, c.length) << problem.message;
    if (c.faulty < c.text.size()) {
      EXPECT_TRUE(problem.offset <= c.faulty && c.faulty < problem.offset + problem.length) << problem.message;
    } else {
      EXPECT_EQ(problem.offset + problem.length, c.text.size()) << problem.message;
    }
    EXPECT_FALSE(problem.message.empty());
    EXPECT_EQ(parsed.value.kind(), timelib::zone_kind::posix);
    EXPECT_EQ(parsed.value.standard_name(), c.standard_name);
    EXPECT_EQ(parsed.value.standard_offset().count(), c.standard_offset);
    EXPECT_FALSE(parsed.value.has_daylight_time());
  }
}

// A name is kept to abbreviation::capacity bytes: a longer one is cut, with
// a problem over the whole name, and the rest of the string still counts.
TEST(ParsePosixZone, CutsANameLongerThanTheLibraryKeepsAndReadsOn) {
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  const std::string fifteen = sixteen.substr(0, timelib::abbreviation::capacity);
  const struct {
    std::string text;
    std::size_t offset;  // of the name's problem
    std::size_t length;
    const char* standard;
    const char* daylight;
  } cases[] = {
      {sixteen + "-1", 0, 16, "ABCDEFGHIJKLMNO", ""},
      {"<" + sixteen + ">-1", 1, 16, "ABCDEFGHIJKLMNO", ""},
      {"CET-1" + sixteen + ",M3.5.0,M10.5.0/3", 5, 16, "CET", "ABCDEFGHIJKLMNO"},
      {"CET-1<" + sixteen + ">,M3.5.0,M10.5.0/3", 6, 16, "CET", "ABCDEFGHIJKLMNO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const timelib::parsed_zone parsed = timelib::parse_posix_zone(c.text);
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_EQ(parsed.problems[0].code, problem_code::posix_name_too_long) << parsed.problems[0].message;
    EXPECT_EQ(parsed.problems[0].offset, c.offset);
    EXPECT_EQ(parsed.problems[0].length, c.length);
    EXPECT_EQ(parsed.value.standard_name(), c.standard);
    EXPECT_EQ(parsed.value.daylight_name(), c.daylight);
    EXPECT_EQ(parsed.value.standard_offset().count(), 3600);
    const timelib::local_time_info summer =
        parsed.value.to_local(std::chrono::sys_seconds{std::chrono::seconds{1000000000}});  // 2001-09-09
    EXPECT_EQ(summer.name.view(), *c.daylight != '\0' ? c.daylight : c.standard);
  }
  EXPECT_TRUE(timelib::parse_posix_zone("<" + fifteen + ">-1").problems.empty());
}

}  // namespace
