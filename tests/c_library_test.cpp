// SPDX-License-Identifier: MIT
// How each C library reads a POSIX TZ string (timelib/c_library.h): the
// readings and reasons of the table's rows, and the local time a library
// shows. .ci/libc-readings holds the same predictions to the libraries
// themselves; these pin the cases that tell the rows apart.
#include "timelib/c_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "timelib/civil.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using timelib::c_library;
using timelib::problem_code;

// Days since 1970 times 86400, plus a second of the day that needs no separate hours and minutes:
// utc(2026, 1, 1, 4 * 3600 + 1800) is 04:30 UTC on New Year's Day.
sys_seconds utc(std::int64_t year, std::int32_t month, std::int32_t day, std::int64_t second_of_day = 0) {
  return sys_seconds{seconds{timelib::civil::days_from_civil(year, month, day) * 86400 + second_of_day}};
}

// Keeps the problems' order and any repeats, so comparing the result with a row's codes pins the
// sequence in which a reading reports its reasons, not just the set of them.
std::vector<problem_code> codes_of(const timelib::c_library_reading& reading) {
  std::vector<problem_code> codes;
  for (const timelib::problem& problem : reading.problems) codes.push_back(problem.code);
  return codes;
}

// One prediction: what a library makes of tz. The codes must be listed in the order the reading
// reports them.
struct reading_row {
  const char* why;
  c_library library;
  const char* tz;
  timelib::c_library_outcome outcome;
  std::vector<problem_code> codes;  // empty: as written
  const char* kept;                 // c_library_zone_text() when not as written and of rules; else ""
};

class Reading : public testing::TestWithParam<reading_row> {};

// Reads without a previous zone, so a library that falls back on its earlier value starts from the
// default one here. That is why newlib's "Europe/Berlin" row expects an offset of 0:00.
TEST_P(Reading, GivesTheLibrarysZoneAndItsReasons) {
  const reading_row& row = GetParam();
  SCOPED_TRACE(row.why);
  const timelib::c_library_reading reading = timelib::read_with(row.library, row.tz);
  EXPECT_EQ(reading.outcome, row.outcome);
  EXPECT_EQ(codes_of(reading), row.codes);
  // An empty kept leaves the zone unchecked: rows whose outcome is unknown or zone_file have no
  // rules to spell out. Outcome and codes are compared in either case.
  if (*row.kept != '\0') {
    EXPECT_EQ(timelib::c_library_zone_text(reading.zone), row.kept);
  }
  // A problem marks a stretch of the TZ string. It may end exactly at the string's end but not
  // past it, or a caller that quotes the stretch would read outside the string.
  for (const timelib::problem& problem : reading.problems) {
    EXPECT_LE(problem.offset + problem.length, std::string_view(row.tz).size()) << problem.message;
  }
}

using enum timelib::c_library_outcome;
// Offsets in a TZ string count westward, so "EST5" is 5:00 west and "-10:30" is 10:30 east. In
// newlib's reading of "<+1030>-10:30", "<" is the standard name and +1030 its offset, ">" the
// daylight name and -10:30 its offset; no rule follows, so the US one fills in. A daylight name
// without an offset, as in "EST5ABCDEFGHIJK", stands an hour ahead of standard time, here 4:00
// west.
const reading_row reading_rows[] = {
    {"every library reads an ordinary rule", c_library::newlib, "CET-1CEST,M3.5.0,M10.5.0/3", rules, {}, ""},
    {"picolibc reads quoted names", c_library::picolibc, "<+03>-3", rules, {}, ""},
    {"newlib reads \"<\" as a name and the digits as hours",
     c_library::newlib,
     "<+1030>-10:30",
     rules,
     {problem_code::libc_quoted_name},
     "\"<\" 1030:00 west; daylight \">\" 10:30 east from M3.2.0/2 to M11.1.0/2"},
    {"newlib-nano as newlib, past the quoted name to the US rule",
     c_library::newlib_nano,
     "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
     rules,
     {problem_code::libc_quoted_name, problem_code::libc_rule_missing},
     "\"<\" 3:00 east; daylight \">\" 3:00 west from M3.2.0/2 to M11.1.0/2"},
    {"a negative time falls on 1 January",
     c_library::picolibc,
     "EST5EDT,M3.5.0/-1,M10.5.0",
     rules,
     {problem_code::libc_negative_time},
     "\"EST\" 5:00 west; daylight \"EDT\" 4:00 west from 1 January 00:00 UTC to M10.5.0/2"},
    {"glibc reads a negative time", c_library::glibc, "EST5EDT,M3.5.0/-1,M10.5.0", rules, {}, ""},
    {"newlib keeps ten bytes of a name and reads on in it",
     c_library::newlib,
     "EST5ABCDEFGHIJK,M3.2.0,M11.1.0",
     rules,
     {problem_code::libc_name_too_long, problem_code::libc_rule_missing},
     "\"EST\" 5:00 west; daylight \"ABCDEFGHIJ\" 4:00 west from M3.2.0/2 to M11.1.0/2"},
    {"picolibc refuses a longer name whole",
     c_library::picolibc,
     "EST5ABCDEFGHIJK,M3.2.0,M11.1.0",
     rules,
     {problem_code::libc_name_too_long, problem_code::libc_unreadable},
     "\"\" 0:00 east"},
    {"musl keeps six bytes",
     c_library::musl,
     "ABCDEFGHIJKLM5",
     rules,
     {problem_code::libc_name_too_long},
     "\"ABCDEF\" 5:00 west"},
    {"musl's rule for a daylight name without one",
     c_library::musl,
     "EST5EDT",
     rules,
     {problem_code::libc_rule_missing},
     "\"EST\" 5:00 west; daylight \"EDT\" 4:00 west from 0/0 to 0/0"},
    {"glibc's rule for one comes from a file",
     c_library::glibc,
     "EST5EDT",
     unknown,
     {problem_code::libc_rule_missing},
     ""},
    {"glibc and musl read a zone name's file",
     c_library::musl,
     "Europe/Berlin",
     zone_file,
     {problem_code::libc_zone_file},
     ""},
    {"picolibc shows universal time for a zone name",
     c_library::picolibc,
     "CET",
     rules,
     {problem_code::libc_unreadable},
     "\"\" 0:00 east"},
    {"newlib keeps the previous value, named by ten bytes of the name",
     c_library::newlib,
     "Europe/Berlin",
     rules,
     {problem_code::libc_name_too_long, problem_code::libc_unreadable},
     "\"Europe/Ber\" 0:00 east"},
    {"newlib reads a two-letter name, which POSIX doesn't",
     c_library::newlib,
     "AB5CD",
     rules,
     {problem_code::posix_name_missing},
     "\"AB\" 5:00 west; daylight \"CD\" 4:00 west from M3.2.0/2 to M11.1.0/2"},
    {"every library is a year off at the turn of the year",
     c_library::glibc,
     "EST5EDT,0/0,J365/25",
     rules,
     {problem_code::libc_new_year},
     ""},
    {"every library reads a year whose end comes first as daylight time around it",
     c_library::picolibc,
     "AAA3BBB,J60/0,60/0",
     rules,
     {problem_code::libc_new_year},
     ""},
    {"newlib shows no daylight time at standard time's offset",
     c_library::newlib,
     "AAA0BBB0,M3.2.0,M11.1.0",
     rules,
     {problem_code::libc_daylight_same_offset},
     ""},
    {"a rule a library can't read whole",
     c_library::glibc,
     "EST5EDT,M13.1.0,M11.1.0",
     unknown,
     {problem_code::libc_reading_unknown},
     ""},
};
// Tests are named by row number because the why texts hold spaces and punctuation that GoogleTest
// doesn't accept in names. A row inserted in the middle renumbers those after it; the trace in the
// test body still prints the why.
INSTANTIATE_TEST_SUITE_P(Rows, Reading, testing::ValuesIn(reading_rows),
                         [](const testing::TestParamInfo<reading_row>& row) {
                           return "row" + std::to_string(row.index);
                         });

// The new name has replaced the old one by the time the missing offset ends the reading, so the
// resulting zone is a mixture: "CET" with the offsets, daylight name and rule of the value before.
TEST(Reading, NewlibKeepsThePreviousOffsetsAndRuleOfAValueWithoutAnOffset) {
  timelib::c_library_zone before;
  before.standard_name = "QQQ";
  // 9 and 10 hours are neither the zero of a default zone nor the -1 hour that "CET" might
  // suggest, so a match can only come from the previous value.
  before.standard_offset = 9 * 3600;
  before.has_daylight_time = true;
  before.daylight_name = "RRR";
  before.daylight_offset = 10 * 3600;
  // Written as a TZ rule, the start is M5.1.0/2 and the end M9.1.0/2. They differ from the US
  // rule, so newlib filling that in instead would fail the comparison.
  before.start = {{timelib::posix_day_form::month_week_day, 5, 1, 0, 7200}, false};
  before.end = {{timelib::posix_day_form::month_week_day, 9, 1, 0, 7200}, false};
  timelib::c_library_zone expected = before;
  expected.standard_name = "CET";
  EXPECT_EQ(timelib::read_with(c_library::newlib, "CET", before).zone, expected);
}

// What a library shows at one instant. The offset is in seconds east of UTC, the opposite sign to
// the TZ string: "EST5" gives -18000.
struct shown_row {
  const char* why;
  c_library library;
  const char* tz;
  sys_seconds at;
  std::int64_t offset;
  bool daylight;
  const char* name;
};

// musl's missing rule, 0/0 to 0/0, shows how start and end use different clocks. In 2026 daylight
// time starts at 00:00 standard time, 05:00 UTC, and ends at 00:00 daylight time, 04:00 UTC.
// Between the two lies the one hour of standard time, and the row at 04:30 UTC falls in it.
TEST(LocalTime, IsWhatTheLibraryShows) {
  // "EST5EDT,0/0,J365/25" means daylight time without a break: 25:00 on 31 December in daylight
  // time is 05:00 UTC on 1 January, the very instant the next year's 0/0 starts. At 01:00 UTC on 1
  // January 2027 a library that already applies 2027's rule finds its start four hours ahead and
  // shows EST. musl counts the first second of 2028 in 2027, whose daylight time still runs, and
  // so shows EDT.
  const shown_row rows[] = {
      // Measured on each library: the ones that tell its reading from the string's.
      {"newlib's invented daylight time", c_library::newlib, "<+03>-3", utc(2026, 6, 1), 10800, true, ">"},
      {"newlib's standard time, 3 h west", c_library::newlib, "<+03>-3", utc(2026, 1, 15), -10800, false, "<"},
      {"daylight from 1 January 00:00 UTC", c_library::newlib, "EST5EDT,M3.5.0/-1,M10.5.0", utc(2026, 1, 1), -14400,
       true, "EDT"},
      {"the second before it", c_library::newlib, "EST5EDT,M3.5.0/-1,M10.5.0", utc(2026, 1, 1) - seconds{1}, -18000,
       false, "EST"},
      {"both negative: no daylight time", c_library::picolibc, "EST5EDT,M3.5.0/-1,M10.5.0/-2", utc(2026, 7, 1), -18000,
       false, "EST"},
      {"musl: daylight time all year", c_library::musl, "EST5EDT", utc(2026, 12, 1), -14400, true, "EDT"},
      {"musl: but the hour before 1 January", c_library::musl, "EST5EDT", utc(2026, 1, 1, 4 * 3600 + 1800), -18000,
       false, "EST"},
      {"a year off: the first hours of the year in UTC", c_library::glibc, "EST5EDT,0/0,J365/25", utc(2027, 1, 1, 3600),
       -18000, false, "EST"},
      {"musl's first second of a leap year, in the year before", c_library::musl, "EST5EDT,0/0,J365/25",
       utc(2028, 1, 1), -14400, true, "EDT"},
      {"and of a common year, in its own", c_library::musl, "EST5EDT,0/0,J365/25", utc(2027, 1, 1), -18000, false,
       "EST"},
      {"the other libraries, in its own", c_library::glibc, "EST5EDT,0/0,J365/25", utc(2028, 1, 1), -18000, false,
       "EST"},
  };
  for (const shown_row& row : rows) {
    SCOPED_TRACE(row.why);
    const timelib::c_library_reading reading = timelib::read_with(row.library, row.tz);
    const timelib::local_time_info local = timelib::c_library_local_time(row.library, reading.zone, row.at);
    EXPECT_EQ(local.offset.count(), row.offset);
    // Compared as a yes or no, so a state other than in_force counts as no daylight time, whatever
    // the reason.
    EXPECT_EQ(local.state == timelib::daylight_state::in_force, row.daylight);
    EXPECT_EQ(local.name.view(), row.name);
  }
}

// Where a library reads a string as written, its local time is the
// string's as this library's own engine gives it: at every change from
// 2026 to 2037 and a second either side, and at each turn of the year.
TEST(LocalTime, OfAStringReadAsWrittenIsTheStringsOwn) {
  // Chosen to strain the arithmetic of changes: daylight time that spans the new year (NZST,
  // AEST), offsets with odd minutes, negative times, times of 24 hours and more up to 72, and all
  // three forms of a day (M, J and the plain number).
  const char* const strings[] = {"CET-1CEST,M3.5.0,M10.5.0/3",
                                 "NZST-12NZDT,M9.5.0,M4.1.0/3",
                                 "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",
                                 "EST5EDT,M3.2.0,M11.1.0",
                                 "<+0330>-3:30<+0430>,J79/24,J263/24",
                                 "ABC+3DEF,M4.2.0/72,M10.5.0",
                                 "EST5EDT,60/26,300/-3",
                                 "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
                                 "AEST-10AEDT,M10.1.0,M4.1.0/3"};
  // Counts the comparisons, since strings that a library doesn't read as written are skipped and a
  // test that skipped them all would otherwise pass.
  int compared = 0;
  for (const timelib::c_library_traits& library : timelib::c_libraries()) {
    for (const char* tz : strings) {
      // The empty third argument is the previous zone. The years match the span in which changes
      // are collected below.
      const timelib::c_library_reading reading = timelib::read_with(library.library, tz, {}, 2026, 2037);
      // A differing reading has a local time of its own: newlib takes "<-03>3<-02>" to start 3:00
      // east, where the string means 3:00 west.
      if (!reading.as_written()) continue;
      SCOPED_TRACE(std::string(library.name) + " " + tz);
      const timelib::zone zone = timelib::parse_posix_zone(tz).value;
      std::vector<sys_seconds> instants;
      // Runs to 2038 so that the turn at the end of 2037 is covered too, which makes 13 turns of
      // the year.
      for (std::int64_t year = 2026; year <= 2038; ++year) instants.push_back(utc(year, 1, 1));
      // Steps from one change to the next, so it ends only because next_transition() gives an
      // instant later than its argument, or none.
      for (auto change = zone.next_transition(utc(2026, 1, 1)); change && change->at < utc(2038, 1, 1);
           change = zone.next_transition(change->at)) {
        instants.push_back(change->at);
      }
      for (const sys_seconds change : instants) {
        for (const sys_seconds at : {change - seconds{1}, change, change + seconds{1}}) {
          const timelib::local_time_info expected = zone.to_local(at);
          const timelib::local_time_info shown = timelib::c_library_local_time(library.library, reading.zone, at);
          ASSERT_EQ(shown.offset, expected.offset) << at.time_since_epoch().count();
          ASSERT_EQ(shown.name, expected.name) << at.time_since_epoch().count();
          ++compared;
        }
      }
    }
  }
  // A pair of library and string that is read as written gives 13 turns and 24 changes, three
  // instants around each, or 111 comparisons. Nine pairs make 999, so at least ten must have been
  // compared.
  EXPECT_GT(compared, 1000);
}

// With offsets at the ends of the 64-bit range, adding one to an instant can overflow. The offset
// must still come back unaltered, and standard time's is the one expected at all three instants.
TEST(LocalTime, IsDefinedForAnyInstantAndAnyOffsetsOfTheRecord) {
  timelib::c_library_zone extreme;
  extreme.has_daylight_time = true;
  extreme.standard_offset = INT64_MAX;
  extreme.daylight_offset = INT64_MIN;
  for (const std::int64_t at : {INT64_MIN, std::int64_t{0}, INT64_MAX}) {
    EXPECT_EQ(timelib::c_library_local_time(c_library::glibc, extreme, sys_seconds{seconds{at}}).offset.count(),
              INT64_MAX);
  }
  const timelib::c_library_zone berlin = timelib::read_with(c_library::musl, "CET-1CEST,M3.5.0,M10.5.0/3").zone;
  // Berlin is ahead of UTC, so the last representable instant has no exact local time. The result
  // stays at INT64_MAX instead of wrapping round to a negative time.
  EXPECT_EQ(timelib::c_library_local_time(c_library::musl, berlin, sys_seconds{seconds{INT64_MAX}}).time,
            std::chrono::local_seconds{seconds{INT64_MAX}});
}

// The name has to lead back to the same library, and a name that isn't in the table gives no value
// instead of a default.
TEST(Libraries, AreNamedAsTheOptionTakesThem) {
  for (const timelib::c_library_traits& library : timelib::c_libraries()) {
    EXPECT_EQ(timelib::c_library_named(library.name), library.library);
    // Compares addresses: traits_of() must return a reference to the table's own entry, not an
    // equal copy.
    EXPECT_EQ(&timelib::traits_of(library.library), &library);
  }
  EXPECT_EQ(timelib::c_library_named("uclibc"), std::nullopt);
}

}  // namespace
