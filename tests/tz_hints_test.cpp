// SPDX-License-Identifier: MIT
// Where parse_zone() puts the blame for a rule number that isn't there: at
// the place it is missing, and an empty field that reads as 0 named before
// anything that follows from it. The classic reading itself is unchanged
// (tests/zone_test.cpp holds parse_zone() to tzset() value by value).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "timelib/zone.h"

namespace {

using timelib::problem_code;

struct expected {
  std::size_t offset;
  std::size_t length;
  problem_code code;
  const char* says;
};

TEST(RuleNumberHints, BlameTheRuleNumberWhereItIsMissing) {
  const struct {
    const char* value;
    std::vector<expected> problems;
    bool rule_kept;  // the value's own rule is in force
  } cases[] = {
      // POSIX dates where numbers belong: the start month is missing at
      // "M", not at the comma before it.
      {"CET-1CES,M3.5.0,M10.5.0/3",
       {{0, 25, problem_code::posix_syntax_in_value, "this is a POSIX TZ string"},
        {9, 1, problem_code::rule_field_missing, "dropped at \"M\", where the start month was expected"}},
       false},
      // Two commas: the end month is empty, between them.
      {"CET-1CDT,3,-1,0,7200,,-1,0,10800,3600",
       {{21, 0, problem_code::rule_field_missing, "the end month is empty"}},
       false},
      // An empty week reads as 0, which makes the day a day of the month:
      // said first, so the day's complaint reads right.
      {"CET-1CDT,3,,0,7200,10,-1,0,10800,3600",
       {{11, 0, problem_code::rule_field_empty, "the start week is empty: it reads as 0"},
        {12, 1, problem_code::rule_field_out_of_range, "start day \"0\", which must be 1 to 31 with week 0"}},
       false},
      // Read as days of the month, the rule holds, but not silently.
      {"CET-1CDT,3,,15,7200,10,,25,10800,3600",
       {{11, 0, problem_code::rule_field_empty, "the start week is empty"},
        {23, 0, problem_code::rule_field_empty, "the end week is empty"}},
       true},
      {"CET-1CDT,3,-,0,7200,10,-1,0,10800,3600",
       {{11, 1, problem_code::rule_field_empty, "the start week \"-\" has no digits: it reads as 0"},
        {13, 1, problem_code::rule_field_out_of_range, "start day"}},
       false},
      {"CET-1CDT,3,-1,0,7200,10,-1,0,10800,",
       {{35, 0, problem_code::rule_field_empty, "the shift is empty: it reads as 0"}},
       true},
      {"CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const timelib::parsed_zone parsed = timelib::parse_zone(c.value);
    ASSERT_EQ(parsed.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      const timelib::problem& found = parsed.problems[i];
      EXPECT_EQ(found.offset, c.problems[i].offset) << found.message;
      EXPECT_EQ(found.length, c.problems[i].length) << found.message;
      EXPECT_EQ(timelib::problem_code_name(found.code), timelib::problem_code_name(c.problems[i].code));
      EXPECT_NE(found.message.find(c.problems[i].says), std::string::npos) << found.message;
    }
    ASSERT_TRUE(parsed.value.tz());
    EXPECT_EQ(parsed.value.tz()->origin == timelib::rule_origin::text, c.rule_kept);
  }
}

}  // namespace
