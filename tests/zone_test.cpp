// SPDX-License-Identifier: MIT
// The zone value: what parse_zone() reads and reports, its conversions
// against the classic calls over the whole 32-bit range, against the C
// library far past 2038, and its change days against std::chrono's calendar
// in every year from 1 to 9999.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fresh_library.h"
#include "tests/support/host_tz.h"
#include "tests/support/instants.h"
#include "tests/support/libc_oracle.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;
using timelib::daylight_state;
using timelib::local_kind;
using timelib::parse_zone;

// Start and end are each month, week, day and time in seconds, and the shift in seconds comes
// last. Week -1 with day 0 is the month's last Sunday. The end time is read on the daylight clock,
// so 10800 is 03:00 daylight time, which is 01:00 UTC in this zone, the same UTC hour as the
// start's 02:00 standard time.
const char* const german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";

using varnel_test::at;
using varnel_test::count;
using varnel_test::reading_at;

// ---- parse_zone() reads what tzset() reads ---------------------------------------

// The settings tzset() leaves, as a zone's accessors give them.
struct settings_seen {
  std::string standard_name;
  std::string daylight_name;
  // Compared with the classic rules' utc_offset_minutes, while the seconds below are compared with
  // the classic timezone variable, so a disagreement in either of the two stored forms of the
  // offset shows up.
  std::int32_t minutes;
  std::int32_t seconds;
  varnel_test::rule_fields rule;
  bool operator==(const settings_seen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints both sides of a failed comparison
// as text instead of raw bytes.
void PrintTo(const settings_seen& s, std::ostream* out) {
  *out << '"' << s.standard_name << "\" \"" << s.daylight_name << "\" " << s.minutes << " min " << s.seconds << " s ";
  varnel_test::PrintTo(s.rule, out);
}

// Works for zones read by parse_zone() or made by default. A zone from a POSIX string or a zone
// file has an empty tz(), which leaves value() nothing to return.
settings_seen seen_in(const timelib::zone& zone) {
  const timelib::tz_grammar_settings settings = zone.tz().value();
  const timelib::change_rule start = settings.start;
  const timelib::change_rule end = settings.end;
  // The nine rule numbers fill rule_fields by position: the start's four, the end's four, then the
  // shift. Reordering the fields of that struct would silently mix them up here.
  return {std::string(zone.standard_name()),
          std::string(zone.daylight_name()),
          settings.utc_offset_minutes,
          settings.utc_offset_seconds,
          {start.month, start.week, start.day, start.time, end.month, end.week, end.day, end.time, settings.shift}};
}

// Reads the library's global settings as the latest tzset() left them, so it has to be called
// after tzset() and before TZ is set again.
settings_seen seen_in_globals() {
  return {timelib::working_std_name, timelib::working_dst_name, timelib::working_tz_rules.utc_offset_minutes,
          timelib::timezone, varnel_test::rule_of(timelib::working_tz_rules)};
}

class ParseZone : public varnel_test::fresh_library {};

// Each value read after the one before it, as a process that sets TZ again
// and again sees it: the rule of an earlier value carries over until a
// valid one replaces it.
TEST_F(ParseZone, ReadsEveryValueAsTzsetDoesAgainstTheSettingsBefore) {
  // The order is part of the test, since each row is read on top of the one above it. Moving or
  // inserting a row changes which rule the later rows without a valid rule of their own inherit.
  const char* const values[] = {
      "",
      "A",
      "CET",
      "CET-1",
      german,
      "CET-1CEST",  // the rule fails: the German dates carry over
      "",           // unset: EST and EDT, still the German dates
      "EST5EDT,4,1,0,3600,10,-1,0,7200,3600",
      "CET-1:30",
      "XYZ1:00:40",
      "CET -1",
      "CET48CDT",
      "XYZ4294967297",
      "AES-10ADT,10,1,0,7200,3,-1,0,10800,3600",
      "CET-1CDT, 3, -1, 0, 7200, 10, -1, 0, 10800, 3600",
      "CET-1CDT,3,,15,7200,10,,25,10800,3600",
      "CET-1CDT,+3,-1,0,-7200,10,-1,0,10800,-3600",
      "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600 ",
      "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600,1",
      "AB",
      "\xff\xfe\xfd-1\x80\x81",
      "CET-1CD",
  };
  // A default zone carries the built-in rule, which stands for the settings of a library that has
  // read no TZ yet.
  timelib::zone before;
  for (const char* value : values) {
    // Going through PrintToString escapes bytes such as \xff, which would otherwise reach the test
    // log raw.
    SCOPED_TRACE(::testing::PrintToString(std::string(value)));
    set_tz(value);
    timelib::tzset();
    // The zone of the previous round takes the part that the global settings play for tzset():
    // both sides start from the same earlier rule, so a carried-over rule has to come out equal.
    const timelib::parsed_zone parsed = parse_zone(value, before);
    EXPECT_EQ(seen_in(parsed.value), seen_in_globals());
    EXPECT_EQ(parsed.value.has_daylight_time(), timelib::daylight == 1);
    // Must come last in the round. Updated any earlier, the parse would see its own result as the
    // settings before it.
    before = parsed.value;
  }
}

TEST_F(ParseZone, TellsWhereTheRuleCameFrom) {
  const auto origin = [](const timelib::zone& zone) { return zone.tz().value().origin; };
  EXPECT_EQ(origin(timelib::zone{}), timelib::rule_origin::builtin);
  // The T left after the three-letter name CES makes the rule fail, and with no earlier zone given
  // it is the built-in rule that stays.
  EXPECT_EQ(origin(parse_zone("CET-1CEST").value), timelib::rule_origin::builtin);
  const timelib::zone german_zone = parse_zone(german).value;
  EXPECT_EQ(origin(german_zone), timelib::rule_origin::text);
  // The same failing text as above, now with an earlier zone: the German rule stays and is marked
  // as carried over, not as read from this text.
  EXPECT_EQ(origin(parse_zone("CET-1CEST", german_zone).value), timelib::rule_origin::before);
  EXPECT_EQ(origin(parse_zone("", german_zone).value), timelib::rule_origin::before);
  EXPECT_EQ(origin(parse_zone("EST5EDT,4,1,0,3600,10,-1,0,7200,3600", german_zone).value), timelib::rule_origin::text);
}

// Settings of this grammar only where the zone was read from it: a POSIX
// string or a zone file has none, rather than the built-in rule's.
TEST(ZoneSettings, OnlyAValueOfThisGrammarHasThem) {
  // The text is read with problems and its rule is dropped, yet it still counts as a value of this
  // grammar and has settings.
  EXPECT_TRUE(timelib::parse_zone("CET-1CEST").value.tz());
  EXPECT_FALSE(timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3").value.tz());
  EXPECT_FALSE(timelib::parse_posix_zone("UTC0").value.tz());
  const timelib::loaded_zone berlin = timelib::load_zone("Europe/Berlin", "/usr/share/zoneinfo");
  ASSERT_TRUE(berlin.value);
  EXPECT_FALSE(berlin.value->tz());
  // An empty tz() does not mean that no rule is to be had: this zone file's zone gives one through
  // posix().
  EXPECT_TRUE(berlin.value->posix());
}

TEST_F(ParseZone, TheTextEndsAtItsFirstZeroByteAndEmptyIsUnset) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the bytes after the zero byte. A plain literal passed as a C string would
  // end at JST-9, and the test would see no problem at all.
  const timelib::parsed_zone cut = parse_zone("JST-9\0CET-1"sv);
  EXPECT_EQ(seen_in(cut.value), seen_in(parse_zone("JST-9").value));
  ASSERT_EQ(cut.problems.size(), 1u);
  // JST-9 fills bytes 0 to 4, so the stretch left unread starts at the zero byte, 5, and is 6
  // bytes long: the zero byte and the five of CET-1.
  EXPECT_EQ(cut.problems[0].offset, 5u);
  EXPECT_EQ(cut.problems[0].length, 6u);
  EXPECT_EQ(parse_zone("").value, timelib::zone{});
  EXPECT_TRUE(parse_zone("").problems.empty());
  // A zero byte at the very start leaves an empty text, so the result has the settings of a
  // default zone and CET-1 plays no part.
  EXPECT_EQ(seen_in(parse_zone("\0CET-1"sv).value), seen_in(timelib::zone{}));
}

TEST(ParseZoneProblems, AValueReadWholeAsWrittenHasNone) {
  // Minutes carry a sign of their own in this grammar: IST-5:-30 adds up to five hours and 30
  // minutes east, whereas a value like CET-1:30 would be -60 + 30, only 30 minutes east, and is
  // reported.
  for (const char* value : {"", german, "EST5EDT", "JST-9", "UTC", "UTC0", "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800",
                            "AES-10ADT,10,1,0,7200,3,-1,0,10800,3600", "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600",
                            "CET-1CDT, 3, -1, 0, 7200, 10, -1, 0, 10800, 3600", "IST-5:-30", "XYZ-1:-30CDT"}) {
    SCOPED_TRACE(value);
    // Failing once for each problem puts its message in the log, where a check for an empty list
    // would not. The temporary lives through the loop because problems is a data member; behind an
    // accessor function it might not.
    for (const timelib::problem& p : parse_zone(value).problems) ADD_FAILURE() << p.message;
  }
}

struct expected_problem {
  // Counted in bytes from the start of the value, not from the start of the part being read.
  std::size_t offset;
  // Zero where something is missing and no byte can be pointed at: a rule that breaks off at the
  // end of a 28-byte value is reported at offset 28 with length 0.
  std::size_t length;
  timelib::problem_code code;
  const char* says;  // a part of the message
};

// Every kind of problem, at the bytes it concerns, with its code; the
// messages say what was found, what was expected and what is used instead.
TEST(ParseZoneProblems, EachIsReportedAtTheBytesItConcerns) {
  using enum timelib::problem_code;
  const struct {
    // A std::string, not a C string, because one row holds a zero byte with more text after it and
    // needs its length given.
    std::string value;
    // Compared index by index, so the rows must list problems in the order parse_zone() reports
    // them, which in these rows is by rising offset. Numbers too large wrap to 32 bits:
    // 99999999999 less 23 times 2^32 is 1215752191, the value the message must name.
    std::vector<expected_problem> problems;
  } cases[] = {
      {"AB", {{0, 2, value_too_short, "a value of 2 bytes is ignored whole"}}},
      {"5EU-1", {{0, 3, standard_name_not_letters, "standard-time name \"5EU\" holds bytes other than letters"}}},
      {"CEST-2",
       {{0, 6, posix_syntax_in_value, "with its names cut to three bytes, is written \"CES-2\""},
        {3, 1, standard_name_too_long, "letters follow the standard-time name \"CES\""},
        {3, 3, daylight_name_not_letters, "daylight-time name \"T-2\""}}},
      {"CET,3",
       {{3, 0, offset_missing, "no offset after the standard-time name"},
        {3, 2, daylight_name_not_letters, "daylight-time name \",3\""}}},
      {"CET-", {{3, 1, part_without_digits, "\"-\" has no digits after it: 0 is used"}}},
      {"CET-1:", {{5, 1, part_without_digits, "\":\" has no digits after it"}}},
      {"CET99999999999",
       {{3, 11, number_too_large, "does not fit in 32 bits: it is read as 1215752191"},
        {3, 11, offset_beyond_a_day, "outside a day"}}},
      {"XYZ0:75",
       {{5, 2, minutes_past_59,
         "the minutes \"75\" should be 0 to 59: they count as they stand, one hour 15 minutes"}}},
      {"XYZ0:0:99",
       {{3, 6, seconds_rounded, "whole minutes"}, {7, 2, seconds_past_59, "the seconds \"99\" should be 0 to 59"}}},
      {"CET-1:30",
       {{0, 8, posix_syntax_in_value, "here the same zone is written \"CET-1:-30\""},
        {3, 5, signs_differ, "\"-1:30\" adds up to 30 minutes east of universal time"}}},
      {"XYZ1:00:40",
       {{0, 10, posix_syntax_in_value, "this grammar has no value for the same zone"},
        {3, 7, seconds_rounded, "used as one hour 1 minute west of universal time"}}},
      {"CET25",
       {{3, 2, offset_beyond_a_day,
         "25 hours west of universal time, lies outside a day either way, so conversions use five hours west"}}},
      {"UTC+1",
       {{3, 2, sign_likely_east,
         "\"UTC+1\" is one hour west of universal time; for one hour east of universal time write \"UTC-1\""}}},
      {"GMT-2", {{3, 2, sign_likely_east, "for two hours west of universal time write \"GMT+2\""}}},
      {"CET-1CEST",
       {{0, 9, posix_syntax_in_value, "is written \"CET-1CES,3,2,0,7200,11,1,0,7200,3600\""},
        {8, 1, daylight_name_too_long, "letters follow the daylight-time name \"CES\""},
        {8, 1, rule_field_missing, "the rule is dropped at \"T\", where a comma and the start month were expected"}}},
      {"CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600",
       {{11, 2, rule_field_out_of_range,
         "the rule is dropped at the start week \"-5\", which must be -4 to 4, so the daylight dates stay "
         "those of the built-in rule"}}},
      {"CET-1CDT,13,-1,0,7200,10,-1,0,10800,3600",
       {{9, 2, rule_field_out_of_range, "start month \"13\", which must be 1 to 12"}}},
      {"CET-1CDT,3,-1,7,7200,10,-1,0,10800,3600",
       {{14, 1, rule_field_out_of_range, "must be 0 to 6 with a week other than 0"}}},
      {"CET-1CDT,3,0,0,7200,10,-1,0,10800,3600",
       {{13, 1, rule_field_out_of_range, "start day \"0\", which must be 1 to 31 with week 0"}}},
      {"CET-1CDT,3,-1,0,7200,10,-1,0",
       {{28, 0, rule_field_missing, "at the end of the value, where a comma and the end time"}}},
      {"CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600,1", {{39, 2, text_after_shift, "should end after the shift"}}},
      {"CET-1CDT,3,-1,0,7200,,-1,0,10800,3600", {{21, 0, rule_field_missing, "the end month is empty"}}},
      {"CET-1CDT,4,0,31,7200,10,-1,0,10800,3600",
       {{13, 2, day_past_month_end, "April has 30 days: the start day 31 falls on May 1"}}},
      {"CET-1CDT,3,-1,0,7200,2,0,30,10800,3600",
       {{25, 2, day_past_month_end, "falls on March 2 (March 1 in leap years)"}}},
      {"CET-1CDT,3,-1,0,99999999999,10,-1,0,10800,3600", {{16, 11, number_too_large, "does not fit in 32 bits"}}},
      {"CET-1CDT,3,-1,0,2,10,-1,0,3,1",
       {{16, 1, time_too_small,
         "the start time \"2\" is 2 seconds after midnight: change times count seconds, so "
         "02:00 is written 7200"},
        {26, 1, time_too_small, "03:00 is written 10800"},
        {28, 1, time_too_small, "the shift \"1\" is 1 second: a shift counts seconds, so one hour is written 3600"}}},
      {std::string("JST-9\0xyz", 9),
       {{5, 4, text_after_zero_byte, "a zero byte ends the value: the 3 bytes after it are not read"}}},
      {"A\x80", {{0, 2, value_too_short, "a value of 2 bytes"}}},
      {"\x80\x81\x82", {{0, 3, standard_name_not_letters, "\"\\x80\\x81\\x82\""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.value));
    const std::vector<timelib::problem> found = parse_zone(c.value).problems;
    // Stops the test on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(found.size(), c.problems.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].offset, c.problems[i].offset) << found[i].message;
      EXPECT_EQ(found[i].length, c.problems[i].length) << found[i].message;
      // Comparing the names instead of the codes makes a failure show readable words for both
      // sides.
      EXPECT_EQ(timelib::problem_code_name(found[i].code), timelib::problem_code_name(c.problems[i].code))
          << found[i].message;
      // Only a part of the message is looked for, so wording around it may change without touching
      // this table.
      EXPECT_NE(found[i].message.find(c.problems[i].says), std::string::npos) << found[i].message;
    }
  }
}

// A message quotes at most the first bytes of the stretch it concerns, so a
// long value is not written out again by every problem it brings; where
// and how long the stretch is stays in the problem's offset and length.
TEST(ParseZoneProblems, AMessageQuotesAtMostTheStartOfALongStretch) {
  // Far longer than the 400 bytes allowed to a message below, so one that copied its whole stretch
  // could not pass.
  const std::string letters(100000, 'x');
  const std::string digits(100000, '9');
  const struct {
    const char* label;
    std::string value;
    // Chooses the parser: parse_posix_zone() when true, parse_zone() when false.
    bool posix;
  } cases[] = {
      {"the rest after a long standard-time name", letters, false},
      {"the rest after a long daylight-time name", "CET-1" + letters, false},
      {"a long run of digits", "CET-1" + digits, false},
      {"text after a POSIX rule", "CET-1CEST,M3.5.0,M10.5.0/3" + letters, true},
      {"a long quoted POSIX name", "<" + letters + ">-1", true},
      {"a long POSIX offset", "CET-" + digits, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const timelib::parsed_zone parsed = c.posix ? timelib::parse_posix_zone(c.value) : parse_zone(c.value);
    // Also guards the call to front() further down, which needs at least one problem.
    ASSERT_FALSE(parsed.problems.empty());
    // One shortened quote is enough for each value, because a long value can also bring problems
    // about short stretches, which are quoted whole.
    bool cut = false;
    for (const timelib::problem& p : parsed.problems) {
      // The text shown on failure is cut as well, so a message that breaks the limit does not
      // flood the log with 100000 bytes.
      EXPECT_LT(p.message.size(), 400u) << p.message.substr(0, 400);
      // Looks for a closing quote followed by three dots, the mark of a quote that was cut short.
      cut = cut || p.message.find("\"...") != std::string::npos;
    }
    EXPECT_TRUE(cut) << parsed.problems.front().message;
  }
}

TEST(ParseZoneProblems, ADroppedRuleNamesTheRuleThatStays) {
  // A southern rule, so that the dates named in the message cannot be mistaken for those of the
  // built-in rule: 10,1,0 is the first Sunday in October and 3,-1,0 the last Sunday in March.
  const timelib::zone before = parse_zone("AES-10ADT,10,1,0,7200,3,-1,0,10800,3600").value;
  const std::vector<timelib::problem> problems = parse_zone("CET-1CEST", before).problems;
  // CET-1CEST brings the same three problems as in the table above: the POSIX hint, the letter
  // after CES, and the dropped rule. The check keeps index 2 within the list.
  ASSERT_EQ(problems.size(), 3u);
  ASSERT_EQ(problems[2].code, timelib::problem_code::rule_field_missing);
  EXPECT_NE(problems[2].message.find(
                "those of the rule read before (the first Sunday in October to the last Sunday in March)"),
            std::string::npos)
      << problems[2].message;
}

// ---- the zone against the classic calls, over the whole 32-bit range --------------

// Rules of every shape the grammar accepts, the ordinary ones and the odd.
const char* const classic_zones[] = {
    "",  // built-in
    german,
    "AES-10ADT,10,1,0,7200,3,-1,0,10800,3600",   // southern
    "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600",   // days of the month
    "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800",    // half-hour shift
    "JST-9",                                     // no daylight time
    "ABC5DEF,4,2,3,3600,10,-2,5,7200,3600",      // days after the Sunday
    "ABC5DEF,12,-1,6,3600,1,1,0,7200,3600",      // start past the year's end
    "ABC-3DEF,3,-1,0,7200,10,-1,0,10800,-3600",  // negative shift
    "ABC0DEF,6,1,0,-90000,6,2,0,200000,3600",    // times beyond a day
    "ABC0DEF,6,1,0,3600,6,1,0,80000,3600",       // start and end on one day
    "ABC0DEF,6,1,0,3600,6,1,0,80000,90000",      // a shift of more than a day
    "ABC25DEF,4,1,0,3600,10,-1,0,7200,3600",     // offset beyond a day: the fallback
};

// The classic calls and the zone value decide with one core; here each
// checks the other. For every instant the classic localtime() can convert,
// the zone gives the same local time and state.
class ZoneAgainstClassic : public varnel_test::fresh_library, public ::testing::WithParamInterface<const char*> {
 protected:
  // The base class must prepare the library before TZ is set, and tzset() must run before any
  // conversion. The zone is parsed with no earlier zone, which matches a first tzset() on a fresh
  // library, where a missing rule falls back to the built-in one.
  void SetUp() override {
    fresh_library::SetUp();
    set_tz(GetParam());
    timelib::tzset();
    zone_ = parse_zone(GetParam()).value;
  }

  ::testing::AssertionResult agrees_at(timelib::time_t t) {
    const timelib::tm* classic = timelib::localtime(&t);
    if (classic == nullptr) return ::testing::AssertionSuccess();  // no classic answer to compare
    const timelib::local_time_info ours = zone_.to_local(at(t));
    // floor rounds towards the past, so instants before 1970 keep a time of day from 00:00 to
    // 23:59:59: a local time of -1 s is day -1 at 23:59:59. Truncation would give day 0 and a
    // negative clock.
    const auto day = std::chrono::floor<std::chrono::days>(ours.time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{ours.time - day};
    // tm_year counts from 1900 and tm_mon from 0, hence the two adjustments. The state is compared
    // with tm_isdst as a number, so the values of daylight_state are tied to those the classic
    // call stores, and renumbering them breaks this test.
    const bool same = static_cast<int>(date.year()) == classic->tm_year + 1900 &&
                      static_cast<unsigned>(date.month()) == static_cast<unsigned>(classic->tm_mon + 1) &&
                      static_cast<unsigned>(date.day()) == static_cast<unsigned>(classic->tm_mday) &&
                      clock.hours().count() == classic->tm_hour && clock.minutes().count() == classic->tm_min &&
                      clock.seconds().count() == classic->tm_sec && static_cast<int>(ours.state) == classic->tm_isdst;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "t=" << t << " zone " << count(ours.time) << " state "
                                         << static_cast<int>(ours.state) << ", classic "
                                         << varnel_test::describe(classic);
  }

  // Filled in SetUp() from the same text as TZ. The clock reading tests derived from this fixture
  // use it too.
  timelib::zone zone_;
};

TEST_P(ZoneAgainstClassic, LocaltimeAgreesAcrossTheRangeAndAroundEveryChange) {
  // Counted in 64 bits, because the last step goes past the greatest 32-bit value and would
  // overflow in time_t. A step of 3607 s drifts by seven seconds each hour, so the samples do not
  // keep hitting the same minute and second.
  for (std::int64_t t = std::numeric_limits<timelib::time_t>::min(); t <= std::numeric_limits<timelib::time_t>::max();
       t += 3600 + 7) {
    ASSERT_TRUE(agrees_at(static_cast<timelib::time_t>(t)));
  }
  // Starts a day before 1970 and walks forward. Since next_transition() looks strictly after its
  // argument, passing each change's own instant moves on to the following one.
  std::optional<timelib::transition> change = zone_.next_transition(at(-86400));
  for (; change && count(change->at) < std::numeric_limits<timelib::time_t>::max();
       change = zone_.next_transition(change->at)) {
    // Seven seconds, from three before the change to three after it, so a change placed one second
    // off is caught.
    for (std::int64_t t = count(change->at) - 3; t <= count(change->at) + 3; ++t) {
      ASSERT_TRUE(agrees_at(static_cast<timelib::time_t>(t)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, ZoneAgainstClassic, ::testing::ValuesIn(classic_zones));

// A reading the clock shows once converts alike; one it skips the classic
// call takes as standard time, the later of the two, and one it shows twice
// as daylight time, the earlier, unless told standard time. The classic call
// reads a clock reading by the rule's own days and windows, which is the
// zone's exact answer for rules whose changes stay within their days and
// months; those are the rules here.
class ClockReadingAgainstLookup : public ZoneAgainstClassic {};

TEST_P(ClockReadingAgainstLookup, LocalTmToTimeTakesTheInstantLookupFinds) {
  // Compares one clock reading, given as local seconds since 1970, both ways: split into calendar
  // fields for the classic call, and whole for lookup().
  const auto check = [&](std::int64_t reading) {
    const timelib::local_lookup found = zone_.lookup(reading_at(reading));
    for (const std::int32_t asked : {timelib::dst_standard, timelib::dst_from_clock}) {
      const auto day = std::chrono::floor<std::chrono::days>(reading_at(reading));
      const std::chrono::year_month_day date{day};
      const std::chrono::hh_mm_ss clock{reading_at(reading) - day};
      // Made afresh for each value of asked, since local_tm_to_time() gets a pointer to it and may
      // write to it. Weekday and day of the year are left at 0.
      timelib::tm fields{static_cast<std::int32_t>(clock.seconds().count()),
                         static_cast<std::int32_t>(clock.minutes().count()),
                         static_cast<std::int32_t>(clock.hours().count()),
                         static_cast<std::int32_t>(static_cast<unsigned>(date.day())),
                         static_cast<std::int32_t>(static_cast<unsigned>(date.month())) - 1,
                         static_cast<int>(date.year()) - 1900,
                         0,
                         0,
                         asked};
      const timelib::time_t classic = timelib::local_tm_to_time(&fields);
      // The classic call answers -1 when it has no result, so such readings are left out, and with
      // them a true answer of -1.
      if (classic == -1) continue;
      // A unique reading has equal earlier and later instants, so the choice matters for the other
      // two kinds alone. With the German rule, 02:00 in October gives the second instant when
      // asked for standard time and the first when left to the clock, while a skipped 02:00 in
      // March gives the later one either way.
      const bool later = found.kind == local_kind::skipped || (found.kind == local_kind::repeated && asked == 0);
      ASSERT_EQ(classic, count(later ? found.later : found.earlier)) << "reading " << reading << " asked " << asked;
    }
  };
  // Midnight at the start of 31 December 2037, which stays below the end of a 32-bit time_t in
  // January 2038.
  const std::int64_t last = std::chrono::sys_days{std::chrono::year{2037} / 12 / 31}.time_since_epoch().count() * 86400;
  // A step of five hours and 13 seconds does not divide a day, so the samples wander through the
  // hours.
  for (std::int64_t reading = 0; reading < last; reading += 5 * 3600 + 13) check(reading);
  for (auto change = zone_.next_transition(at(0)); change && count(change->at) < last;
       change = zone_.next_transition(change->at)) {
    // The two sides show different readings for one change, and the skipped or doubled stretch
    // lies between them, so both are probed.
    for (const timelib::local_time_info& side : {change->before, change->after}) {
      // 3700 s covers a one-hour gap or overlap with 100 s to spare. The step of 50 divides both
      // 3700 and 3600, so the side's own reading and those exactly an hour from it are among the
      // samples.
      for (std::int64_t d = -3700; d <= 3700; d += 50) check(count(side.time) + d);
    }
  }
}

// These are the first seven rules of classic_zones. A rule added there is not picked up here; add
// it only if its changes stay within their own day and month.
INSTANTIATE_TEST_SUITE_P(OrdinaryRules, ClockReadingAgainstLookup,
                         ::testing::Values("", german, "AES-10ADT,10,1,0,7200,3,-1,0,10800,3600",
                                           "XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600",
                                           "NST3:30NDT,3,2,0,7200,11,1,0,7200,1800", "JST-9",
                                           "ABC5DEF,4,2,3,3600,10,-2,5,7200,3600"));

// ---- the zone against the C library, 1970 to 2400 ----------------------------------------

struct posix_pair {
  const char* ours;
  // Must describe the same zone as ours. Minutes follow the sign of the hours here, so -12:-45
  // becomes -12:45, and a shift other than an hour needs the daylight offset written out, as in
  // NDT3. Jn counts days without 29 February: 25 March is 31 + 28 + 25 = 84.
  const char* posix;
};
void PrintTo(const posix_pair& pair, std::ostream* out) {
  *out << pair.posix;
}

// Rules that the C library's grammar can say: weeks 1 to 4 and the last,
// with day 0, and days of the month as days of the year without 29 February.
const posix_pair posix_pairs[] = {
    {"", "EST5EDT,M4.1.0/1,M10.5.0/2"},
    {german, "CET-1CDT,M3.5.0/2,M10.5.0/3"},
    {"AES-10ADT,10,1,0,7200,3,-1,0,10800,3600", "AES-10ADT,M10.1.0/2,M3.5.0/3"},
    {"XYZ-2XDT,3,0,25,7200,10,0,28,10800,3600", "XYZ-2XDT,J84/2,J301/3"},
    {"NST3:30NDT,3,2,0,7200,11,1,0,7200,1800", "NST3:30NDT3,M3.2.0/2,M11.1.0/2"},
    {"CHA-12:-45CDT,9,-1,0,9900,4,1,0,13500,3600", "CHA-12:45CDT,M9.5.0/2:45,M4.1.0/3:45"},
    {"ABC3DEF,3,4,0,0,10,2,0,86400,3600", "ABC3DEF,M3.4.0/0,M10.2.0/24"},
};

::testing::AssertionResult agrees_with_c_library(const timelib::zone& zone, std::int64_t t) {
  const std::time_t host_t = static_cast<std::time_t>(t);
  std::tm host{};
  // Unlike the classic comparison, a refused conversion is a failure here, because the C library
  // is expected to answer for each instant asked.
  if (::localtime_r(&host_t, &host) == nullptr) return ::testing::AssertionFailure() << "localtime_r failed";
  const timelib::local_time_info ours = zone.to_local(at(t));
  // The zone has finer states than the C library, so those that mean daylight time are folded into
  // one flag and the others count as standard time.
  const bool daylight = ours.state == daylight_state::start_window || ours.state == daylight_state::in_force;
  // Both offsets are seconds east of universal time, so no sign is turned. Abbreviations are not
  // compared.
  if (ours.offset.count() == host.tm_gmtoff && daylight == (host.tm_isdst > 0)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "t=" << t << " zone offset " << ours.offset.count() << " daylight "
                                       << daylight << ", C library " << host.tm_gmtoff << " isdst " << host.tm_isdst;
}

class ZoneAgainstCLibrary : public ::testing::TestWithParam<posix_pair> {};

TEST_P(ZoneAgainstCLibrary, AgreesAroundEveryChangeAndAtRandomInstantsUntil2400) {
  // Holds TZ at the POSIX twin of the rule. It has to outlive the comparisons below, since
  // localtime_r reads the zone it sets.
  const varnel_test::scoped_host_tz host(GetParam().posix);
  const timelib::zone zone = parse_zone(GetParam().ours).value;
  const std::int64_t first = 0;
  const std::int64_t last = std::chrono::sys_days{std::chrono::year{2400} / 1 / 1}.time_since_epoch().count() * 86400;
  std::size_t changes = 0;
  for (auto change = zone.next_transition(at(first)); change && count(change->at) < last;
       change = zone.next_transition(change->at), ++changes) {
    const std::int64_t t0 = count(change->at);
    for (std::int64_t t = t0 - 7200; t <= t0 + 7200; t += t > t0 - 3 && t < t0 + 3 ? 1 : 599) {
      ASSERT_TRUE(agrees_with_c_library(zone, t));
    }
  }
  // 1970 to 2399 is 430 years with two changes each, 860 in all; the bound of 858 leaves room for
  // two at the edges. Without it, a zone that found no changes would pass the loop above without a
  // single comparison.
  EXPECT_GE(changes, 2 * 429u);
  // The seed is fixed, so with the same standard library a failing run draws the same instants
  // again.
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<std::int64_t> instant(first, last);
  for (int i = 0; i < 200000; ++i) ASSERT_TRUE(agrees_with_c_library(zone, instant(random)));
}

INSTANTIATE_TEST_SUITE_P(Rules, ZoneAgainstCLibrary, ::testing::ValuesIn(posix_pairs));

// ---- change days against std::chrono, years 1 to 9999 --------------------------------------

// The day a rule names, by std::chrono's calendar alone.
std::chrono::sys_days chrono_change_day(int year, const timelib::change_rule& rule) {
  using namespace std::chrono;
  const year_month month{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(rule.month)}};
  // Counting on from the first of the month lets a day past its end run into the next month: day
  // 31 in April is 1 April plus 30 days, 1 May.
  if (rule.week == 0) return sys_days{month / 1} + days{rule.day - 1};
  // The day is added after the Sunday is found: 4,2,3 is the Wednesday after April's second
  // Sunday, 15 April in 2026.
  if (rule.week > 0) return sys_days{month / Sunday[static_cast<unsigned>(rule.week)]} + days{rule.day};
  // Week -1 is the last Sunday and each step below it goes a week back. For 10,-2,5 that is -7 + 5
  // = -2 days, the Friday before October's last Sunday: 23 October in 2026.
  return sys_days{month / Sunday[last]} + days{7 * (rule.week + 1) + rule.day};
}

// Every change of time of a few rules of different shapes, from year 1 to
// 9999, found by the zone and by the calendar of std::chrono.
TEST(ZoneChangeDays, EveryChangeFromYear1To9999FallsWhereStdChronoPutsIt) {
  // Each of these rules makes exactly two changes in every calendar year, which the loop below
  // relies on. 2,0,29 is 29 February in leap years and 1 March in the others.
  for (const char* value : {german, "AES-10ADT,10,1,0,7200,3,-1,0,10800,3600", "ABC5DEF,4,2,3,3600,10,-2,5,7200,3600",
                            "ABC5DEF,2,-4,6,3600,11,4,1,7200,1800", "ABC5DEF,2,0,29,3600,12,0,31,7200,3600"}) {
    SCOPED_TRACE(value);
    const timelib::zone zone = parse_zone(value).value;
    // Seconds to add to a standard-time reading to get universal time: -3600 for the German rule,
    // 18000 for ABC5.
    const std::int64_t west = -zone.standard_offset().count();
    const timelib::tz_grammar_settings settings = zone.tz().value();
    const timelib::change_rule start = settings.start;
    const timelib::change_rule end = settings.end;
    const std::int64_t first = count(sys_seconds{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}});
    // The walk runs beside the loop over the years, one step for each expected instant, so a
    // change too many or too few also fails at the next comparison.
    auto change = zone.next_transition(at(first));
    for (int year = 1; year <= 9999; ++year) {
      // Within a year the start comes first in the north, the end in the south.
      std::int64_t starts = count(sys_seconds{chrono_change_day(year, start)}) + start.time + west;
      // The end is read on the daylight clock, which is ahead by the shift, so that comes off
      // first. German rule, 25 October 2026: 10800 - 3600 - 3600 = 3600 s, 01:00 UTC.
      std::int64_t ends = count(sys_seconds{chrono_change_day(year, end)}) + end.time - settings.shift + west;
      if (starts > ends) std::swap(starts, ends);
      for (const std::int64_t expected : {starts, ends}) {
        ASSERT_TRUE(change.has_value()) << year;
        ASSERT_EQ(count(change->at), expected) << year;
        change = zone.next_transition(change->at);
      }
    }
  }
}

// ---- lookup, to_sys and the transitions ------------------------------------------------------

TEST(ZoneLookup, GermanReadingsAroundThe2026Changes) {
  const timelib::zone zone = parse_zone(german).value;
  // 29 March 2026, 01:00 UTC: 02:00 standard becomes 03:00 daylight time.
  const std::int64_t spring = 1774746000;
  // 25 October 2026, 01:00 UTC: 03:00 daylight becomes 02:00 standard time.
  const std::int64_t autumn = 1792890000;
  // Both readings are made with the standard offset of one hour, although daylight time is in
  // force on one side of each change.
  const std::int64_t local_spring = spring + 3600;  // 02:00 as the clock would read it
  const std::int64_t local_autumn = autumn + 3600;  // 02:00 after the change
  const struct {
    const char* label;
    std::int64_t reading;
    local_kind kind;
    // For a skipped or doubled reading the earlier instant takes the daylight offset and the later
    // the standard one. Skipped 02:00 in March is spring + 3600 as a reading: less 7200 it gives
    // spring - 3600, less 3600 it gives spring.
    std::int64_t earlier;
    std::int64_t later;
  } cases[] = {
      {"01:59:59 before the gap", local_spring - 1, local_kind::unique, spring - 1, spring - 1},
      {"02:00:00 skipped", local_spring, local_kind::skipped, spring - 3600, spring},
      {"02:59:59 skipped", local_spring + 3599, local_kind::skipped, spring - 1, spring + 3599},
      {"03:00:00 after the gap", local_spring + 3600, local_kind::unique, spring, spring},
      {"01:59:59 before the doubled hour", local_autumn - 1, local_kind::unique, autumn - 3601, autumn - 3601},
      {"02:00:00 twice", local_autumn, local_kind::repeated, autumn - 3600, autumn},
      {"02:59:59 twice", local_autumn + 3599, local_kind::repeated, autumn - 1, autumn + 3599},
      {"03:00:00 after the doubled hour", local_autumn + 3600, local_kind::unique, autumn + 3600, autumn + 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const timelib::local_lookup found = zone.lookup(reading_at(c.reading));
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(count(found.earlier), c.earlier);
    EXPECT_EQ(count(found.later), c.later);
    // to_sys() has to pick from the same pair that lookup() gives, and it answers for a skipped
    // reading too instead of refusing it.
    EXPECT_EQ(count(zone.to_sys(reading_at(c.reading), timelib::choose::earliest)), c.earlier);
    EXPECT_EQ(count(zone.to_sys(reading_at(c.reading), timelib::choose::latest)), c.later);
  }
}

TEST(ZoneTransitions, AreFoundEitherSideWithTheLocalTimesAroundThem) {
  const timelib::zone zone = parse_zone(german).value;
  const std::int64_t spring = 1774746000;
  const std::int64_t autumn = 1792890000;
  const auto next = zone.next_transition(at(spring - 1));
  ASSERT_TRUE(next);
  EXPECT_EQ(count(next->at), spring);
  EXPECT_EQ(next->before.offset, 3600s);
  EXPECT_EQ(next->before.state, daylight_state::standard);
  EXPECT_EQ(next->after.offset, 7200s);
  // Just after the start the state is start_window, and by the autumn change it is in_force. Both
  // are daylight time, so code that asks for daylight time must accept either.
  EXPECT_EQ(next->after.state, daylight_state::start_window);
  EXPECT_EQ(count(zone.next_transition(at(spring))->at), autumn);              // strictly after
  EXPECT_EQ(count(zone.previous_transition(at(spring))->at), spring);          // at or before
  // One second before the spring change the search goes back to the previous autumn. That is 364
  // days before the 2026 one, as the last Sunday moves from the 26th to the 25th.
  EXPECT_EQ(count(zone.previous_transition(at(spring - 1))->at), 1761440400);  // 26 October 2025
  const auto back = zone.previous_transition(at(autumn + 86400 * 30));
  ASSERT_TRUE(back);
  EXPECT_EQ(count(back->at), autumn);
  EXPECT_EQ(back->before.state, daylight_state::in_force);
  EXPECT_EQ(back->after.offset, 3600s);
}

TEST(ZoneTransitions, NoneWhenDaylightTimeNeverGoesOnOrOff) {
  // JST-9 has no daylight time. The second value names one and has a complete rule, but both dates
  // are the first Sunday in June, with the start 25 hours after its midnight and the end at
  // midnight itself, so no change comes of it.
  for (const char* value : {"JST-9", "ABC0DEF,6,1,0,90000,6,1,0,0,3600"}) {
    SCOPED_TRACE(value);
    const timelib::zone zone = parse_zone(value).value;
    EXPECT_FALSE(zone.next_transition(at(0)));
    EXPECT_FALSE(zone.previous_transition(at(0)));
  }
}

// ---- the ends of the range ------------------------------------------------------------------------

// Any 64-bit second has an answer, and the answers hold together wherever
// they are exact; UndefinedBehaviorSanitizer watches the arithmetic.
TEST(ZoneRange, EveryInstantHasAnAnswerUpToTheEndsOf64Bits) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  for (const char* value : classic_zones) {
    SCOPED_TRACE(value);
    const timelib::zone zone = parse_zone(value).value;
    // The very ends and their neighbours are where adding an offset could overflow. The powers of
    // two and the last two instants test large values that still leave room for it.
    for (const std::int64_t t : {lowest, lowest + 1, highest - 1, highest, std::int64_t{-1} << 62,
                                 std::int64_t{1} << 62, std::int64_t{-62135596800}, std::int64_t{253402300799}}) {
      const timelib::local_time_info local = zone.to_local(at(t));
      const timelib::local_lookup found = zone.lookup(local.time);
      // The results of this call and the next two are dropped on purpose: what counts is that they
      // return without undefined arithmetic.
      zone.to_sys(reading_at(t), timelib::choose::latest);
      zone.next_transition(at(t));
      zone.previous_transition(at(t));
      // Nearer the ends answers may be held at the limit and need not lead back to t. The
      // comparisons are strict, so 2^62 and -2^62 fall outside as well, and the check runs for the
      // last two instants of the list.
      if (t > lowest / 2 && t < highest / 2) {
        // Either instant will do, because the local time of t may be a doubled reading, with t as
        // its first or second instant.
        EXPECT_TRUE(count(found.earlier) == t || count(found.later) == t) << t;
      }
    }
  }
}

TEST(ZoneValue, IsAnOrdinaryValueThatCopiesAndCompares) {
  const timelib::zone a = parse_zone(german).value;
  timelib::zone b;
  EXPECT_NE(a, b);
  b = a;
  EXPECT_EQ(a, b);
  // The instant falls in September 2001, when the German rule has daylight time, so the reading is
  // 7200 s ahead.
  EXPECT_EQ(b.to_local(at(1000000000)).time, reading_at(1000007200));
  EXPECT_EQ(timelib::zone{}, parse_zone("").value);
  // The built-in zone is five hours west of universal time, and offsets are counted east, hence
  // the minus sign.
  EXPECT_EQ(timelib::zone{}.standard_offset(), -18000s);
  // Twenty-five hours lies beyond a day, so the offset used for conversions falls back to five
  // hours west, not to 25 hours wrapped or cut to a day.
  EXPECT_EQ(parse_zone("CET25").value.standard_offset(), -18000s);
}

}  // namespace
