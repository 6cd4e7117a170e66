// SPDX-License-Identifier: MIT
// Clock reading: time() over a supplied clock reading, and local_tm_to_time()
// with its normalisation, its treatment of skipped and doubled readings, and
// the round trip through localtime() for every reading the clock shows once.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "tests/support/fresh_library.h"
#include "tests/support/host_tz.h"
#include "tests/support/libc_oracle.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

using varnel_test::describe;

// State shared by the whole suite: a test writes it, directly or through time_at(), and
// supplied_clock() hands it on when timelib::time() asks. SetUp() doesn't reset it, so a test has
// to supply its own reading before calling time().
timelib::clock_reading supplied_reading{};
bool reading_available = true;

// Stands in for the machine's clock. On failure it leaves the caller's reading untouched, so the
// false result is the only sign that there is no time.
bool supplied_clock(timelib::clock_reading& reading) {
  if (!reading_available) return false;
  reading = supplied_reading;
  return true;
}

class Clock : public varnel_test::fresh_library {
 protected:
  void SetUp() override {
    fresh_library::SetUp();
    timelib::read_clock = supplied_clock;
    // One test leaves this false; without the reset here, every later test in the same process
    // would get -1 from time().
    reading_available = true;
  }
  // Changing TZ alone isn't enough: the library takes up the new zone when tzset() runs. Tests
  // that never call this run on the built-in zone, five hours west of Greenwich.
  void use_tz(const char* tz) {
    set_tz(tz);
    timelib::tzset();
  }
  static timelib::time_t time_at(timelib::clock_reading reading) {
    supplied_reading = reading;
    return timelib::time(nullptr);
  }
  // The universal time of a result, to read the tables by.
  static std::string universal(timelib::time_t t) {
    // gmtime() gives no result for the -1 of a refused reading, which is why the tables pair an
    // expected -1 with "none".
    const timelib::tm* value = timelib::gmtime(&t);
    if (value == nullptr) return "none";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", value->tm_year + 1900, value->tm_mon + 1,
                  value->tm_mday, value->tm_hour, value->tm_min, value->tm_sec);
    return text;
  }
};

struct reading_case {
  timelib::clock_reading reading;
  timelib::time_t expected;
  const char* universal;  // "none" when there is no time
};

TEST_F(Clock, GermanReadingsAroundThe1997ChangesAndTheRangesEnds) {
  // The last Sunday in March at 7200 seconds, the last Sunday in October at 10800, and a shift of
  // 3600. On 30 March 02:30 is second 9000, inside the skipped hour, so only the one-hour offset
  // comes off: 01:30 universal. 03:30 is daylight time and loses two hours, which gives the same
  // instant.
  use_tz("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
  const reading_case cases[] = {
      {{1997, 1, 15, 13, 0, 0}, 853329600, "1997-01-15 12:00:00"},
      {{1997, 3, 30, 1, 59, 59}, 859683599, "1997-03-30 00:59:59"},
      {{1997, 3, 30, 2, 30, 0}, 859685400, "1997-03-30 01:30:00"},  // skipped: taken as standard time
      {{1997, 3, 30, 3, 30, 0}, 859685400, "1997-03-30 01:30:00"},
      {{1997, 6, 15, 14, 0, 0}, 866376000, "1997-06-15 12:00:00"},
      {{1997, 10, 26, 1, 59, 59}, 877823999, "1997-10-25 23:59:59"},
      {{1997, 10, 26, 2, 30, 0}, 877825800, "1997-10-26 00:30:00"},  // shown twice: the daylight-time one
      {{1997, 10, 26, 3, 0, 0}, 877831200, "1997-10-26 02:00:00"},
      {{1970, 1, 1, 0, 30, 0}, -1, "none"},  // before the epoch
      {{1970, 1, 1, 1, 0, 0}, 0, "1970-01-01 00:00:00"},
      {{2037, 12, 31, 23, 59, 59}, 2145913199, "2037-12-31 22:59:59"},
      {{2038, 1, 1, 0, 0, 0}, -1, "none"},  // year out of range, though time_t goes on
      {{2001, 9, 9, 3, 46, 40}, 1000000000, "2001-09-09 01:46:40"},
  };
  for (const reading_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reading.year << '-' << c.reading.month << '-' << c.reading.day << ' '
                                      << c.reading.hours << ':' << c.reading.minutes << ':' << c.reading.seconds);
    const timelib::time_t t = time_at(c.reading);
    EXPECT_EQ(t, c.expected);
    EXPECT_EQ(universal(t), c.universal);
  }
}

TEST_F(Clock, BuiltInReadingsAroundThe1997ChangesAndTheEpoch) {
  // No use_tz() here, so the built-in rule applies, with its changes an hour earlier in the day
  // than the German ones. The skipped 01:30 in April adds five hours and gives 06:30; the doubled
  // 01:30 in October adds the four of daylight time and gives 05:30.
  const reading_case cases[] = {
      {{1997, 4, 14, 9, 5, 7}, 861023107, "1997-04-14 13:05:07"},
      {{1997, 4, 6, 1, 30, 0}, 860308200, "1997-04-06 06:30:00"},    // skipped
      {{1997, 10, 26, 1, 30, 0}, 877843800, "1997-10-26 05:30:00"},  // shown twice
      {{1997, 10, 26, 2, 0, 0}, 877849200, "1997-10-26 07:00:00"},
      {{1970, 1, 1, 0, 0, 0}, 18000, "1970-01-01 05:00:00"},
      {{1999, 12, 31, 19, 0, 0}, 946684800, "2000-01-01 00:00:00"},
  };
  for (const reading_case& c : cases) {
    SCOPED_TRACE(c.universal);
    const timelib::time_t t = time_at(c.reading);
    EXPECT_EQ(t, c.expected);
    EXPECT_EQ(universal(t), c.universal);
  }
}

TEST_F(Clock, WithoutADaylightNameTheReadingIsPlusTheOffsetWhateverTheRule) {
  use_tz("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");  // leaves a rule behind
  use_tz("EST5");
  // 14 April falls in daylight time under the rule left behind. Had that rule still counted, the
  // result would be 3600 less, 861023107.
  EXPECT_EQ(time_at({1997, 4, 14, 9, 5, 7}), 861026707);
}

TEST_F(Clock, OffsetsBeyondADayEitherWayFallBackToFiveHoursWest) {
  // One minute past 24 hours on either side. Both give 18000 for local midnight at the epoch, the
  // five hours of the fallback.
  for (const char* tz : {"XYZ24:01", "XYZ-24:-01"}) {
    SCOPED_TRACE(tz);
    use_tz(tz);
    EXPECT_EQ(time_at({1970, 1, 1, 0, 0, 0}), 18000);
  }
  // Exactly 24 hours is still accepted: local time runs a whole day ahead, so midnight on 2
  // January is the epoch itself.
  use_tz("XYZ-24");
  EXPECT_EQ(time_at({1970, 1, 2, 0, 0, 0}), 0);
}

TEST_F(Clock, StoresExactlyWhatItReturnsThroughAPointer) {
  timelib::time_t stored = 12345;
  supplied_reading = {1997, 4, 14, 9, 5, 7};
  EXPECT_EQ(timelib::time(&stored), 861023107);
  EXPECT_EQ(stored, 861023107);

  supplied_reading = {2038, 1, 1, 0, 0, 0};
  EXPECT_EQ(timelib::time(&stored), -1);
  EXPECT_EQ(stored, -1);

  // The refused reading has just stored -1, so a recognisable value is put back; otherwise a store
  // missed in the next call would go unnoticed.
  stored = 12345;
  reading_available = false;
  EXPECT_EQ(timelib::time(&stored), -1);
  EXPECT_EQ(stored, -1);
  EXPECT_EQ(timelib::time(nullptr), -1);
}

TEST_F(Clock, ANullReadingIsRefused) {
  EXPECT_EQ(timelib::local_tm_to_time(nullptr), -1);
}

TEST_F(Clock, ReadingsFarOutsideTheRangeAreRefusedWithoutOverflow) {
  // It is the year that decides. With five hours added, the last second of 1969 would be 17999, a
  // valid time, yet it is refused. INT32_MIN is there because taking 1900 from it would overflow
  // 32 bits.
  const timelib::clock_reading readings[] = {
      {INT32_MIN, 1, 1, 0, 0, 0}, {INT32_MAX, 12, 31, 23, 59, 59}, {1969, 12, 31, 23, 59, 59}, {2038, 1, 19, 3, 14, 7}};
  for (const auto& reading : readings) EXPECT_EQ(time_at(reading), -1) << reading.year;
}

class LocalTmToTime : public Clock {
 protected:
  // Takes the calendar month and year and converts them to tm's own counting, so month 0 becomes
  // -1. Weekday and day of the year start at zero, which lets a test see whether the call filled
  // them in.
  static timelib::tm reading(int year, int month, int day, int hour, int minute, int second, int isdst) {
    return {second, minute, hour, day, month - 1, year - 1900, 0, 0, isdst};
  }
};

TEST_F(LocalTmToTime, BringsTheMonthIntoRangeAndWritesItBack) {
  // Whole years are carried until the month lies in 0 to 11: month -13 of year 98 becomes -13 + 24
  // = 11 of year 96, and month 14 of year 96 becomes month 2 of year 97.
  const struct {
    timelib::tm given;
    int year, month;  // as written back
    timelib::time_t expected;
  } cases[] = {
      {{0, 0, 12, 15, -1, 98, 0, 0, 0}, 97, 11, 882205200},   // December 1997
      {{0, 0, 12, 15, -12, 98, 0, 0, 0}, 97, 0, 853347600},   // January 1997
      {{0, 0, 12, 15, -13, 98, 0, 0, 0}, 96, 11, 850669200},  // December 1996
      {{0, 0, 12, 15, 14, 96, 0, 0, 0}, 97, 2, 858445200},    // March 1997
      {{0, 0, 12, 15, 24, 96, 0, 0, 0}, 98, 0, 884883600},    // January 1998
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The call writes into its argument, so each row works on a copy.
    timelib::tm value = c.given;
    EXPECT_EQ(timelib::local_tm_to_time(&value), c.expected);
    EXPECT_EQ(value.tm_year, c.year);
    EXPECT_EQ(value.tm_mon, c.month);
  }
}

TEST_F(LocalTmToTime, DaysAndTimesPastTheirRangesCountOn) {
  timelib::tm january_32 = reading(1998, 1, 32, 12, 0, 0, 0);
  timelib::tm february_1 = reading(1998, 2, 1, 12, 0, 0, 0);
  EXPECT_EQ(timelib::local_tm_to_time(&january_32), timelib::local_tm_to_time(&february_1));
  // Comparing every field shows that the normalised date is written back, not just that the two
  // times agree.
  EXPECT_EQ(describe(&january_32), describe(&february_1));

  timelib::tm hour_minus_one = reading(1998, 2, 2, -1, 0, 0, 0);
  timelib::tm eleven_pm = reading(1998, 2, 1, 23, 0, 0, 0);
  EXPECT_EQ(timelib::local_tm_to_time(&hour_minus_one), timelib::local_tm_to_time(&eleven_pm));

  timelib::tm huge = reading(1998, 2, 1, INT32_MAX, INT32_MAX, INT32_MAX, 0);
  EXPECT_EQ(timelib::local_tm_to_time(&huge), -1);
  // INT32_MAX months carry 178956970 years into a year already at INT32_MAX, a sum that must not
  // wrap round into the accepted range.
  timelib::tm month_wraps_year = {0, 0, 0, 1, INT32_MAX, INT32_MAX, 0, 0, 0};
  EXPECT_EQ(timelib::local_tm_to_time(&month_wraps_year), -1);
}

TEST_F(LocalTmToTime, AYearOutOfRangeChangesNothingButTheMonth) {
  timelib::tm before_1970 = reading(1970, 0, 31, 23, 59, 59, 4);  // month -1: December 1969
  // Weekday and day of the year stay zero, although 31 December 1969 was a Wednesday and day 364:
  // after the month is carried, the refusal comes before anything else is written.
  const timelib::tm expected = {59, 59, 23, 31, 11, 69, 0, 0, 4};
  EXPECT_EQ(timelib::local_tm_to_time(&before_1970), -1);
  EXPECT_EQ(describe(&before_1970), describe(&expected));
}

TEST_F(LocalTmToTime, TheStateAskedForDecidesOnlyADoubledReading) {
  use_tz("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
  // 02:30 is second 9000, inside the doubled hour from 7200 to 10799. Standard time takes off one
  // hour, daylight time two, so the two answers lie 3600 apart. The state written back also
  // depends on the one asked for, even where the time is the same.
  const struct {
    int asked;
    timelib::time_t expected;
    int state;
  } doubled[] = {
      {timelib::dst_standard, 877829400, timelib::dst_standard},    // the later, standard-time one
      {timelib::dst_from_clock, 877825800, timelib::dst_in_force},  // the earlier, daylight-time one
      {timelib::dst_no_zone, 877825800, timelib::dst_end_window},
      {timelib::dst_start_window, 877825800, timelib::dst_end_window},
      {timelib::dst_in_force, 877825800, timelib::dst_end_window},
      {timelib::dst_end_window, 877825800, timelib::dst_end_window},
      {99, 877825800, timelib::dst_end_window},
  };
  for (const auto& c : doubled) {
    SCOPED_TRACE(c.asked);
    timelib::tm value = reading(1997, 10, 26, 2, 30, 0, c.asked);
    EXPECT_EQ(timelib::local_tm_to_time(&value), c.expected);
    const timelib::tm expected = {0, 30, 2, 26, 9, 97, 0, 298, c.state};
    EXPECT_EQ(describe(&value), describe(&expected));
  }
  // 14:00 in June occurs once, so whatever hint is given, the time is 12:00 universal and the
  // state is corrected to daylight time.
  for (const int asked : {0, 1, 2, 3, 4, -1}) {
    SCOPED_TRACE(asked);
    timelib::tm summer = reading(1997, 6, 15, 14, 0, 0, asked);
    EXPECT_EQ(timelib::local_tm_to_time(&summer), 866376000);
    EXPECT_EQ(summer.tm_isdst, timelib::dst_in_force);
  }
}

TEST_F(LocalTmToTime, ASkippedReadingShowsTheClockMovedOnAndCountsAsStandardTime) {
  use_tz("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
  timelib::tm skipped = reading(1997, 3, 30, 2, 30, 0, timelib::dst_from_clock);
  EXPECT_EQ(timelib::local_tm_to_time(&skipped), 859685400);
  // The hour written back is 3, what the clock shows at that instant, while the time is still
  // worked out from 02:30 less one hour. 30 March is day 88, counted from zero.
  const timelib::tm moved_on = {0, 30, 3, 30, 2, 97, 0, 88, timelib::dst_start_window};
  EXPECT_EQ(describe(&skipped), describe(&moved_on));
}

// For every instant, localtime() gives a reading; asking for that reading
// back, with the hint of whether it was daylight time, gives the instant.
class RoundTrip : public varnel_test::zone_under_test {
 protected:
  static ::testing::AssertionResult comes_back(timelib::time_t t) {
    const timelib::tm* local = timelib::localtime(&t);
    // Instants with no local reading, or whose local year is past 2037, count as passing, because
    // local_tm_to_time() refuses such years and nothing could come back.
    if (local == nullptr || local->tm_year + 1900 > 2037) return ::testing::AssertionSuccess();
    timelib::tm reading = *local;
    // The hint matters only in the doubled hour, where dst_from_clock selects the earlier instant
    // and dst_standard the later; without it one of the two could not come back.
    reading.tm_isdst = local->tm_isdst > 0 ? timelib::dst_from_clock : timelib::dst_standard;
    const timelib::time_t back = timelib::local_tm_to_time(&reading);
    if (back == t) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "t=" << t << " reads " << describe(timelib::localtime(&t))
                                         << " which gives back " << back;
  }
};

TEST_P(RoundTrip, EveryHourFrom1970To2037) {
  // The counter has 64 bits because the step after the last hour, 2147482800, goes to 2147486400,
  // past INT32_MAX; in 32 bits the loop could not end properly.
  for (std::int64_t t = 0; t <= INT32_MAX; t += 3600) ASSERT_TRUE(comes_back(static_cast<timelib::time_t>(t)));
}

TEST_P(RoundTrip, EverySecondAroundEachChangeOfTime) {
  // Has to be in place before libc_changes_of_time() is called and stay alive while its results
  // are used.
  const varnel_test::scoped_host_tz host_tz(GetParam().posix);
  for (const timelib::time_t change : varnel_test::libc_changes_of_time()) {
    // 4000 seconds on each side cover the full hour before and after a one-hour change, hence both
    // passes of a doubled hour, with 400 seconds to spare.
    for (timelib::time_t t = change - 4000; t <= change + 4000; ++t) ASSERT_TRUE(comes_back(t));
  }
}

// The label becomes part of the test's name, so GoogleTest needs it to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Zones, RoundTrip, ::testing::ValuesIn(varnel_test::equivalent_zones()),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
