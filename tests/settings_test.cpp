// SPDX-License-Identifier: MIT
// Time-zone settings: getenv over the environment table, the TZ number
// reader, and everything tzset() writes for each shape of TZ.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "tests/support/fresh_library.h"
#include "timelib/classic/internal.h"
#include "timelib/core/tz_reader.h"
#include "timelib/timelib.h"

namespace {

using varnel_test::builtin_rule;
using varnel_test::german_rule;
using varnel_test::rule_fields;
using varnel_test::rule_of;

// Looked up while the program's static objects are built: the table must
// already hold the whole environment by then.
const char* const path_during_static_initialisation = timelib::getenv("PATH");

// EXPECT_EQ on two char pointers compares the addresses, not the text, so a lookup that returned a
// copy of the value would fail here even with the right characters. The pointer saved during
// static initialisation has to be the same address that the C library hands out now.
TEST(EnvironmentTable, IsFilledBeforeStaticInitialisationAndPointsAtTheStringsInPlace) {
  // If PATH were unset, both sides of the comparisons below could be null and agree without
  // proving anything.
  ASSERT_NE(::getenv("PATH"), nullptr);
  EXPECT_EQ(path_during_static_initialisation, ::getenv("PATH"));
  EXPECT_EQ(timelib::getenv("PATH"), ::getenv("PATH"));
}

// The library reads its own table, not the live environment, so setenv() can't be used to change
// what it sees. That is why the tests below set variables through the fixture.
TEST(EnvironmentTable, IgnoresChangesMadeAfterStartUp) {
  ASSERT_EQ(::setenv("VARNEL_SET_AFTER_START", "1", 1), 0);
  EXPECT_EQ(timelib::getenv("VARNEL_SET_AFTER_START"), nullptr);
  ::unsetenv("VARNEL_SET_AFTER_START");
}

// Names each row of a table after its label.
constexpr auto by_label = [](const auto& row) { return std::string(row.param.label); };

// One lookup: the whole environment as the library should see it, in table order, and the value
// the name must give.
struct getenv_case {
  const char* label;
  std::vector<std::string> environment;
  const char* name;
  const char* expected;  // null: no match
};
// GoogleTest finds this overload through the namespace of the argument, so it has to stay in the
// same namespace as the row type. With it, a failure shows the label and not the bytes of the row.
void PrintTo(const getenv_case& row, std::ostream* out) {
  *out << row.label;
}

// Taking the parameter as a second base lets the same fixture serve TEST_P and the TEST_F further
// down. The TEST_F has no row, so it must not call GetParam().
class Getenv : public varnel_test::fresh_library, public ::testing::WithParamInterface<getenv_case> {};

// A match needs the whole name, in the same case, with the equals sign right behind it. For TZ,
// the entry "TZX=1" goes on too long, "T=1" is too short and a bare "TZ" has no equals sign.
TEST_P(Getenv, FindsTheFirstEntryWithExactlyThatName) {
  const getenv_case& c = GetParam();
  set_environment(c.environment);
  const char* found = timelib::getenv(c.name);
  if (c.expected == nullptr) {
    EXPECT_EQ(found, nullptr);
  } else {
    // An entry with nothing after the equals sign is still a match: "TZ=" must give a pointer to
    // an empty string, which is a different answer from null.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, c.expected);
  }
}

// The first of two equal names wins, but a near match must not end the search: with "TZA=1" ahead
// of "TZ=2" the answer is "2". The value starts after the first equals sign, so "TZ=a=b" gives
// "a=b".
INSTANTIATE_TEST_SUITE_P(Cases, Getenv,
                         ::testing::Values(getenv_case{"plain", {"HOME=/", "TZ=CET-1"}, "TZ", "CET-1"},
                                           getenv_case{"case_differs", {"tz=CET-1"}, "TZ", nullptr},
                                           getenv_case{"longer_name", {"TZX=1"}, "TZ", nullptr},
                                           getenv_case{"shorter_name", {"T=1"}, "TZ", nullptr},
                                           getenv_case{"no_equals_sign", {"TZ"}, "TZ", nullptr},
                                           getenv_case{"empty_value", {"TZ="}, "TZ", ""},
                                           getenv_case{"first_of_two_wins", {"TZ=first", "TZ=second"}, "TZ", "first"},
                                           getenv_case{"prefix_entry_skipped", {"TZA=1", "TZ=2"}, "TZ", "2"},
                                           getenv_case{"value_with_equals", {"TZ=a=b"}, "TZ", "a=b"},
                                           getenv_case{"null_name", {"TZ=1"}, nullptr, nullptr},
                                           getenv_case{"empty_table", {}, "TZ", nullptr}),
                         by_label);

TEST_F(Getenv, ReturnsAPointerIntoTheEntryItself) {
  set_environment({"TZ=CET-1"});
  // The 3 skips "TZ=", so the pointer must land on the C of "CET-1" inside the table's own entry.
  EXPECT_EQ(timelib::getenv("TZ"), timelib::environment_table.entries[0] + 3);
}

// One number reading. In field mode a number must start with a comma, which may be followed by
// white space; in offset mode it starts at once. The consumed count includes the comma, the white
// space and the sign, so ",3," gives 2: the second comma belongs to the next field.
struct number_case {
  const char* text;
  bool field_mode;
  std::int32_t value;
  std::ptrdiff_t consumed;  // -1: missing, as a field with no comma is
};

// Values wrap to 32 bits instead of being clamped or refused. 12345678901 less three times 2^32 is
// -539222987. The digits of -2147483649 wrap to -2147483647 first, and the sign then turns that
// into INT_MAX.
TEST(ParseTzNumber, ReadsSignsDigitsAndCommasAsTheGrammarSays) {
  const number_case cases[] = {
      {"12:", false, 12, 2},
      {"-1CDT", false, -1, 2},
      {"+5", false, 5, 2},
      {"-", false, 0, 1},    // a sign alone reads as 0 and is consumed
      {"CDT", false, 0, 0},  // nothing to read
      {" 1", false, 0, 0},   // offset mode skips no white space
      {"--1", false, 0, 1},  // at most one sign
      {"007", false, 7, 3},
      {"4294967297", false, 1, 10},        // wraps at 2^32
      {"2147483648", false, INT_MIN, 10},  // wraps at 2^31
      {"-2147483648", false, INT_MIN, 11},
      {"-2147483649", false, INT_MAX, 11},
      {"12345678901", false, -539222987, 11},
      {",3,", true, 3, 2},
      {", \t\n\v\f\r-7x", true, -7, 9},  // every white-space character after the comma
      {",", true, 0, 1},                 // present, reads as 0
      {", ", true, 0, 2},
      {",+", true, 0, 2},
      {"3", true, 0, -1},  // no comma: missing
      {" ,3", true, 0, -1},
      {"", true, 0, -1},
      {",\xB5", true, 0, 1},  // a byte above 0x7F is no digit and no space
  };
  for (const number_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" field_mode=" << c.field_mode);
    // Reading starts at index 0, so the end index that comes back is also the count of characters
    // consumed.
    const timelib::tz_reader::number_reading number = timelib::tz_reader::parse_tz_number(c.text, 0, c.field_mode);
    // Checked before the branch because it holds for missing fields too: their value must be 0.
    EXPECT_EQ(number.value, c.value);
    if (c.consumed < 0) {
      EXPECT_FALSE(number.present);  // a field with no comma is missing and reads nothing
      EXPECT_EQ(number.end, 0U);
    } else {
      EXPECT_EQ(number.end, static_cast<std::size_t>(c.consumed));
    }
  }
}

// Where the two tzname pointers lead after tzset(). The test compares addresses, because the same
// text could sit in a constant or in a buffer that a later call overwrites.
enum class tzname_target {
  constants,     // untouched since load: the constants "EST" and "EDT"
  std_only,      // the std_name buffer and the empty string
  both_buffers,  // the std_name and the dst_name buffers
};

// What one value of TZ must leave behind. Both offsets count west as positive, so "CET-1" gives
// -60 and -3600. They are separate columns because the minutes are rounded while timezone keeps
// the seconds.
struct tz_case {
  const char* label;
  const char* tz;  // null: unset
  const char* std_name;
  const char* dst_name;
  std::int32_t offset_minutes;
  std::int32_t timezone;
  std::int32_t daylight;
  tzname_target tzname;
  rule_fields rule;
};
void PrintTo(const tz_case& row, std::ostream* out) {
  *out << row.label;
}

// Each row relies on the fixture starting from the state at load. Without that, the rows that
// expect the constants or the built-in rule would see what an earlier row left behind.
class Tzset : public varnel_test::fresh_library, public ::testing::WithParamInterface<tz_case> {};

TEST_P(Tzset, SetsNamesOffsetDaylightTznameAndRule) {
  const tz_case& c = GetParam();
  set_tz(c.tz);
  timelib::tzset();

  const timelib::tz_rules& rules = timelib::working_tz_rules;
  // This holds for the fallback rows too: a call with TZ unset or too short still makes the
  // working record the active one.
  EXPECT_EQ(timelib::active_tz_rules, &rules);
  EXPECT_STREQ(rules.std_name, c.std_name);
  EXPECT_STREQ(rules.dst_name, c.dst_name);
  EXPECT_EQ(rules.utc_offset_minutes, c.offset_minutes);
  EXPECT_EQ(timelib::timezone, c.timezone);
  EXPECT_EQ(timelib::daylight, c.daylight);
  EXPECT_EQ(rule_of(rules), c.rule);
  EXPECT_STREQ(rules.utc_name, "UTC");
  // The name fields never move; only the buffers behind them change.
  EXPECT_EQ(rules.std_name, timelib::working_std_name);
  EXPECT_EQ(rules.dst_name, timelib::working_dst_name);

  switch (c.tzname) {
    case tzname_target::constants:
      // The names are the same text as in the working buffers, so only the addresses show that the
      // call left tzname alone.
      EXPECT_EQ(timelib::tzname[0], timelib::builtin_tz_rules.std_name);
      EXPECT_EQ(timelib::tzname[1], timelib::builtin_tz_rules.dst_name);
      break;
    case tzname_target::std_only:
      EXPECT_EQ(timelib::tzname[0], timelib::working_std_name);
      EXPECT_STREQ(timelib::tzname[1], "");
      // The daylight buffer is empty as well in these rows, so the text alone can't tell the two
      // apart. The pointer must go to a separate empty string, not to the buffer.
      EXPECT_NE(timelib::tzname[1], timelib::working_dst_name);
      break;
    case tzname_target::both_buffers:
      EXPECT_EQ(timelib::tzname[0], timelib::working_std_name);
      EXPECT_EQ(timelib::tzname[1], timelib::working_dst_name);
      break;
  }

  // The value of TZ doesn't change within a run, so calling again changes nothing.
  const rule_fields first_rule = rule_of(rules);
  // Saved by value, since the second call writes the same global again.
  const std::int32_t first_timezone = timelib::timezone;
  timelib::tzset();
  EXPECT_EQ(rule_of(rules), first_rule);
  EXPECT_EQ(timelib::timezone, first_timezone);
}

constexpr auto constants = tzname_target::constants;
constexpr auto std_only = tzname_target::std_only;
constexpr auto both = tzname_target::both_buffers;

// A TZ of fewer than three characters counts as no zone at all and gives the same result as an
// unset one: five hours west, which is 300 minutes or 18000 seconds, with daylight on.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, Tzset,
    ::testing::Values(tz_case{"unset", nullptr, "EST", "EDT", 300, 18000, 1, constants, builtin_rule},
                      tz_case{"empty", "", "EST", "EDT", 300, 18000, 1, constants, builtin_rule},
                      tz_case{"one_character", "A", "EST", "EDT", 300, 18000, 1, constants, builtin_rule},
                      tz_case{"two_characters", "AB", "EST", "EDT", 300, 18000, 1, constants, builtin_rule}),
    by_label);

// timezone is hours * 3600 + minutes * 60 + seconds. The minute offset adds (seconds + 30) / 60,
// cut toward zero: 89 gives 119 / 60 = 1, 90 gives 2, -89 gives 0 and -90 gives -1. The sign
// belongs to the hours alone, so "-1:30" is -60 + 30 = -30. All of it wraps at 32 bits: 2147483647
// + 30 becomes -2147483619, and a 60th of that is -35791393.
INSTANTIATE_TEST_SUITE_P(
    NamesAndOffsets, Tzset,
    ::testing::Values(
        tz_case{"name_alone", "CET", "CET", "", 0, 0, 0, std_only, builtin_rule},
        tz_case{"east_offset", "CET-1", "CET", "", -60, -3600, 0, std_only, builtin_rule},
        tz_case{"plus_sign", "XYZ+1", "XYZ", "", 60, 3600, 0, std_only, builtin_rule},
        tz_case{"sign_without_digits", "CET-", "CET", "", 0, 0, 0, std_only, builtin_rule},
        tz_case{"sign_only_on_hours", "CET-1:30", "CET", "", -30, -1800, 0, std_only, builtin_rule},
        tz_case{"sign_on_minutes", "CET-1:-30", "CET", "", -90, -5400, 0, std_only, builtin_rule},
        tz_case{"seconds_29_round_down", "XYZ1:00:29", "XYZ", "", 60, 3629, 0, std_only, builtin_rule},
        tz_case{"seconds_30_round_up", "XYZ1:00:30", "XYZ", "", 61, 3630, 0, std_only, builtin_rule},
        tz_case{"seconds_40_differ", "XYZ1:00:40", "XYZ", "", 61, 3640, 0, std_only, builtin_rule},
        tz_case{"seconds_89", "XYZ0:00:89", "XYZ", "", 1, 89, 0, std_only, builtin_rule},
        tz_case{"seconds_90", "XYZ0:00:90", "XYZ", "", 2, 90, 0, std_only, builtin_rule},
        tz_case{"seconds_minus_30", "XYZ0:00:-30", "XYZ", "", 0, -30, 0, std_only, builtin_rule},
        tz_case{"seconds_minus_89", "XYZ0:00:-89", "XYZ", "", 0, -89, 0, std_only, builtin_rule},
        tz_case{"seconds_minus_90", "XYZ0:00:-90", "XYZ", "", -1, -90, 0, std_only, builtin_rule},
        tz_case{"large_offset_kept", "CET48CDT", "CET", "CDT", 2880, 172800, 1, both, builtin_rule},
        tz_case{"hours_wrap_at_2_32", "XYZ4294967297", "XYZ", "", 60, 3600, 0, std_only, builtin_rule},
        tz_case{"hours_wrap_to_int_max", "XYZ-2147483649", "XYZ", "", -60, -3600, 0, std_only, builtin_rule},
        tz_case{"seconds_wrap_before_rounding", "XYZ0:0:2147483647", "XYZ", "", -35791393, 2147483647, 0, std_only,
                builtin_rule},
        tz_case{"products_wrap", "XYZ12345678901", "XYZ", "", 2006359148, 122464592, 0, std_only, builtin_rule}),
    by_label);

// Up to three bytes after the offset become the daylight name, whatever they are. "CET -1" has no
// number right after the name, so the offset is 0 and " -1" is the name. In the row without a
// name, ",3," is taken as the name; what is left starts with "-1" and not with a comma, so no rule
// is read. The percent signs must come through as plain text.
INSTANTIATE_TEST_SUITE_P(
    DaylightNames, Tzset,
    ::testing::Values(tz_case{"three_of_four_taken", "CET-1CEST", "CET", "CES", -60, -3600, 1, both, builtin_rule},
                      tz_case{"two_characters", "CET-1CD", "CET", "CD", -60, -3600, 1, both, builtin_rule},
                      tz_case{"no_offset", "CETCEST", "CET", "CES", 0, 0, 1, both, builtin_rule},
                      tz_case{"blank_ends_offset", "CET -1", "CET", " -1", 0, 0, 1, both, builtin_rule},
                      tz_case{"rule_without_name", "CET-1,3,-1,0,7200,10,-1,0,10800,3600", "CET", ",3,", -60, -3600, 1,
                              both, builtin_rule},
                      tz_case{"bytes_above_0x7f", "\xC3\xA9T-1\xFF\x80X", "\xC3\xA9T", "\xFF\x80X", -60, -3600, 1, both,
                              builtin_rule},
                      tz_case{"percent_in_names", "%s%-1%n%", "%s%", "%n%", -60, -3600, 1, both, builtin_rule}),
    by_label);

// The nine numbers are month, week, day and time for the start, the same four for the end, and the
// shift. With week 0 the day is a day of the month, otherwise a weekday from 0 to 6. An empty
// field between commas reads as 0. Numbers wrap before they are checked: 4294967299 becomes month
// 3 and 4294974496 becomes 7200 seconds.
INSTANTIATE_TEST_SUITE_P(
    AcceptedRules, Tzset,
    ::testing::Values(tz_case{"german_example", "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600", "CET", "CDT", -60, -3600, 1,
                              both, german_rule},
                      tz_case{"white_space_after_commas", "CET-1CDT, 3,\t-1,\n0,\v7200,\f10,\r-1, 0, 10800,  3600",
                              "CET", "CDT", -60, -3600, 1, both, german_rule},
                      tz_case{"builtin_spelled_out", "EST5EDT,4,1,0,3600,10,-1,0,7200,3600", "EST", "EDT", 300, 18000,
                              1, both, builtin_rule},
                      tz_case{"empty_weeks_are_day_of_month", "CET-1CDT,3,,15,7200,10,,25,10800,3600", "CET", "CDT",
                              -60, -3600, 1, both, rule_fields{3, 0, 15, 7200, 10, 0, 25, 10800, 3600}},
                      tz_case{"empty_times_and_shift", "CET-1CDT,3,-1,0,,10,-1,0,,", "CET", "CDT", -60, -3600, 1, both,
                              rule_fields{3, -1, 0, 0, 10, -1, 0, 0, 0}},
                      tz_case{"day_31_with_week_0", "CET-1CDT,3,0,31,7200,10,0,1,10800,3600", "CET", "CDT", -60, -3600,
                              1, both, rule_fields{3, 0, 31, 7200, 10, 0, 1, 10800, 3600}},
                      tz_case{"extreme_weeks_and_days", "CET-1CDT,1,4,6,0,12,-4,0,0,0", "CET", "CDT", -60, -3600, 1,
                              both, rule_fields{1, 4, 6, 0, 12, -4, 0, 0, 0}},
                      tz_case{"signs_and_negative_times", "CET-1CDT,+3,-1,0,-7200,10,-1,0,10800,-3600", "CET", "CDT",
                              -60, -3600, 1, both, rule_fields{3, -1, 0, -7200, 10, -1, 0, 10800, -3600}},
                      tz_case{"month_wraps_into_range", "CET-1CDT,4294967299,-1,0,7200,10,-1,0,10800,3600", "CET",
                              "CDT", -60, -3600, 1, both, german_rule},
                      tz_case{"time_wraps", "CET-1CDT,3,-1,0,4294974496,10,-1,0,10800,3600", "CET", "CDT", -60, -3600,
                              1, both, german_rule}),
    by_label);

// A rejected rule leaves the rule fields as they were, here the built-in
// rule, while names, offset and daylight still take effect.
tz_case rejected(const char* label, const char* tz) {
  // The expected names and offset are fixed here, so each text passed in must begin with
  // "CET-1CDT".
  return {label, tz, "CET", "CDT", -60, -3600, 1, both, builtin_rule};
}

// These rows sit just past the limits: months 1 to 12, weeks -4 to 4, days 0 to 6, or 1 to 31 with
// week 0. All nine numbers must be there with nothing after them, not even a blank. "72x0" stops
// at the x, so the next field finds no comma and counts as missing. The rule is taken whole or not
// at all: a valid start followed by end month 13 must change no field.
INSTANTIATE_TEST_SUITE_P(RejectedRules, Tzset,
                         ::testing::Values(rejected("no_rule", "CET-1CDT"),
                                           rejected("blank_after_shift", "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600 "),
                                           rejected("tenth_number", "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600,1"),
                                           rejected("no_shift", "CET-1CDT,3,-1,0,7200,10,-1,0,10800"),
                                           rejected("blank_before_comma", "CET-1CDT ,3,-1,0,7200,10,-1,0,10800,3600"),
                                           rejected("blank_before_next_comma",
                                                    "CET-1CDT,3 ,-1,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_month_missing", "CET-1CDT,,-1,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_month_0", "CET-1CDT,0,-1,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_month_13", "CET-1CDT,13,-1,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_week_5", "CET-1CDT,3,5,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_week_minus_5", "CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_day_7", "CET-1CDT,3,-1,7,7200,10,-1,0,10800,3600"),
                                           rejected("start_day_minus_1", "CET-1CDT,3,1,-1,7200,10,-1,0,10800,3600"),
                                           rejected("start_day_0_of_month", "CET-1CDT,3,0,0,7200,10,-1,0,10800,3600"),
                                           rejected("start_day_32_of_month", "CET-1CDT,3,0,32,7200,10,-1,0,10800,3600"),
                                           rejected("start_time_missing", "CET-1CDT,3,-1,0"),
                                           rejected("end_month_missing", "CET-1CDT,3,-1,0,7200"),
                                           rejected("end_month_13", "CET-1CDT,3,-1,0,7200,13,-1,0,10800,3600"),
                                           rejected("end_week_minus_5", "CET-1CDT,3,-1,0,7200,10,-5,0,10800,3600"),
                                           rejected("end_day_7", "CET-1CDT,3,-1,0,7200,10,-1,7,10800,3600"),
                                           rejected("end_day_0_of_month", "CET-1CDT,3,-1,0,7200,10,0,0,10800,3600"),
                                           rejected("end_time_missing", "CET-1CDT,3,-1,0,7200,10,-1,0"),
                                           rejected("letter_in_number", "CET-1CDT,3,-1,0,72x0,10,-1,0,10800,3600"),
                                           rejected("semicolons", "CET-1CDT;3;-1;0;7200;10;-1;0;10800;3600")),
                         by_label);

// For tests that call tzset() several times on the same state, where what one call leaves behind
// affects the next.
class TzsetAcrossCalls : public varnel_test::fresh_library {};

// The fixture restores what the library set up at load; this pins it.
TEST_F(TzsetAcrossCalls, AtLoadTheSettingsAreEst5EdtWithTheBuiltInRule) {
  EXPECT_EQ(timelib::active_tz_rules, &timelib::builtin_tz_rules);
  const timelib::tz_rules* const records[] = {&timelib::builtin_tz_rules, &timelib::working_tz_rules};
  for (const timelib::tz_rules* rules : records) {
    EXPECT_EQ(rules->utc_offset_minutes, 300);
    EXPECT_STREQ(rules->std_name, "EST");
    EXPECT_STREQ(rules->dst_name, "EDT");
    EXPECT_STREQ(rules->utc_name, "UTC");
    EXPECT_EQ(varnel_test::rule_of(*rules), builtin_rule);
  }
  // The working record has the same text as the built-in one but points to its own buffers, which
  // later calls fill with other names.
  EXPECT_EQ(timelib::working_tz_rules.std_name, timelib::working_std_name);
  EXPECT_EQ(timelib::working_tz_rules.dst_name, timelib::working_dst_name);
  EXPECT_EQ(timelib::timezone, 18000);
  EXPECT_EQ(timelib::daylight, 1);
  EXPECT_STREQ(timelib::tzname[0], "EST");
  EXPECT_STREQ(timelib::tzname[1], "EDT");
  // At load tzname leads to constants, not to the buffer. The rows of Tzset that expect the
  // constants depend on this.
  EXPECT_NE(timelib::tzname[0], timelib::working_std_name);
}

// "A" is too short to name a zone, so the switch of records can't come from a successful parse.
TEST_F(TzsetAcrossCalls, ActiveRulesMoveToTheWorkingRecordOnTheFirstCall) {
  EXPECT_EQ(timelib::active_tz_rules, &timelib::builtin_tz_rules);
  set_tz("A");
  timelib::tzset();
  EXPECT_EQ(timelib::active_tz_rules, &timelib::working_tz_rules);
}

// The German rule differs from the built-in one, so a later call that put the built-in rule back
// would show up in the comparison.
TEST_F(TzsetAcrossCalls, OnlyAValidRuleChangesTheRuleFieldsAndNothingResetsThem) {
  set_tz("CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600");
  timelib::tzset();
  // If the first rule weren't taken, the checks in the loop would say nothing about keeping it.
  ASSERT_EQ(rule_of(timelib::working_tz_rules), german_rule);

  // The rows run in order on one library state with no reset between them, so each also checks
  // that the calls before it left the rule alone. Names and offset do follow each call: "XYZ2ABC"
  // gives 2 * 60 = 120 minutes although its end month 13 gets the rule rejected.
  const struct {
    const char* tz;
    const char* std_name;
    const char* dst_name;
    std::int32_t offset_minutes;
  } later_calls[] = {
      {nullptr, "EST", "EDT", 300},                                   // unset
      {"", "EST", "EDT", 300},                                        // empty
      {"AB", "EST", "EDT", 300},                                      // ignored
      {"XYZ2ABC,3,-1,0,7200,13,-1,0,10800,3600", "XYZ", "ABC", 120},  // rejected rule
      {"XYZ3", "XYZ", "", 180},                                       // no daylight name
  };
  for (const auto& call : later_calls) {
    SCOPED_TRACE(call.tz == nullptr ? "(unset)" : call.tz);
    set_tz(call.tz);
    timelib::tzset();
    EXPECT_STREQ(timelib::working_tz_rules.std_name, call.std_name);
    EXPECT_STREQ(timelib::working_tz_rules.dst_name, call.dst_name);
    EXPECT_EQ(timelib::working_tz_rules.utc_offset_minutes, call.offset_minutes);
    EXPECT_EQ(rule_of(timelib::working_tz_rules), german_rule);
  }
}

// "CET" points tzname[0] at the working buffer and tzname[1] at an empty string. The fallback then
// rewrites the buffers but doesn't touch the tzname pointers, so a caller sees the new standard
// name and the old empty daylight name.
TEST_F(TzsetAcrossCalls, UnsetTzKeepsTznameWhereAnEarlierCallPointedIt) {
  set_tz("CET");
  timelib::tzset();
  set_tz(nullptr);
  timelib::tzset();
  // The buffer behind tzname[0] now holds the fallback name again, while
  // tzname[1] still points at the empty string of the earlier call.
  EXPECT_EQ(timelib::tzname[0], timelib::working_std_name);
  EXPECT_STREQ(timelib::tzname[0], "EST");
  EXPECT_STREQ(timelib::tzname[1], "");
  // daylight does follow the fallback, so it is 1 here while tzname[1] is empty.
  EXPECT_EQ(timelib::daylight, 1);
}

// The first call leaves "CDT" in the daylight buffer. The second has no daylight name and must
// clear it, or the old name would stay in the record next to a daylight of 0.
TEST_F(TzsetAcrossCalls, ANameAloneAfterADaylightZoneEmptiesTheDaylightName) {
  set_tz("CET-1CDT");
  timelib::tzset();
  set_tz("GMT");
  timelib::tzset();
  EXPECT_STREQ(timelib::working_tz_rules.dst_name, "");
  // "GMT" has no number after it, which reads as an offset of 0 and replaces the -60 of the call
  // before.
  EXPECT_EQ(timelib::working_tz_rules.utc_offset_minutes, 0);
  EXPECT_EQ(timelib::timezone, 0);
  EXPECT_EQ(timelib::daylight, 0);
}

}  // namespace
