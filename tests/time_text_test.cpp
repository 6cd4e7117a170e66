// SPDX-License-Identifier: MIT
// Times as text and back: the pattern language, RFC 3339 and its relatives,
// patterns read back, local times read into a zone, the problems of text
// that can't be read, and the C interface's faces of them. The expected
// instants are worked out with std::chrono's calendar, not ours.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/instants.h"
#include "timelib/format.h"
#include "timelib/parse.h"
#include "timelib/timelib_c.h"
#include "timelib/zone.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::sys_seconds;
using varnel_test::at;
using varnel_test::count;

// Seconds since 1970 of a UTC date and time, by std::chrono's calendar.
std::int64_t utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
  // std::chrono checks nothing about the time of day here: hour, minute and second are simply
  // added, so an hour of -1 on 31 December 1969 means 23:00 on the 30th. The expected values below
  // use that for midnights in Berlin.
  const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  return date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second;
}

// A zone that doesn't parse is reported with EXPECT rather than ASSERT, because ASSERT needs a
// function returning void and this one has to return the zone.
timelib::zone posix(std::string_view text) {
  const timelib::parsed_zone parsed = timelib::parse_posix_zone(text);
  EXPECT_TRUE(parsed.problems.empty()) << text;
  return parsed.value;
}

// Parsed on the first call and kept for the whole run, so each caller gets a reference to the same
// zone. POSIX counts offsets westward, so "CET-1" is one hour east of UTC; summer time runs from
// the last Sunday of March at 02:00 to the last Sunday of October at 03:00.
const timelib::zone& berlin() {
  static const timelib::zone zone = posix("CET-1CEST,M3.5.0,M10.5.0/3");
  return zone;
}

// ---- formatting ------------------------------------------------------------------

struct format_case {
  const char* zone;  // POSIX
  // Whole seconds since 1970 in UTC; the zone decides which date and clock time come out.
  std::int64_t instant;
  const char* pattern;
  const char* text;
};

TEST(Format, EveryConversionFromTheZonesReading) {
  const std::int64_t billion = 1000000000;  // 2001-09-09 01:46:40 UTC, a Sunday
  // Each row is one instant seen through one zone. For the billionth second, 01:46:40 UTC, CEST
  // adds two hours and gives 03:46:40, while EST5 takes five away and lands on 20:46 the evening
  // before, hence "08:46 PM". Day 252 is the 243 days of January to August plus 9. For year -1 the
  // century is -1 and %y is 99, since -1 * 100 + 99 = -1.
  const format_case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", billion, "%Y-%m-%d %H:%M:%S", "2001-09-09 03:46:40"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", billion, "%F %T %Z %z %:z", "2001-09-09 03:46:40 CEST +0200 +02:00"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", billion, "%a %A %b %h %B", "Sun Sunday Sep Sep September"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", billion, "%j %u %w %U %W %V %G %g", "252 7 0 36 36 36 2001 01"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", billion, "%C %y %D %R %I %p %s", "20 01 09/09/01 03:46 03 AM 1000000000"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", billion, "%e|%n|%t|%%", " 9|\n|\t|%"},
      {"EST5", billion, "%I:%M %p %Z %z %:z", "08:46 PM EST -0500 -05:00"},
      {"<+0545>-5:45", billion, "%H:%M %Z %z %:z", "07:31 +0545 +0545 +05:45"},
      // An offset with seconds: %z drops them as strftime() does, %:z keeps them.
      {"LMT-0:53:28", billion, "%T %z %:z", "02:40:08 +0053 +00:53:28"},
      {"LMT0:01:15", billion, "%z %:z", "-0001 -00:01:15"},
      // Noon and midnight on the 12-hour clock.
      {"UTC0", utc(2024, 2, 29, 0), "%I %p %j", "12 AM 060"},
      {"UTC0", utc(2024, 2, 29, 12), "%I %p", "12 PM"},
      // ISO weeks across the turn of a year.
      {"UTC0", utc(2021, 1, 3), "%G-W%V-%u %U %W", "2020-W53-7 01 00"},
      {"UTC0", utc(2024, 12, 30), "%G-W%V-%u %Y", "2025-W01-1 2024"},
      // Years outside 0 to 9999 carry a sign; the century floors.
      {"UTC0", utc(999, 1, 1), "%Y %C %y", "0999 09 99"},
      {"UTC0", utc(10000, 1, 1), "%Y %C %y %F", "+10000 100 00 +10000-01-01"},
      {"UTC0", utc(-1, 12, 31), "%Y %C %y", "-0001 -01 99"},
      {"UTC0", INT64_MIN, "%F %T %s", "-292277022657-01-27 08:29:52 -9223372036854775808"},
      {"UTC0", INT64_MAX, "%F %T", "+292277026596-12-04 15:30:07"},
      // Outside the language, and a '%' at the end: as they stand.
      {"UTC0", 0, "%Q %E %:y 100%", "%Q %E %:y 100%"},
  };
  for (const format_case& c : cases) {
    // Names the row in a failure message, as all rows share the one EXPECT below.
    SCOPED_TRACE(std::string(c.zone) + " " + c.pattern);
    EXPECT_EQ(timelib::format(c.pattern, posix(c.zone), at(c.instant)), c.text);
  }
}

// The unit of the time point decides how many digits follow the seconds: three for milliseconds,
// six for microseconds, nine for nanoseconds and none for minutes. Neither the pattern nor the
// caller asks for them.
TEST(Format, FractionsAsTheTimePointHoldsThem) {
  using std::chrono::sys_time;
  const timelib::zone& zone = berlin();
  EXPECT_EQ(timelib::format_rfc3339(zone, sys_time<std::chrono::milliseconds>{1000000000123ms}),
            "2001-09-09T03:46:40.123+02:00");
  EXPECT_EQ(timelib::format("%T", zone, sys_time<std::chrono::microseconds>{1000000000000005us}), "03:46:40.000005");
  // One nanosecond before 1970 belongs to the second that began at -1, so it shows as
  // 59.999999999. Cutting towards zero would give second 00 and a negative fraction.
  EXPECT_EQ(timelib::format("%S", zone, sys_time<std::chrono::nanoseconds>{-1ns}), "59.999999999");
  // A third of a second has no exact decimal form, so it is written to nine digits.
  EXPECT_EQ(timelib::format("%S", zone,
                            sys_time<std::chrono::duration<std::int64_t, std::ratio<1, 3>>>{
                                std::chrono::duration<std::int64_t, std::ratio<1, 3>>{1}}),
            "00.333333333");
  // 00:01 UTC is 01:01 in Berlin's winter, and a time point in whole minutes still prints its
  // seconds as 00, without a fraction.
  EXPECT_EQ(timelib::format("%T", zone, sys_time<std::chrono::minutes>{1min}), "01:01:00");
}

TEST(Format, IntoACallersBufferSaysWhenItIsTooSmall) {
  const std::string_view pattern = "%F %T %Z";  // 2001-09-09 03:46:40 CEST: 24 bytes
  std::array<char, 32> buffer{};
  // The filler makes a write past the end of the span visible: the byte at index 23 must still be
  // '#' after a call that was given 23 bytes.
  buffer.fill('#');
  // One byte short. The result still carries the full length of 24, so a caller can learn from a
  // failed call how much room to provide.
  const timelib::format_result small =
      timelib::format_to(std::span<char>(buffer.data(), 23), pattern, berlin(), at(1000000000));
  EXPECT_EQ(small, (timelib::format_result{24, false}));
  EXPECT_EQ(buffer[23], '#');  // nothing past the buffer
  const timelib::format_result exact =
      timelib::format_to(std::span<char>(buffer.data(), 24), pattern, berlin(), at(1000000000));
  EXPECT_EQ(exact, (timelib::format_result{24, true}));
  EXPECT_EQ(std::string_view(buffer.data(), 24), "2001-09-09 03:46:40 CEST");
  // An empty span serves to measure the text. Instant 0 falls in winter, so the name is "CET"
  // instead of "CEST" and the length is 23, not 24.
  EXPECT_EQ(timelib::format_to({}, pattern, berlin(), at(0)), (timelib::format_result{23, false}));

  // And from C: the zero byte counts, and a short buffer is left empty.
  timelib_zone zone;
  size_t found = 0;
  // 26 is the length of the string without its zero byte; the C interface takes texts as pointer
  // and length.
  ASSERT_EQ(timelib_parse_posix(&zone, "CET-1CEST,M3.5.0,M10.5.0/3", 26, nullptr, 0, &found), timelib_ok);
  size_t length = 0;
  // The same 24 bytes that were enough for format_to() above are too few here, because the text
  // needs a 25th for its zero byte. The length reported leaves that byte out.
  EXPECT_EQ(timelib_format(&zone, 1000000000, 0, 0, pattern.data(), pattern.size(), buffer.data(), 24, &length),
            timelib_text_too_long);
  EXPECT_EQ(length, 24u);
  EXPECT_EQ(buffer[0], '\0');
  // The nanoseconds and the number of digits to show are separate arguments: 123456789 with 3
  // digits becomes ".123", which adds four bytes to the 24.
  EXPECT_EQ(timelib_format(&zone, 1000000000, 123456789, 3, pattern.data(), pattern.size(), buffer.data(), 32, &length),
            timelib_ok);
  EXPECT_STREQ(buffer.data(), "2001-09-09 03:46:40.123 CEST");
  EXPECT_EQ(length, 28u);
  // A null buffer of size 0 is a request to measure, answered with "too long" and not with
  // "invalid argument".
  EXPECT_EQ(timelib_format(&zone, 0, 0, 0, pattern.data(), pattern.size(), nullptr, 0, &length), timelib_text_too_long);
  // Ten digits are refused, as nanoseconds fill only nine.
  EXPECT_EQ(timelib_format(&zone, 0, 0, 10, pattern.data(), pattern.size(), buffer.data(), 32, &length),
            timelib_invalid_argument);
  // A null pattern with a length of 1 promises a byte that isn't there, so it is an invalid
  // argument.
  EXPECT_EQ(timelib_format(&zone, 0, 0, 0, nullptr, 1, buffer.data(), 32, &length), timelib_invalid_argument);
  // A struct of zero bytes that no parse call has filled has to be recognised as no zone, before
  // anything is formatted from it.
  timelib_zone empty{};
  EXPECT_EQ(timelib_format(&empty, 0, 0, 0, pattern.data(), pattern.size(), buffer.data(), 32, &length),
            timelib_not_a_zone);

  timelib_local_time local;
  // Converts first and formats afterwards: timelib_format_local() gets no zone, so the +02:00 in
  // its text can only come from the local time itself.
  ASSERT_EQ(timelib_to_local(&zone, 1000000000, &local), timelib_ok);
  const std::string_view rfc3339 = TIMELIB_RFC3339_FORMAT;
  EXPECT_EQ(timelib_format_local(&local, 0, 0, rfc3339.data(), rfc3339.size(), buffer.data(), 32, &length), timelib_ok);
  EXPECT_STREQ(buffer.data(), "2001-09-09T03:46:40+02:00");
}

// ---- reading RFC 3339 --------------------------------------------------------------

struct instant_case {
  const char* text;
  std::int64_t instant;
  // The part below the second, always counted forwards from the instant: ".5" is 500000000.
  std::int64_t nanoseconds;
};

// Holds the C++ reader and the C one to the same row. A failed ASSERT leaves only this helper, so
// the caller's loop goes on to the next row.
void expect_reads(const instant_case& c) {
  SCOPED_TRACE(c.text);
  const timelib::parsed_time parsed = timelib::parse_rfc3339(c.text);
  // The message after << is evaluated only when the check fails, and then there is a first problem
  // to index.
  ASSERT_TRUE(parsed.problems.empty()) << parsed.problems[0].message;
  ASSERT_TRUE(parsed.instant.has_value());
  EXPECT_EQ(count(*parsed.instant), c.instant);
  EXPECT_EQ(parsed.subsecond.count(), c.nanoseconds);
  timelib_time_reading reading;
  // Passing null for the problem is allowed when the caller doesn't want to know the reason.
  ASSERT_EQ(timelib_parse_rfc3339(c.text, std::string_view(c.text).size(), &reading, nullptr), timelib_ok);
  EXPECT_EQ(reading.instant, c.instant);
  EXPECT_EQ(reading.nanoseconds, c.nanoseconds);
}

TEST(Rfc3339, ReadsItsFormsAndRelatives) {
  // A written offset is subtracted from the clock time: 03:46:40+02:00 and 20:46:40-0500 on the
  // day before are both 01:46:40 UTC. The rows also cover 't' or a space between date and time, a
  // small 'z', offsets without a colon, without minutes or with seconds, and a comma before the
  // fraction. With -25:59:59 the last second of 9999 becomes an instant in the year 10000.
  const instant_case cases[] = {
      {"2001-09-09T01:46:40Z", 1000000000, 0},
      {"2001-09-09t03:46:40+02:00", 1000000000, 0},
      {"2001-09-09 03:46:40z", utc(2001, 9, 9, 3, 46, 40), 0},
      {"2001-09-08T20:46:40-0500", 1000000000, 0},
      {"2001-09-09T07:31:40+05:45", 1000000000 - 45 * 60 + 45 * 60, 0},
      {"2001-09-09T06:46:40+05", 1000000000, 0},
      {"2001-09-09T02:40:08+00:53:28", 1000000000, 0},
      {"2001-09-09T01:46:40,5Z", 1000000000, 500000000},
      {"0000-01-01T00:00:00Z", utc(0, 1, 1), 0},
      {"9999-12-31T23:59:59-25:59:59", utc(9999, 12, 31, 23, 59, 59) + 25 * 3600 + 59 * 60 + 59, 0},
      {"2024-02-29T12:00:00Z", utc(2024, 2, 29, 12), 0},
  };
  for (const instant_case& c : cases) expect_reads(c);
}

// From Go's time package, src/time/format_test.go: parseTests (RFC3339
// rows) and TestParseFractionalSecondsLongerThanNineDigits, where digits
// past the ninth are cut, not rounded.
TEST(Rfc3339, VectorsFromGosTimePackage) {
  // 21:00:57 on 4 February at -08:00 is 05:00:57 UTC on the 5th.
  const std::int64_t go_instant = utc(2010, 2, 5, 5, 0, 57);
  const std::int64_t fractions_instant = utc(2021, 9, 29, 16, 4, 33);
  // The row with ten nines shows why digits past the ninth must be cut: rounding them would carry
  // into second 34 and change the instant, not just the fraction.
  const instant_case cases[] = {
      {"2010-02-04T21:00:57-08:00", go_instant, 0},
      {"2010-02-04T21:00:57.012345678-08:00", go_instant, 12345678},
      {"2021-09-29T16:04:33.000000000Z", fractions_instant, 0},
      {"2021-09-29T16:04:33.000000001Z", fractions_instant, 1},
      {"2021-09-29T16:04:33.100000000Z", fractions_instant, 100000000},
      {"2021-09-29T16:04:33.100000001Z", fractions_instant, 100000001},
      {"2021-09-29T16:04:33.999999999Z", fractions_instant, 999999999},
      {"2021-09-29T16:04:33.012345678Z", fractions_instant, 12345678},
      {"2021-09-29T16:04:33.0000000000Z", fractions_instant, 0},
      {"2021-09-29T16:04:33.0000000001Z", fractions_instant, 0},
      {"2021-09-29T16:04:33.1000000000Z", fractions_instant, 100000000},
      {"2021-09-29T16:04:33.1000000009Z", fractions_instant, 100000000},
      {"2021-09-29T16:04:33.9999999999Z", fractions_instant, 999999999},
      {"2021-09-29T16:04:33.0123456789Z", fractions_instant, 12345678},
      {"2021-09-29T16:04:33.10000000000Z", fractions_instant, 100000000},
      {"2021-09-29T16:04:33.00123456789Z", fractions_instant, 1234567},
      {"2021-09-29T16:04:33.000123456789Z", fractions_instant, 123456},
      {"2021-09-29T16:04:33.9999999999999999Z", fractions_instant, 999999999},
  };
  for (const instant_case& c : cases) expect_reads(c);
}

// From CPython, Lib/test/datetimetester.py: the offsets of
// test_fromisoformat_timezone and the times of test_fromisoformat_datetime.
TEST(Rfc3339, VectorsFromCPythonsFromIsoFormat) {
  // The clock time read as if it were UTC. Each row then takes its offset away, so +05:00 lies
  // five hours before this base and -05:00 five hours after it.
  const std::int64_t base = utc(2014, 12, 31, 12, 30, 45);
  // Short fractions are filled up on the right: ".2345" is 234500000 nanoseconds, not 2345.
  const instant_case cases[] = {
      {"2014-12-31T12:30:45.123456+05:00", base - 5 * 3600, 123456000},
      {"2014-12-31T12:30:45.123456+02:00", base - 2 * 3600, 123456000},
      {"2014-12-31T12:30:45.123456+06:27", base - 6 * 3600 - 27 * 60, 123456000},
      {"2014-12-31T12:30:45.123456+12:32:30", base - 12 * 3600 - 32 * 60 - 30, 123456000},
      {"2014-12-31T12:30:45.123456-05:00", base + 5 * 3600, 123456000},
      {"2014-12-31T12:30:45.123456+00:00", base, 123456000},
      {"2014-12-31 12:30:45.123456Z", base, 123456000},
      {"2009-04-19T03:15:45.2345+00:00", utc(2009, 4, 19, 3, 15, 45), 234500000},
  };
  for (const instant_case& c : cases) expect_reads(c);
}

struct refusal_case {
  const char* text;
  timelib::problem_code code;
  // Counted in bytes from the start of the text, not in characters or fields.
  std::size_t offset;
  // 0 when something is missing at the offset and there are no bytes to point at.
  std::size_t length;
};

// The counterpart of expect_reads(): exactly one problem, no instant, and the same code, offset
// and length from C++ and from C.
void expect_refuses(const refusal_case& c) {
  SCOPED_TRACE(c.text);
  const timelib::parsed_time parsed = timelib::parse_rfc3339(c.text);
  EXPECT_FALSE(parsed.instant.has_value());
  // Has to be an ASSERT, since the lines below index the first problem.
  ASSERT_EQ(parsed.problems.size(), 1u);
  EXPECT_EQ(parsed.problems[0].code, c.code) << parsed.problems[0].message;
  EXPECT_EQ(parsed.problems[0].offset, c.offset);
  EXPECT_EQ(parsed.problems[0].length, c.length);
  EXPECT_FALSE(parsed.problems[0].message.empty());
  timelib_time_reading reading{};
  // Any value that the reader wouldn't produce by chance will do; it shows below whether a refused
  // text touched the caller's struct.
  reading.instant = 42;
  timelib_problem problem{};
  EXPECT_EQ(timelib_parse_rfc3339(c.text, std::string_view(c.text).size(), &reading, &problem),
            timelib_text_unreadable);
  EXPECT_EQ(reading.instant, 42);  // written only on success
  // The two interfaces have enums of their own, and the casts hold them to the same numbers.
  EXPECT_EQ(static_cast<int>(problem.code), static_cast<int>(c.code));
  EXPECT_EQ(problem.offset, c.offset);
  EXPECT_EQ(problem.length, c.length);
}

using enum timelib::problem_code;

TEST(Rfc3339, RefusesWithTheBytesConcerned) {
  // Where one field is at fault, its bytes are named: month 13 is the 2 bytes at offset 5, and in
  // "2001-9-09" the single digit found has length 1. 29 February 2001 has fields that are each in
  // range and fail only together, so all 20 bytes are named. Second 60 and hour 24 are both
  // refused, and an offset's hours end at 25.
  const refusal_case cases[] = {
      {"", time_digits_expected, 0, 0},
      {"2001-9-09T00:00:00Z", time_digits_expected, 5, 1},
      {"2001-13-09T00:00:00Z", time_field_out_of_range, 5, 2},
      {"2001-02-29T00:00:00Z", time_field_out_of_range, 0, 20},
      {"2000-02-30T00:00:00Z", time_field_out_of_range, 0, 20},
      {"2001-09-09T24:00:00Z", time_field_out_of_range, 11, 2},
      {"2001-09-09T23:59:60Z", time_field_out_of_range, 17, 2},
      {"2001-09-09_00:00:00Z", time_text_mismatch, 10, 1},
      {"2001-09-09T00:00:00", time_offset_missing, 19, 0},
      {"2001-09-09T00:00:00 +01:00", time_offset_missing, 19, 1},
      {"2001-09-09T00:00:00+26:00", time_field_out_of_range, 20, 2},
      {"2001-09-09T00:00:00+01:60", time_field_out_of_range, 23, 2},
      {"2001-09-09T00:00:00Zx", time_text_after_end, 20, 1},
      {"2001-09-09T00:00:00.Z", time_digits_expected, 20, 0},
      {"\xff\xfe", time_digits_expected, 0, 0},
  };
  for (const refusal_case& c : cases) expect_refuses(c);
}

// From Go's src/time/format_test.go, parseErrorTests (RFC3339 rows), and
// CPython's Lib/test/datetimetester.py, test_fromisoformat_fails_datetime:
// each refused, with the byte where reading stops. CPython refuses offsets
// of 24 hours and more; this reader takes them to 25:59:59, as far as a
// zone's offset reaches, so those two rows read here.
TEST(Rfc3339, RefusalsFromGoAndCPython) {
  // In "+-0:00" and "+00:+0" a second sign stands where a digit must come, so reading stops at the
  // sign with length 0.
  const refusal_case go[] = {
      {"2010-02-04T21:00:67.012345678-08:00", time_field_out_of_range, 17, 2},
      {"0000-01-01T00:00:.0+00:00", time_digits_expected, 17, 0},
      {"\"", time_digits_expected, 0, 0},
      {"0000-01-01T00:00:00+00:+0", time_digits_expected, 23, 0},
      {"0000-01-01T00:00:00+-0:00", time_digits_expected, 20, 0},
  };
  for (const refusal_case& c : go) expect_refuses(c);
  // In "03:15:4500:00" the seconds take exactly two digits, 45, and the next byte, at 19, should
  // have begun an offset.
  const refusal_case cpython[] = {
      {"2009.04-19T03", time_text_mismatch, 4, 1},
      {"2009-04.19T03", time_text_mismatch, 7, 1},
      {"2009-04-19T0a", time_digits_expected, 11, 1},
      {"2009-04-19T03:1a:45", time_digits_expected, 14, 1},
      {"2009-04-19T03:15:4a", time_digits_expected, 17, 1},
      {"2009-04-19T03;15:45", time_text_mismatch, 13, 1},
      {"2009-04-19T03:15;45", time_text_mismatch, 16, 1},
      {"2009-04-19T03:15:4500:00", time_offset_missing, 19, 1},
      {"2009-04-19T12:30:4", time_digits_expected, 17, 1},
      {"2009-04-19T12:", time_digits_expected, 14, 0},
      {"2009-04-19T12:30:45.", time_digits_expected, 20, 0},
      {"2009-04-19T12:30:45.123456+", time_digits_expected, 27, 0},
      {"2009-04-19T12:30:45.123456-05:00a", time_text_after_end, 32, 1},
      {"2009-04-19T12:30:45-05:00a", time_text_after_end, 25, 1},
  };
  for (const refusal_case& c : cpython) expect_refuses(c);
  // Clock time less 24 hours and 30 minutes: an offset longer than a day is subtracted like any
  // shorter one.
  expect_reads({"2009-04-19T03:15:45.123456+24:30", utc(2009, 4, 19, 3, 15, 45) - 24 * 3600 - 30 * 60, 123456000});
}

// ---- local times into a zone -------------------------------------------------------

TEST(LocalTime, SkippedAndRepeatedTimesAreSaidAndChosenAsToSys) {
  struct local_case {
    const char* text;
    timelib::choose which;
    // Whether the clock in the zone showed this time once, never or twice; reported along with the
    // instant chosen.
    timelib::local_kind kind;
    std::int64_t instant;
    // The offset in seconds east of UTC that led to the instant.
    std::int64_t offset;
  };
  // In the gap, 02:30 less the summer offset of two hours is 00:30 UTC, and less the winter offset
  // of one hour 01:30 UTC, so the earliest choice goes with the offset in force after the change.
  // In the repeated hour the same subtraction gives the first pass with 7200 and the second with
  // 3600. With +05:00 written, the time is unique even though Berlin repeats it.
  const local_case cases[] = {
      {"2001-09-09 03:46:40", timelib::choose::earliest, timelib::local_kind::unique, 1000000000, 7200},
      // The clock moves from 02:00 to 03:00 on 25 March 2001.
      {"2001-03-25T02:30:00", timelib::choose::earliest, timelib::local_kind::skipped, utc(2001, 3, 25, 0, 30), 7200},
      {"2001-03-25T02:30:00", timelib::choose::latest, timelib::local_kind::skipped, utc(2001, 3, 25, 1, 30), 3600},
      // And from 03:00 back to 02:00 on 28 October.
      {"2001-10-28T02:30:00", timelib::choose::earliest, timelib::local_kind::repeated, utc(2001, 10, 28, 0, 30), 7200},
      {"2001-10-28T02:30:00", timelib::choose::latest, timelib::local_kind::repeated, utc(2001, 10, 28, 1, 30), 3600},
      // An offset written wins over the zone's.
      {"2001-10-28T02:30:00+05:00", timelib::choose::latest, timelib::local_kind::unique, utc(2001, 10, 27, 21, 30),
       18000},
  };
  timelib_zone c_zone;
  size_t found = 0;
  // The same rule as berlin(), so both interfaces can be held to one table.
  ASSERT_EQ(timelib_parse_posix(&c_zone, "CET-1CEST,M3.5.0,M10.5.0/3", 26, nullptr, 0, &found), timelib_ok);
  for (const local_case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.which == timelib::choose::latest ? " latest" : " earliest"));
    const timelib::parsed_time parsed = timelib::parse_local_time(c.text, berlin(), c.which);
    ASSERT_TRUE(parsed.instant.has_value());
    EXPECT_EQ(count(*parsed.instant), c.instant);
    EXPECT_EQ(parsed.kind, c.kind);
    // Only without a written offset is the zone asked, so only then must the answer agree with
    // to_sys().
    if (!parsed.offset) {
      EXPECT_EQ(*parsed.instant, berlin().to_sys(parsed.local, c.which)) << "as to_sys() picks";
    }
    timelib_time_reading reading;
    // The C interface takes the choice as a plain int constant.
    const int which = c.which == timelib::choose::latest ? timelib_latest : timelib_earliest;
    ASSERT_EQ(timelib_parse_local_time(&c_zone, c.text, std::string_view(c.text).size(), which, &reading, nullptr),
              timelib_ok);
    EXPECT_EQ(reading.instant, c.instant);
    EXPECT_EQ(static_cast<int>(reading.kind), static_cast<int>(c.kind));
    EXPECT_EQ(reading.offset, c.offset);
  }
}

// ---- patterns read back ------------------------------------------------------------

TEST(Pattern, ReadsWhatItsConversionsWrite) {
  struct pattern_case {
    const char* pattern;
    const char* text;
    std::int64_t instant;  // in Berlin where the text gives no offset
  };
  // Fields that the pattern leaves out count as zero: "03:46" loses the 40 seconds, and a date
  // alone is midnight in Berlin, which is 23:00 UTC the day before in winter and 22:00 in summer.
  // Names are read in either case, %n takes several spaces, %j can stand in for month and day, and
  // %s gives the instant with no zone involved.
  const pattern_case cases[] = {
      {"%d %b %Y %H:%M %z", "9 Sep 2001 03:46 +0200", 1000000000 - 40},
      {"%A, %d %B %Y %T %Z %:z", "sunday, 09 SEPTEMBER 2001 03:46:40 CEST +02:00", 1000000000},
      {"%F %T", "2001-09-09 03:46:40", 1000000000},
      {"%D %I:%M:%S %p", "09/09/01 03:46:40 am", 1000000000},
      {"%D %I:%M:%S %p", "09/09/01 12:00:00 PM", utc(2001, 9, 9, 10)},
      {"%Y %j %R", "2001 252 03:46", 1000000000 - 40},
      {"%C%y-%m-%e", "1969-12- 31", utc(1969, 12, 31, -1)},
      {"%s", "1000000000", 1000000000},
      {"%s", "-9223372036854775808", INT64_MIN},
      {"%Y%m%dT%H%M%S%z", "20010909T014640Z", 1000000000},
      {"%Y-%m-%d%n%H:%M:%S %%", "2001-09-09   03:46:40 %", 1000000000},
      {"%G-W%V-%u %F", "2001-W36-7 2001-09-09", utc(2001, 9, 8, 22)},
      {"%Y-%m-%d", "+10000-01-01", utc(10000, 1, 1, -1)},
  };
  for (const pattern_case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
    const timelib::parsed_time parsed = timelib::parse_time(c.pattern, c.text, berlin());
    // With at(0), a missing instant without a problem throws and fails the test instead of reading
    // past an empty vector.
    ASSERT_TRUE(parsed.instant.has_value()) << parsed.problems.at(0).message;
    EXPECT_EQ(count(*parsed.instant), c.instant);
  }
}

TEST(Pattern, RefusesWithTheBytesConcerned) {
  struct pattern_refusal {
    const char* pattern;
    const char* text;
    timelib::problem_code code;
    std::size_t offset;  // in the text, or in the pattern for time-pattern-unknown
    std::size_t length;
  };
  // In "Sept 2001" %b takes "Sep", the pattern's space matches nothing, and %Y meets the 't' at 3.
  // Day 366 of 2001 is in range for %j but not for that year, so the whole text is named.
  // 9223372036854775808 is one more than the largest instant. The row in year -292277022657 starts
  // at midnight, before the first instant at 08:29:52 that day.
  const pattern_refusal cases[] = {
      {"%Y-%m-%d", "2001-09-09x", time_text_after_end, 10, 1},
      {"%Y-%m-%d", "2001/09/09", time_text_mismatch, 4, 1},
      {"%b %Y", "Sept 2001", time_digits_expected, 3, 0},
      {"%b %Y", "Spt 2001", time_name_unknown, 0, 0},
      {"%p", "XM", time_name_unknown, 0, 0},
      {"%d %Q", "09 x", time_pattern_unknown, 3, 2},
      {"%d %T", "09 12:00", time_text_mismatch, 8, 0},
      {"%Y %", "2001 ", time_pattern_unknown, 3, 1},
      {"%Y %j", "2001 366", time_field_out_of_range, 0, 8},
      {"%s", "9223372036854775808", time_beyond_range, 0, 19},
      {"%s", "-99999999999999999999", time_beyond_range, 0, 21},
      {"%Y-%m-%d %z", "-292277022657-01-27 +01:00", time_beyond_range, 0, 26},
      {"%H:%M", "7:61", time_field_out_of_range, 2, 2},
  };
  for (const pattern_refusal& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " | " + c.text);
    const timelib::parsed_time parsed = timelib::parse_time(c.pattern, c.text, berlin());
    EXPECT_FALSE(parsed.instant.has_value());
    // One problem only: reading stops at the first thing it can't take.
    ASSERT_EQ(parsed.problems.size(), 1u);
    EXPECT_EQ(parsed.problems[0].code, c.code) << parsed.problems[0].message;
    EXPECT_EQ(parsed.problems[0].offset, c.offset);
    EXPECT_EQ(parsed.problems[0].length, c.length);
  }
}

// ---- the way back, over whole ranges ----------------------------------------------

// Every eleventh day of the years 1 to 9999 (so every weekday, month day
// and day of the year comes round) at a second that walks through the day,
// in a zone with daylight time and in ones whose offset has seconds or half
// hours: RFC 3339 text reads back to its instant, and the pattern of every
// numeric field to the same local time. Lean enough for the sanitizers'
// builds; the fuzz target covers every instant.
TEST(RoundTrip, DaysAcrossTheYearsOneTo9999) {
  const timelib::zone zones[] = {berlin(), posix("LMT-0:53:28"), posix("<-0130>1:30")};
  // A day is left free at either end, so that no zone's offset can push the local year out of 1 to
  // 9999, where RFC 3339's four digits would no longer do.
  const std::int64_t first = utc(1, 1, 2);
  const std::int64_t last = utc(9999, 12, 30);
  for (const timelib::zone& zone : zones) {
    // 997 has no factor in common with 86400, so the time of day passes through each second once
    // in 86400 steps, and the range has room for over 300000 steps.
    for (std::int64_t t = first, step = 0; t <= last; t += 11 * 86400 + 997, ++step) {
      // The longest text here, with seconds in its offset, has 28 bytes, so it fits and its length
      // can be used as it is.
      std::array<char, 64> buffer{};
      const timelib::format_result written = timelib::format_to(buffer, timelib::rfc3339_format, zone, at(t));
      const std::string_view text(buffer.data(), written.length);
      const timelib::parsed_time back = timelib::parse_rfc3339(text);
      ASSERT_TRUE(back.instant.has_value()) << text;
      // ASSERT ends the test at the first mismatch; a fault in the conversion could otherwise
      // print hundreds of thousands of lines.
      ASSERT_EQ(count(*back.instant), t) << text;
      // The long pattern runs on every 29th step only, to keep the test short.
      if (step % 29 == 0) {
        // %:z is needed for the way back: without it, a time in Berlin's repeated autumn hour
        // could be read as the other of its two instants.
        const char* pattern = "%G %g %V %u %a %j %Y %m %d %H %M %S %:z";
        const std::string fields = timelib::format(pattern, zone, at(t));
        const timelib::parsed_time read = timelib::parse_time(pattern, fields, zone);
        ASSERT_TRUE(read.instant.has_value()) << fields;
        ASSERT_EQ(count(*read.instant), t) << fields;
      }
    }
  }
}

// ---- joining a date and a time --------------------------------------------------------

TEST(JoinTime, IsTheWayBackFromTheSplitAndCarriesLikeTimegm) {
  // A fixed seed, so that a failure comes back on the next run.
  std::mt19937_64 random(25);
  std::uniform_int_distribution<std::int64_t> any;
  for (int i = 0; i < 100000; ++i) {
    const std::array<std::int64_t, 4> ends = {INT64_MIN, INT64_MAX, -1, 0};
    // The first four rounds take the ends of the range and the two sides of 1970. After that the
    // shift of 0 to 39 bits spreads the sizes: unshifted values reach billions of years ahead,
    // those shifted by 39 stay below 2^24 seconds, about 194 days.
    const std::int64_t t = i < 4 ? ends[static_cast<std::size_t>(i)] : any(random) >> (i % 40);
    timelib_civil_time civil;
    ASSERT_EQ(timelib_split_time(t, &civil), timelib_ok);
    std::int64_t joined = 0;
    ASSERT_EQ(timelib_join_time(&civil, &joined), timelib_ok) << t;
    ASSERT_EQ(joined, t);
  }
  struct carry_case {
    timelib_civil_time time;
    std::int64_t seconds;
  };
  // Fields out of range carry into the next larger one: month 13 is January of the next year,
  // month 0 the December before, and month -23 of 2000 goes back two years to January 1998. Day 0
  // of March 2000 is 29 February. In the last row each of the three fields is INT32_MIN, worth
  // 3600 + 60 + 1 seconds apiece, which needs 64-bit sums.
  const carry_case carries[] = {
      {{2000, 13, 1, 0, 0, 0, 0, 0}, utc(2001, 1, 1)},
      {{2000, 0, 1, 0, 0, 0, 0, 0}, utc(1999, 12, 1)},
      {{2000, -23, 1, 0, 0, 0, 0, 0}, utc(1998, 1, 1)},
      {{2001, 2, 29, 0, 0, 0, 0, 0}, utc(2001, 3, 1)},
      {{2000, 3, 0, 0, 0, 0, 0, 0}, utc(2000, 2, 29)},
      {{1970, 1, 1, 0, 0, -1, 0, 0}, -1},
      {{1970, 1, 1, 24, 60, 60, 0, 0}, 86400 + 3600 + 60},
      {{1970, 1, 1, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0}, std::int64_t{INT32_MIN} * 3661},
  };
  for (const carry_case& c : carries) {
    std::int64_t joined = 0;
    ASSERT_EQ(timelib_join_time(&c.time, &joined), timelib_ok);
    EXPECT_EQ(joined, c.seconds) << c.time.year << "-" << c.time.month << "-" << c.time.day;
  }
  // Stays 7 through all the refused calls: the result is written only on success.
  std::int64_t untouched = 7;
  // One second past the largest instant, which is 15:30:07 on that day.
  timelib_civil_time far{292277026596, 12, 4, 15, 30, 8, 0, 0};
  EXPECT_EQ(timelib_join_time(&far, &untouched), timelib_beyond_range);
  // Year 2^41 times the seconds of a year is already more than 64 bits hold, so the range has to
  // be noticed without computing the product in them.
  far = {std::int64_t{1} << 41, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(timelib_join_time(&far, &untouched), timelib_beyond_range);
  // One second before the smallest instant, 08:29:52 on that day.
  far = {-292277022657, 1, 27, 8, 29, 51, 0, 0};
  EXPECT_EQ(timelib_join_time(&far, &untouched), timelib_beyond_range);
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(timelib_join_time(nullptr, &untouched), timelib_invalid_argument);
}

}  // namespace
