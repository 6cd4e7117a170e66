// SPDX-License-Identifier: MIT
// Calendar conversion: gmtime() and localtime() against the C library over
// the whole range, the changes of 1997 to the second, the edges of the range, the shared
// result record, and the shifts that leave one day.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "tests/support/fresh_library.h"
#include "tests/support/host_tz.h"
#include "tests/support/libc_oracle.h"
#include "timelib/civil.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

using varnel_test::describe;
using varnel_test::rule_fields;

// A broken-down time written the way people read one.
std::string reading(int year, int month, int day, int hour, int minute, int second, int wday, int yday, int isdst) {
  // Takes the month from 1 and the full year, which struct tm stores from 0 and from 1900; yday
  // stays as tm has it, 0 for 1 January. The result is text, so it can also be compared with the
  // "null" that describe() gives for no result.
  const timelib::tm value{second, minute, hour, day, month - 1, year - 1900, wday, yday, isdst};
  return describe(&value);
}

class Gmtime : public varnel_test::fresh_library {};

// Counts in 64 bits, because the step past the last day would overflow a 32-bit value. That day is
// cut short at INT32_MAX, 03:14:07, so its end is clipped to that second.
TEST_F(Gmtime, AgreesWithTheCLibraryOnEveryDaysFirstAndLastSecond) {
  for (std::int64_t day_start = 0; day_start <= INT32_MAX; day_start += 86400) {
    ASSERT_TRUE(varnel_test::agrees_with_libc_gmtime(static_cast<timelib::time_t>(day_start)));
    const std::int64_t day_end = std::min<std::int64_t>(day_start + 86399, INT32_MAX);
    ASSERT_TRUE(varnel_test::agrees_with_libc_gmtime(static_cast<timelib::time_t>(day_end)));
  }
}

// The fixed seed repeats the same sequence from run to run, so a failure can be reproduced.
TEST_F(Gmtime, AgreesWithTheCLibraryOnRandomSeconds) {
  std::mt19937 generator(19970414);
  std::uniform_int_distribution<timelib::time_t> any_second(0, INT32_MAX);
  for (int i = 0; i < 300000; ++i) ASSERT_TRUE(varnel_test::agrees_with_libc_gmtime(any_second(generator)));
}

TEST_F(Gmtime, HasNoResultForANegativeValueOrANullPointer) {
  std::mt19937 generator(2038);
  std::uniform_int_distribution<timelib::time_t> any_negative(INT32_MIN, -1);
  for (int i = 0; i < 10000; ++i) {
    const timelib::time_t t = any_negative(generator);
    ASSERT_EQ(timelib::gmtime(&t), nullptr) << t;
  }
  // Random draws can't be counted on to hit the two ends of the negative range, so both are tried
  // by name.
  for (const timelib::time_t t : {-1, INT32_MIN}) EXPECT_EQ(timelib::gmtime(&t), nullptr) << t;
  EXPECT_EQ(timelib::gmtime(nullptr), nullptr);
}

TEST_F(Gmtime, EdgesOfTheRangeAndOfLeapYears) {
  // 2000 is a leap year although it divides by 100, because it divides by 400. So day 59, counted
  // from 0, is 29 February, 1 March is day 60 and 31 December day 365.
  const struct {
    timelib::time_t t;
    std::string expected;
  } cases[] = {
      {0, reading(1970, 1, 1, 0, 0, 0, 4, 0, 0)},
      {INT32_MAX, reading(2038, 1, 19, 3, 14, 7, 2, 18, 0)},
      {951782400, reading(2000, 2, 29, 0, 0, 0, 2, 59, 0)},
      {951868800, reading(2000, 3, 1, 0, 0, 0, 3, 60, 0)},
      {978307199, reading(2000, 12, 31, 23, 59, 59, 0, 365, 0)},
      {861023107, reading(1997, 4, 14, 13, 5, 7, 1, 103, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(timelib::gmtime(&c.t)), c.expected) << c.t;
}

class Localtime : public varnel_test::fresh_library {
 protected:
  // The variable has to be set before tzset(), which turns it into the active rules.
  void use_tz(const char* tz) {
    set_tz(tz);
    timelib::tzset();
  }
  std::string local(timelib::time_t t) { return describe(timelib::localtime(&t)); }
};

// 861023107 is 13:05:07 UTC. Five hours west makes it 08:05:07, and the built-in rules add an hour
// of daylight time. tm_isdst is 2 with daylight time in force and -1 when the zone has no daylight
// name.
TEST_F(Localtime, April1997UnderTheBuiltInRulesIsDaylightTimeAndWithoutADaylightNameIsNot) {
  EXPECT_EQ(local(861023107), reading(1997, 4, 14, 9, 5, 7, 1, 103, 2));
  use_tz("EST5");
  EXPECT_EQ(local(861023107), reading(1997, 4, 14, 8, 5, 7, 1, 103, -1));
}

TEST_F(Localtime, GermanChangesOf1997ToTheSecond) {
  // Daylight time runs from the last Sunday of March at 7200 s, 02:00 standard time, to the last
  // Sunday of October at 10800 s, 03:00 daylight time, and is 3600 s ahead. tm_isdst is 1 for the
  // first hour after the spring change and 2 from then on. In autumn the hour from 02:00 comes
  // twice, and only tm_isdst, 2 and then 0, tells the two apart.
  use_tz("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
  const struct {
    timelib::time_t t;
    std::string expected;
  } cases[] = {
      {859683599, reading(1997, 3, 30, 1, 59, 59, 0, 88, 0)},   {859683600, reading(1997, 3, 30, 3, 0, 0, 0, 88, 1)},
      {859687199, reading(1997, 3, 30, 3, 59, 59, 0, 88, 1)},   {859687200, reading(1997, 3, 30, 4, 0, 0, 0, 88, 2)},
      {877827599, reading(1997, 10, 26, 2, 59, 59, 0, 298, 2)}, {877827600, reading(1997, 10, 26, 2, 0, 0, 0, 298, 0)},
      {877831200, reading(1997, 10, 26, 3, 0, 0, 0, 298, 0)},   {1000000000, reading(2001, 9, 9, 3, 46, 40, 0, 251, 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(local(c.t), c.expected) << c.t;
}

// Both instants are 23:30 on 31 December in standard time, ten hours east. The extra hour must
// carry into day, month and year and set tm_yday back to 0, from 364 in 1997 and from 365 in 1996.
TEST_F(Localtime, DaylightShiftCarriesAcrossTheYearsEnd) {
  use_tz("AES-10ADT,10,1,0,7200,3,-1,0,10800,3600");
  EXPECT_EQ(local(883575000), reading(1998, 1, 1, 0, 30, 0, 4, 0, 2));  // from day 364 of a common year
  EXPECT_EQ(local(852039000), reading(1997, 1, 1, 0, 30, 0, 3, 0, 2));  // from day 365 of a leap year
}

// The range is set by local standard time, which must lie from 0 to INT32_MAX. Five hours west,
// 17999 gives -1 and has no result. An hour east, 2147480047 gives exactly INT32_MAX and is the
// last value that has one.
TEST_F(Localtime, EdgesOfTheRange) {
  EXPECT_EQ(local(17999), "null");  // before 1970 in local standard time
  EXPECT_EQ(local(18000), reading(1970, 1, 1, 0, 0, 0, 4, 0, 0));
  EXPECT_EQ(local(-1), "null");

  use_tz("CET-1");
  EXPECT_EQ(local(-2), reading(1970, 1, 1, 0, 59, 58, 4, 0, -1));
  EXPECT_EQ(local(-1), "null");  // -1 is no time, even where its local time would exist
  EXPECT_EQ(local(INT32_MAX), "null");
  EXPECT_EQ(local(2147480047), reading(2038, 1, 19, 3, 14, 7, 2, 18, -1));
  EXPECT_EQ(timelib::localtime(nullptr), nullptr);
}

TEST_F(Localtime, OffsetsBeyondADayEitherWayFallBackToFiveHoursWest) {
  const struct {
    const char* tz;
    // Offsets are in seconds west. Exactly a day is accepted, but 24:01 is 86460 and falls back to
    // 18000. The minus sign covers the hours alone: "-24:01" is -86400 + 60 = -86340, while
    // "-24:-01" is -86460 and falls back. The seconds in "-24:00:-30" don't change the result.
    // 596524 hours are 2147486400 seconds, just past what 32 bits hold.
    std::int32_t offset;
  } cases[] = {{"XYZ24", 86400},      {"XYZ-24", -86400},        {"XYZ24:01", 18000}, {"XYZ-24:-01", 18000},
               {"XYZ-24:01", -86340}, {"XYZ-24:00:-30", -86400}, {"XYZ596524", 18000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    use_tz(c.tz);
    EXPECT_EQ(timelib::local_utc_offset(*timelib::active_tz_rules), c.offset);
    const timelib::time_t t = 1000000000;
    const timelib::time_t shifted = t - c.offset;
    // Copied out of the shared record, because the localtime() call below writes its own result
    // there and a pointer would end up comparing the record with itself.
    timelib::tm expected = *timelib::gmtime(&shifted);
    // gmtime() reports 0 here, but these zones have no daylight name, which localtime() reports
    // differently.
    expected.tm_isdst = timelib::dst_no_zone;
    EXPECT_EQ(local(t), describe(&expected));
  }
}

using LocaltimeAgainstLibc = varnel_test::zone_under_test;

// Starts a day before 1970, so that negative values with a local time in 1970, as zones east of
// UTC have, are compared as well.
TEST_P(LocaltimeAgainstLibc, EveryHourFrom1970To2037) {
  // Has a name so that it lives until the test ends; an unnamed temporary would be destroyed
  // before the loop ran.
  const varnel_test::scoped_host_tz host_tz(GetParam().posix);
  for (std::int64_t t = -86400; t <= INT32_MAX; t += 3600) {
    ASSERT_TRUE(varnel_test::agrees_with_libc_localtime(static_cast<timelib::time_t>(t)));
  }
}

TEST_P(LocaltimeAgainstLibc, EverySecondWithinTwoHoursOfEachChangeOfTime) {
  const varnel_test::scoped_host_tz host_tz(GetParam().posix);
  const std::vector<timelib::time_t> changes = varnel_test::libc_changes_of_time();
  const bool has_daylight_time = timelib::active_tz_rules->dst_name[0] != '\0';
  // Two changes a year for the 68 years from 1970 to 2037. Without this check an empty list would
  // pass with nothing compared.
  EXPECT_EQ(changes.size(), has_daylight_time ? 2u * 68u : 0u);
  for (const timelib::time_t change : changes) {
    for (timelib::time_t t = change - 7200; t <= change + 7200; ++t) {
      ASSERT_TRUE(varnel_test::agrees_with_libc_localtime(t));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, LocaltimeAgainstLibc, ::testing::ValuesIn(varnel_test::equivalent_zones()),
                         [](const auto& row) { return std::string(row.param.label); });

class SharedRecord : public varnel_test::fresh_library {};

int heap_requests = 0;
// Stands in for heap_allocate: it counts the requests and refuses them.
void* refusing_heap(std::size_t) {
  ++heap_requests;
  return nullptr;
}

TEST_F(SharedRecord, AFailedHeapRequestGivesNoResultAndIsAskedAgainNextTime) {
  const timelib::heap_request real_heap = timelib::heap_allocate;
  // Forgets the record so that the next conversion has to ask the heap for one.
  timelib::tm_buffer = nullptr;
  timelib::heap_allocate = refusing_heap;
  heap_requests = 0;
  const timelib::time_t t = 0;
  EXPECT_EQ(timelib::gmtime(&t), nullptr);
  EXPECT_EQ(timelib::localtime(&t), nullptr);
  // One request from each call: the failure leaves tm_buffer null, so the second call asks again
  // and doesn't remember the refusal.
  EXPECT_EQ(heap_requests, 2);
  EXPECT_EQ(timelib::tm_buffer, nullptr);

  // The real allocator has to be back before this call, which must now succeed and keep the record
  // it obtains.
  timelib::heap_allocate = real_heap;
  const timelib::tm* result = timelib::gmtime(&t);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result, timelib::tm_buffer);
}

// The record is obtained before the pointer is looked at, so even a call that returns null leaves
// tm_buffer set.
TEST_F(SharedRecord, AFirstCallWithNoValueStillObtainsTheRecord) {
  timelib::tm_buffer = nullptr;
  EXPECT_EQ(timelib::localtime(nullptr), nullptr);
  EXPECT_NE(timelib::tm_buffer, nullptr);
}

TEST_F(SharedRecord, GmtimeAndLocaltimeShareOneRecordAndAFailureLeavesItAlone) {
  const timelib::time_t t = 861023107;
  timelib::tm* local = timelib::localtime(&t);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->tm_hour, 9);
  // Overwrites what the earlier pointer shows: local->tm_hour turns from 9 to 13 although nothing
  // wrote through local. A caller who needs both results must copy the first.
  timelib::tm* universal = timelib::gmtime(&t);
  EXPECT_EQ(universal, local);
  EXPECT_EQ(local->tm_hour, 13);

  const std::string before = describe(universal);
  const timelib::time_t refused[] = {-1, -5, 100};  // 100 is before 1970 in local standard time
  EXPECT_EQ(timelib::gmtime(&refused[0]), nullptr);
  EXPECT_EQ(timelib::gmtime(&refused[1]), nullptr);
  EXPECT_EQ(timelib::localtime(&refused[2]), nullptr);
  EXPECT_EQ(describe(timelib::tm_buffer), before);
}

// Daylight time ahead by less than nothing or by more than a day: the time
// moves by exactly the shift, or there is no reading.
class UnusualShifts : public varnel_test::fresh_library {
 protected:
  // The base class prepares the library first, then the fixture puts its own rules in place. They
  // are a copy of the built-in ones, so set_rule() leaves those untouched, and localtime() sees a
  // changed rule without tzset(). A zero offset makes standard time equal to UTC.
  void SetUp() override {
    fresh_library::SetUp();
    rules_ = timelib::builtin_tz_rules;
    rules_.utc_offset_minutes = 0;
    timelib::active_tz_rules = &rules_;
  }
  std::string local(timelib::time_t t) { return describe(timelib::localtime(&t)); }
  timelib::tz_rules rules_{};
};

// The 1970 limit applies to standard time before the shift. 1800 is 00:30 on 1 January 1970 and
// has a result, although an hour back lands in 1969.
TEST_F(UnusualShifts, ANegativeShiftMovesTheTimeBackIntoTheDayBefore) {
  varnel_test::set_rule(rules_, {1, 0, 1, 0, 12, 0, 31, 86399, -3600});      // all year but the last second
  EXPECT_EQ(local(866334600), reading(1997, 6, 14, 23, 30, 0, 6, 164, 2));   // 1997-06-15 00:30 standard
  varnel_test::set_rule(rules_, {10, 1, 0, 7200, 3, -1, 0, 10800, -3600});   // spans the year's end
  EXPECT_EQ(local(883614600), reading(1997, 12, 31, 23, 30, 0, 3, 364, 2));  // 1998-01-01 00:30 standard
  EXPECT_EQ(local(1800), reading(1969, 12, 31, 23, 30, 0, 3, 364, 2));       // 1970-01-01 00:30 standard
}

TEST_F(UnusualShifts, AShiftOfMoreThanADayMovesTheTimeByAsManyDays) {
  // The shift is 49 hours: 15 June 12:00 becomes 17 June 13:00, and 30 December 20:00 becomes 1
  // January 21:00 in the next year.
  varnel_test::set_rule(rules_, {1, 0, 1, 0, 12, 0, 31, 0, 2 * 86400 + 3600});
  EXPECT_EQ(local(866376000), reading(1997, 6, 17, 13, 0, 0, 2, 167, 2));  // 1997-06-15 12:00 standard
  EXPECT_EQ(local(883512000), reading(1998, 1, 1, 21, 0, 0, 4, 0, 2));     // 1997-12-30 20:00 standard
}

TEST_F(UnusualShifts, AShiftBeyondTheExactCalendarGivesNoReadingAndLeavesTheRecordAlone) {
  const timelib::time_t anchor = 0;
  // Fills the record with a known result first, so that the last check can tell whether a refused
  // conversion wrote to it.
  const std::string before = describe(timelib::gmtime(&anchor));
  varnel_test::set_rule(rules_, {1, 0, 1, 0, 12, 0, 31, 0, INT32_MAX});
  EXPECT_EQ(local(2000000000), "null");  // 2033 plus 68 years is past 2099
  varnel_test::set_rule(rules_, {1, 0, 1, 0, 12, 0, 31, 0, INT32_MIN});
  EXPECT_EQ(local(1000000), "null");  // 1970 less 68 years is before 1904
  EXPECT_EQ(describe(timelib::tm_buffer), before);
}

}  // namespace

// The year of an instant, found through the era's table (as the library is
// usually built) and by arithmetic (as a build for size finds it): both
// agree with the calendar's split at every day of an era, on either side of
// each midnight.
TEST(LocateSecond, TableAndArithmeticAgreeWithTheSplitOnEveryDayOfAnEra) {
  namespace civil = timelib::civil;
  // A year can begin only at a midnight, so the first and last second of a day are enough to catch
  // a boundary that is off by one second in either direction.
  for (std::int64_t day = 0; day < civil::days_per_era; ++day) {
    const std::int64_t midnight = day * civil::seconds_per_day;  // from 2000-01-01
    for (const std::int64_t in_era : {midnight, midnight + civil::seconds_per_day - 1}) {
      // split_days() counts days from another origin than the era does, so the anchor is added
      // first. Its result is the reference for both ways of finding the year.
      const civil::civil_day date = civil::split_days(civil::detail::era_anchor_days + day);
      // in_era - midnight is 0 or 86399, the second within the day, which is added to the seconds
      // of the year's full days before it.
      const std::int64_t second_of_year = date.day_of_year * civil::seconds_per_day + (in_era - midnight);
      const civil::year_second table = civil::detail::locate_in_era_by_table(in_era);
      const civil::year_second arithmetic = civil::detail::locate_in_era_by_arithmetic(in_era);
      for (const civil::year_second& found : {table, arithmetic}) {
        ASSERT_EQ(found.leap, date.leap) << in_era;
        ASSERT_EQ(found.first_weekday, date.first_weekday) << in_era;
        ASSERT_EQ(found.second_of_year, second_of_year) << in_era;
      }
    }
  }
}
