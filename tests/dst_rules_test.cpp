// SPDX-License-Identifier: MIT
// Daylight-saving rule evaluation: the change days of a year, checked
// against the standard library's own calendar for every rule shape and
// year, and the four states around each change.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>

#include "tests/support/fresh_library.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

namespace chrono = std::chrono;
using varnel_test::rule_fields;

struct year_description {
  std::int32_t leap;
  std::int32_t base_day;  // day number of 31 December of the year before
};

// Worked out with std::chrono, independently of the library's arithmetic.
year_description describe(int year) {
  const chrono::sys_days day_zero{chrono::year{1904} / 1 / 1};
  const chrono::sys_days before{chrono::year{year - 1} / 12 / 31};
  return {chrono::year{year}.is_leap() ? 1 : 0, static_cast<std::int32_t>((before - day_zero).count())};
}

class DstRules : public varnel_test::fresh_library {
 protected:
  void SetUp() override {
    fresh_library::SetUp();
    rules_ = timelib::builtin_tz_rules;
    timelib::active_tz_rules = &rules_;
  }
  void use(const rule_fields& rule) { varnel_test::set_rule(rules_, rule); }

  timelib::tz_rules rules_{};
};

TEST_F(DstRules, Year1997StartsAfterDayNumber33968AndIsCommon) {
  EXPECT_EQ(describe(1997).base_day, 33968);
  EXPECT_EQ(describe(1997).leap, 0);
}

TEST_F(DstRules, ChangeDaysOf1997ForTheBuiltInGermanAndSouthernRules) {
  const struct {
    const char* label;
    rule_fields rule;
    std::int32_t start_day;
    std::int32_t end_day;
  } cases[] = {
      {"built-in: first Sunday in April, last Sunday in October", varnel_test::builtin_rule, 95, 298},
      {"German: last Sunday in March, last Sunday in October", varnel_test::german_rule, 88, 298},
      {"southern: first Sunday in October, last Sunday in March", {10, 1, 0, 7200, 3, -1, 0, 10800, 3600}, 277, 88},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    use(c.rule);
    const timelib::dst_change change = timelib::dst_change_days(*timelib::active_tz_rules, 0, 33968);
    EXPECT_EQ(change.start_day, c.start_day);
    EXPECT_EQ(change.end_day, c.end_day);
  }
}

TEST_F(DstRules, RuleShapesOf1997ThatAreEasyToGetWrong) {
  const struct {
    const char* label;
    std::int32_t month, week, day;
    std::int32_t expected;
  } cases[] = {
      {"June begins on a Sunday: week 1 is the 1st", 6, 1, 0, 151},
      {"August ends on a Sunday: week -1 is the 31st", 8, -1, 0, 242},
      {"September begins on a Monday: week 1 day 1 is the 8th", 9, 1, 1, 250},
      {"January begins on a Wednesday: week 1 day 3 is the 8th", 1, 1, 3, 7},
      {"October ends on a Friday: week -1 day 6 is 1 November", 10, -1, 6, 304},
      {"day 31 of April is 1 May", 4, 0, 31, 120},
      {"day 30 of February is 2 March", 2, 0, 30, 60},
      {"December week -1 day 6 is 3 January of the next year", 12, -1, 6, 367},
      {"week 4 of December day 6 runs into January", 12, 4, 6, 367},
      {"week -4 of March", 3, -4, 0, 67},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The same rule on both sides: each side must read its own fields.
    use({c.month, c.week, c.day, 0, c.month, c.week, c.day, 0, 0});
    const timelib::dst_change change = timelib::dst_change_days(*timelib::active_tz_rules, 0, 33968);
    EXPECT_EQ(change.start_day, c.expected);
    EXPECT_EQ(change.end_day, c.expected);
  }
}

// The day of the year a rule names, by std::chrono's calendar.
std::int32_t chrono_rule_day(int year, std::int32_t month, std::int32_t week, std::int32_t day) {
  const chrono::year y{year};
  const chrono::month m{static_cast<unsigned>(month)};
  chrono::sys_days named;
  if (week > 0) {
    named = chrono::sys_days{y / m / chrono::Sunday[1]} + chrono::days{7 * (week - 1) + day};
  } else if (week < 0) {
    named = chrono::sys_days{y / m / chrono::Sunday[chrono::last]} + chrono::days{7 * (week + 1) + day};
  } else {
    named = chrono::sys_days{y / m / 1} + chrono::days{day - 1};
  }
  return static_cast<std::int32_t>((named - chrono::sys_days{y / 1 / 1}).count());
}

// Every year of the proleptic calendar from 1 to 9999, not only those a
// time_t reaches: the zone value applies the same rule core to all of them.
TEST_F(DstRules, EveryRuleShapeInEveryYearFrom1To9999AgreesWithTheStandardCalendar) {
  for (int year = 1; year <= 9999; ++year) {
    const year_description described = describe(year);
    for (std::int32_t month = 1; month <= 12; ++month) {
      for (std::int32_t week = -4; week <= 4; ++week) {
        const std::int32_t first_day = week == 0 ? 1 : 0;
        const std::int32_t last_day = week == 0 ? 31 : 6;
        for (std::int32_t day = first_day; day <= last_day; ++day) {
          use({month, week, day, 0, 12 - month + 1, -week, first_day, 0, 0});
          const timelib::dst_change change =
              timelib::dst_change_days(*timelib::active_tz_rules, described.leap, described.base_day);
          ASSERT_EQ(change.start_day, chrono_rule_day(year, month, week, day))
              << year << ": month " << month << " week " << week << " day " << day;
          ASSERT_EQ(change.end_day, chrono_rule_day(year, 12 - month + 1, -week, first_day));
        }
      }
    }
  }
}

// A record built by hand may hold what tzset() never stores. The month alone
// indexes a table and is taken as the nearest in range; the week and day go
// into the formula as they are, and its sums wrap at 32 bits.
TEST_F(DstRules, FieldsOutsideWhatTzsetStoresFollowTheFormulaAndOnlyTheMonthIsClamped) {
  // In 2000 (a leap year) 1 April is day 91 and a Saturday, so the first
  // Sunday is day 92; 1 October is day 274 and the last Sunday is day 302.
  const auto wrapped = [](std::int64_t sum) { return static_cast<std::int32_t>(sum); };
  const struct {
    const char* label;
    rule_fields stored;
    std::int32_t start_day;
    std::int32_t end_day;
  } cases[] = {
      {"months 0 and 13 read as 1 and 12", {0, 1, 0, 0, 13, -1, 0, 0, 0}, 1, 365},
      {"week 5, and week -1 three days before its Sunday", {4, 5, 0, 0, 10, -1, -3, 0, 0}, 120, 299},
      {"day 10 after the first Sunday, day 9 after the last", {4, 1, 10, 0, 10, -1, 9, 0, 0}, 102, 311},
      {"day 0 and day 99 of the month", {4, 0, 0, 0, 10, 0, 99, 0, 0}, 90, 372},
      {"weeks and days at the ends of 32 bits",
       {4, INT32_MAX, INT32_MAX, 0, 10, INT32_MIN, INT32_MIN, 0, 0},
       wrapped(92 + 7 * (std::int64_t{INT32_MAX} - 1) + INT32_MAX),
       wrapped(302 + 7 * (std::int64_t{INT32_MIN} + 1) + INT32_MIN)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    use(c.stored);
    const timelib::dst_change found = timelib::dst_change_days(*timelib::active_tz_rules, 1, describe(2000).base_day);
    EXPECT_EQ(found.start_day, c.start_day);
    EXPECT_EQ(found.end_day, c.end_day);
  }
}

struct moment {
  std::int32_t day;
  std::int32_t seconds;
  std::int32_t as_instant;  // report_end_window false
  std::int32_t as_reading;  // report_end_window true
};

void expect_states(std::int32_t start_day, std::int32_t end_day, std::initializer_list<moment> moments) {
  for (const moment& m : moments) {
    SCOPED_TRACE(::testing::Message() << "day " << m.day << " second " << m.seconds);
    EXPECT_EQ(timelib::classify_dst(*timelib::active_tz_rules, start_day, end_day, m.day, m.seconds, false),
              m.as_instant);
    EXPECT_EQ(timelib::classify_dst(*timelib::active_tz_rules, start_day, end_day, m.day, m.seconds, true),
              m.as_reading);
  }
}

TEST_F(DstRules, BuiltInRuleStatesAroundBothChangesOf1997) {
  use(varnel_test::builtin_rule);
  expect_states(95, 298,
                {{0, 0, 0, 0},
                 {94, 86399, 0, 0},
                 {95, 0, 0, 0},
                 {95, 3599, 0, 0},
                 {95, 3600, 1, 1},
                 {95, 7199, 1, 1},
                 {95, 7200, 2, 2},
                 {95, 86399, 2, 2},
                 {96, 0, 2, 2},
                 {200, 43200, 2, 2},
                 {297, 86399, 2, 2},
                 {298, 0, 2, 2},
                 {298, 3599, 2, 2},
                 {298, 3600, 0, 3},
                 {298, 7199, 0, 3},
                 {298, 7200, 0, 0},
                 {298, 86399, 0, 0},
                 {299, 0, 0, 0},
                 {364, 86399, 0, 0}});
}

TEST_F(DstRules, GermanRuleStatesAroundBothChangesOf1997) {
  use(varnel_test::german_rule);
  expect_states(88, 298,
                {{88, 7199, 0, 0},
                 {88, 7200, 1, 1},
                 {88, 10799, 1, 1},
                 {88, 10800, 2, 2},
                 {298, 7199, 2, 2},
                 {298, 7200, 0, 3},
                 {298, 10799, 0, 3},
                 {298, 10800, 0, 0}});
}

TEST_F(DstRules, SouthernRuleIsDaylightTimeAtBothEndsOfTheYear) {
  use({10, 1, 0, 7200, 3, -1, 0, 10800, 3600});
  expect_states(277, 88,
                {{0, 0, 2, 2},
                 {87, 86399, 2, 2},
                 {88, 7199, 2, 2},
                 {88, 7200, 0, 3},
                 {88, 10800, 0, 0},
                 {89, 0, 0, 0},
                 {276, 86399, 0, 0},
                 {277, 7199, 0, 0},
                 {277, 7200, 1, 1},
                 {277, 10800, 2, 2},
                 {278, 0, 2, 2},
                 {364, 86399, 2, 2}});
}

TEST_F(DstRules, StartAndEndOnTheSameDayAreDecidedInTheOrderOfTheTests) {
  // Start window after the end window: every test has its own stretch.
  use({5, 0, 10, 36000, 5, 0, 10, 7200, 3600});
  expect_states(129, 129,
                {{129, 0, 2, 2},
                 {129, 3599, 2, 2},
                 {129, 3600, 0, 3},
                 {129, 7199, 0, 3},
                 {129, 7200, 0, 0},
                 {129, 35999, 0, 0},
                 {129, 36000, 1, 1},
                 {129, 39599, 1, 1},
                 {129, 39600, 2, 2},
                 {128, 50000, 0, 0},
                 {130, 50000, 0, 0}});
  // Start before end: the tests for daylight time claim the whole day.
  use({5, 0, 10, 3600, 5, 0, 10, 36000, 3600});
  expect_states(129, 129, {{129, 0, 2, 2}, {129, 5000, 2, 2}, {129, 32400, 2, 2}, {129, 86399, 2, 2}});
}

TEST_F(DstRules, TimesAndShiftAtTheEdgesOfThirtyTwoBitsAreComparedExactly) {
  // Summed in 32 bits these would wrap negative and claim the whole day.
  use({4, 1, 0, INT_MAX, 10, -1, 0, INT_MIN, INT_MAX});
  expect_states(95, 298, {{95, 0, 0, 0}, {95, 86399, 0, 0}, {298, 0, 0, 0}, {298, 86399, 0, 0}, {200, 0, 2, 2}});
  use({4, 1, 0, INT_MIN, 10, -1, 0, INT_MAX, INT_MIN});
  expect_states(95, 298, {{95, 0, 2, 2}, {298, 86399, 2, 2}});
}

TEST_F(DstRules, AnInstantIsNeverReportedInTheEndWindow) {
  const rule_fields rules[] = {
      varnel_test::builtin_rule, varnel_test::german_rule, {10, 1, 0, 7200, 3, -1, 0, 10800, 3600}};
  for (const rule_fields& rule : rules) {
    use(rule);
    for (const int year : {1996, 1997}) {
      const year_description described = describe(year);
      const timelib::dst_change change =
          timelib::dst_change_days(*timelib::active_tz_rules, described.leap, described.base_day);
      for (std::int32_t day = 0; day <= 364 + described.leap; ++day) {
        for (std::int32_t seconds = 0; seconds < 86400; seconds += 7) {
          ASSERT_NE(
              timelib::classify_dst(*timelib::active_tz_rules, change.start_day, change.end_day, day, seconds, false),
              timelib::dst_end_window);
        }
      }
    }
  }
}

}  // namespace
