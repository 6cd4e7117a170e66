// SPDX-License-Identifier: MIT
// tzcheck: its pieces on plain values where an independent answer exists
// (std::chrono's calendar, the C library under a POSIX TZ, a real zone
// file), and the real binary end to end: every subcommand on valid,
// malformed and adversarial values, its JSON read back by python3, the
// machine's zone set in a private mount namespace, and the calendar's colour
// in a real terminal through tmux.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/support/run_program.h"
#include "tests/tzcheck/c_library_years.h"
#include "timelib/zone.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/calendar_layout.h"
#include "tools/tzcheck/classic_time.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/posix_string.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/tz_for_zone.h"
#include "tools/tzcheck/words.h"
#include "tools/tzcheck/zone_comparison.h"
#include "tools/tzcheck/zone_source.h"

namespace {

using varnel_test::can_make_mount_namespaces;
using varnel_test::program_result;
using varnel_test::run_program;
using varnel_test::run_with_machine_zone;
using varnel_test::standard_output_kind;
using varnel_test::utc_instant;

const std::string german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// ---- the JSON writer ------------------------------------------------------------

TEST(JsonBytes, EscapesWhatJsonAndTerminalsNeedAndGivesBytesThatArentUtf8AsNumbers) {
  struct row {
    const char* label;
    std::string bytes;
    std::string json;
  };
  const row rows[] = {
      {"plain", "CET-1", "\"CET-1\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"named controls", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"other controls and DEL", std::string("\x00\x01\x1b\x7f", 4), "\"\\u0000\\u0001\\u001b\\u007f\""},
      {"UTF-8 as it is", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x95\x90", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x95\x90\""},
      {"C1 control", "\xc2\x85", "\"\\u0085\""},
      {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
      {"empty", "", "\"\""},
      // Bytes that are not UTF-8 throughout: the whole text as byte values.
      {"stray bytes", "CE\xff\x80", "[67, 69, 255, 128]"},
      {"sequence cut short",
       "\xe2\x82"
       "A",
       "[226, 130, 65]"},
      {"overlong slash", "\xc0\xaf", "[192, 175]"},
      {"encoded surrogate", "\xed\xa0\x80", "[237, 160, 128]"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "[244, 144, 128, 128]"},
      {"a zero byte and a stray one", std::string("\0\xfe", 2), "[0, 254]"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(tzcheck::json_bytes(r.bytes), r.json);
  }
}

TEST(JsonWriter, NestsWithCommasAndIndentsTwoSpacesALevel) {
  tzcheck::json_writer json;
  json.begin_object();
  json.string_field("value", "CET");
  json.key("problems");
  json.begin_array();
  json.end_array();
  json.key("years");
  json.begin_array();
  json.number(1970);
  json.number(-1);
  json.end_array();
  json.key("daylight");
  json.begin_object();
  json.bool_field("on", false);
  json.null_field("rule");
  json.end_object();
  json.end_object();
  EXPECT_EQ(json.text(),
            "{\n"
            "  \"value\": \"CET\",\n"
            "  \"problems\": [],\n"
            "  \"years\": [\n"
            "    1970,\n"
            "    -1\n"
            "  ],\n"
            "  \"daylight\": {\n"
            "    \"on\": false,\n"
            "    \"rule\": null\n"
            "  }\n"
            "}\n");
}

// ---- bytes as text ------------------------------------------------------------

TEST(ShownBytes, CaretsStandUnderTheBytesHoweverTheyAreShown) {
  struct row {
    std::string bytes;
    std::size_t offset;
    std::size_t length;
    std::string shown;
    std::string carets;
  };
  const row rows[] = {
      {"CET-1CDT,3,-5", 11, 2, "CET-1CDT,3,-5", "           ^^"},
      {"A\xff"
       "BC",
       1, 1, "A\\xffBC", " ^^^^"},
      {"A\"\\B", 2, 2, "A\\\"\\\\B", "   ^^^"},
      {"ABC", 3, 0, "ABC", "   ^"},
      {"AB", 5, 9, "AB", "  ^"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shown);
    EXPECT_EQ(tzcheck::shown_bytes(r.bytes), r.shown);
    EXPECT_EQ(tzcheck::caret_line(r.bytes, r.offset, r.length), r.carets);
  }
}

// ---- the command line -------------------------------------------------------------

TEST(Arguments, RefusesMisuseWithAMessageThatNamesIt) {
  struct row {
    std::vector<std::string> arguments;
    const char* message;
  };
  const row rows[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"--json=yes"}, "option \"--json\" takes no value"},
      {{"transitions", "--from"}, "option \"--from\" needs a year"},
      {{"transitions", "--from", "0"}, "--from takes a year from 1 to 9999, not \"0\""},
      {{"transitions", "--to", "10000"}, "--to takes a year from 1 to 9999, not \"10000\""},
      {{"calendar", "--year", "20x6"}, "--year takes a year from 1 to 9999, not \"20x6\""},
      {{"calendar", "--year", "-2026"}, "--year takes a year from 1 to 9999, not \"-2026\""},
      {{"transitions", "--from", "2030", "--to", "2029"}, "--from 2030 comes after --to 2029"},
      {{"explain", "--year", "2026"}, "--year applies to calendar only"},
      {{"calendar", "--from", "2026"}, "--from applies to transitions, posix and from only"},
      {{"from"}, "from needs a ZONE"},
      {{"explain", "CET-1", "JST-9"}, "too many operands"},
  };
  for (const row& r : rows) {
    std::vector<std::string> arguments{"tzcheck"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    SCOPED_TRACE(r.message);
    const tzcheck::parsed_arguments parsed = tzcheck::parse_arguments(arguments);
    EXPECT_FALSE(parsed.line);
    EXPECT_NE(parsed.error.find(r.message), std::string::npos) << parsed.error;
  }
}

TEST(Arguments, TakesOptionsAnywhereAndAnOperandAfterTheDoubleDash) {
  using tzcheck::subcommand;
  struct row {
    std::vector<std::string> arguments;
    subcommand command;
    bool json;
    std::optional<std::string> operand;
    std::optional<std::int64_t> from_year;
  };
  const row rows[] = {
      {{}, subcommand::check, false, std::nullopt, std::nullopt},
      {{german}, subcommand::check, false, german, std::nullopt},
      {{"check", "explain"}, subcommand::check, false, "explain", std::nullopt},
      {{"explain", german, "--json"}, subcommand::explain, true, german, std::nullopt},
      {{"--json", "transitions", "--from", "1", german}, subcommand::transitions, true, german, 1},
      {{"posix", "--", "-03"}, subcommand::posix, false, "-03", std::nullopt},
      {{"from", "Europe/Berlin", "--from=2030"}, subcommand::from, false, "Europe/Berlin", 2030},
  };
  for (const row& r : rows) {
    std::vector<std::string> arguments{"tzcheck"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const tzcheck::parsed_arguments parsed = tzcheck::parse_arguments(arguments);
    ASSERT_TRUE(parsed.line) << parsed.error;
    EXPECT_EQ(parsed.line->command, r.command);
    EXPECT_EQ(parsed.line->json, r.json);
    EXPECT_EQ(parsed.line->operand, r.operand);
    EXPECT_EQ(parsed.line->from_year, r.from_year);
  }
  // --help wins over what would otherwise be misuse.
  const tzcheck::parsed_arguments help = tzcheck::parse_arguments({"tzcheck", "from", "--help"});
  ASSERT_TRUE(help.line);
  EXPECT_TRUE(help.line->help);
}

// ---- the calendar's layout against std::chrono ---------------------------------------

// Every day of the year stands once, under its weekday, with its mark.
TEST(CalendarLayout, PutsEveryDayUnderItsWeekdayWithItsMark) {
  using namespace std::chrono;
  std::mt19937 random(2026);
  for (const int year_number : {1, 1900, 2000, 2024, 2026, 9999}) {
    SCOPED_TRACE(year_number);
    const year y{year_number};
    const auto length = static_cast<std::size_t>((sys_days{y / 12 / 31} - sys_days{y / 1 / 1}).count() + 1);
    std::vector<tzcheck::day_kind> kinds(length);
    for (auto& kind : kinds) kind = static_cast<tzcheck::day_kind>(random() % 5);
    const std::string text = tzcheck::calendar_text(year_number, kinds, false);

    std::vector<std::string> lines;
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
    }
    std::set<std::size_t> seen;
    const char marks[] = {' ', '*', '>', '<', '='};
    // Four rows of three months: a blank line, the names, the weekdays and six weeks.
    for (int quarter = 0; quarter < 4; ++quarter) {
      const std::size_t first_line = 1 + static_cast<std::size_t>(quarter) * 9;
      ASSERT_EQ(lines[first_line], "");
      for (int column = 0; column < 3; ++column) {
        const unsigned month_number = static_cast<unsigned>(quarter * 3 + column + 1);
        const std::size_t left = static_cast<std::size_t>(column) * 22;
        EXPECT_NE(lines[first_line + 1].find(tzcheck::month_names[month_number - 1], left), std::string::npos);
        for (std::size_t week = 0; week < 6; ++week) {
          std::string line = lines[first_line + 3 + week];
          line.resize(left + 21, ' ');
          for (unsigned column_day = 0; column_day < 7; ++column_day) {
            const std::string cell = line.substr(left + 3 * column_day, 3);
            if (cell == "   ") continue;
            const unsigned day_number = static_cast<unsigned>(std::stoi(cell.substr(0, 2)));
            const year_month_day date{y / month{month_number} / day{day_number}};
            ASSERT_TRUE(date.ok()) << cell;
            EXPECT_EQ(weekday{sys_days{date}}.c_encoding(), column_day) << cell;
            const auto index = static_cast<std::size_t>((sys_days{date} - sys_days{y / 1 / 1}).count());
            EXPECT_TRUE(seen.insert(index).second) << cell;
            EXPECT_EQ(cell[2], marks[static_cast<int>(kinds[index])]) << cell;
          }
        }
      }
    }
    EXPECT_EQ(seen.size(), length);
  }
}

// ---- POSIX strings and values of this grammar, against the C library ---------------

struct posix_case {
  const char* label;
  const char* value;
  const char* posix;  // the string expected
  bool exact;
};
void PrintTo(const posix_case& row, std::ostream* out) {
  *out << row.label;
}

class PosixAgainstCLibrary : public ::testing::TestWithParam<posix_case> {};

// The string tzcheck gives, read by the C library, shows the value's local
// time in exactly the years tzcheck calls exact, and differs in exactly the
// years it lists.
TEST_P(PosixAgainstCLibrary, DiffersInExactlyTheYearsItLists) {
  const posix_case& row = GetParam();
  const timelib::parsed_zone parsed = timelib::parse_zone(row.value);
  const tzcheck::posix_equivalent found = tzcheck::posix_for_zone(parsed.value, 1970, 2037);
  ASSERT_TRUE(found.posix) << found.reason;
  EXPECT_EQ(*found.posix, row.posix);
  EXPECT_EQ(found.exact, row.exact);
  const varnel_test::scoped_host_tz tz(found.posix->c_str());
  const std::set<std::int64_t> c_library = varnel_test::years_c_library_differs(parsed.value, 1970, 2037);
  EXPECT_EQ(std::vector<std::int64_t>(c_library.begin(), c_library.end()), found.differs);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PosixAgainstCLibrary,
    ::testing::Values(
        posix_case{"german", "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600", "CET-1CDT,M3.5.0,M10.5.0/3", true},
        posix_case{"builtin", "", "EST5EDT,M4.1.0/1,M10.5.0", true},
        posix_case{"southern", "AES-10AED,10,1,0,7200,4,1,0,10800,3600", "AES-10AED,M10.1.0,M4.1.0/3", true},
        posix_case{"day_of_month", "IRS-3:-30IRD,3,0,21,0,9,0,21,86400,3600", "IRS-3:30IRD,J80/0,J265/0", true},
        posix_case{"monday_after_first_sunday", "EST5EDT,3,1,1,7200,11,1,0,7200,3600", "EST5EDT,M3.1.1,M11.1.0", false},
        posix_case{"negative_shift", "IST-1GMT,10,-1,0,10800,3,-1,0,3600,-3600", "IST-1GMT0,M10.5.0,M3.5.0/1", true},
        posix_case{"half_hour_shift", "LHS-10:-30LHD,10,1,0,7200,4,1,0,7200,1800", "LHS-10:30LHD-11,M10.1.0,M4.1.0",
                   true},
        posix_case{"digits_in_names", "+03-3+04,3,-1,0,0,10,-1,0,3600,3600", "<+03>-3<+04>,M3.5.0/0,M10.5.0/1", true},
        posix_case{"name_posix_cannot_write", "C\\T-1", "<+01>-1", true},
        posix_case{"start_past_the_day", "CET-1CDT,3,-1,0,90000,10,-1,0,10800,3600", "CET-1CDT,M3.5.0/24,M10.5.0/3",
                   true}),
    [](const auto& row) { return std::string(row.param.label); });

// tz_for_zone for a few real zones, held against the C library under the
// zone file itself; the sweep test does every zone.
class FromAgainstCLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(FromAgainstCLibrary, IsExactWhereTheCLibraryAgreesAndListsTheYearsWhereItDoesnt) {
  const std::string path = std::string("/usr/share/zoneinfo/") + GetParam();
  const std::unique_ptr<tzcheck::value_source> zone = tzcheck::zone_file_source(read_file(path));
  ASSERT_TRUE(zone) << path;
  const tzcheck::tz_equivalent found = tzcheck::tz_for_zone(*zone, 2026, 2037);
  ASSERT_TRUE(found.tz) << found.reason;
  const timelib::parsed_zone parsed = timelib::parse_zone(*found.tz);
  const varnel_test::scoped_host_tz tz((":" + path).c_str());
  const std::set<std::int64_t> c_library = varnel_test::years_c_library_differs(parsed.value, 2026, 2037);
  EXPECT_EQ(std::vector<std::int64_t>(c_library.begin(), c_library.end()), found.differs) << *found.tz;
  EXPECT_EQ(found.exact, c_library.empty());
}

INSTANTIATE_TEST_SUITE_P(Zones, FromAgainstCLibrary,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Australia/Sydney", "Europe/Dublin",
                                           "America/Nuuk", "Asia/Kolkata", "Australia/Lord_Howe", "Asia/Jerusalem",
                                           "Africa/Casablanca", "Pacific/Chatham"),
                         [](const auto& zone) {
                           std::string name = zone.param;
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

TEST(TzForZone, CutsLongNamesAndSaysSo) {
  const std::unique_ptr<tzcheck::value_source> zone = tzcheck::posix_source("CET-1CEST,M3.5.0,M10.5.0/3");
  ASSERT_TRUE(zone);
  const tzcheck::tz_equivalent found = tzcheck::tz_for_zone(*zone, 2026, 2037);
  EXPECT_EQ(found.tz, "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600");
  EXPECT_TRUE(found.exact);
  ASSERT_EQ(found.notes.size(), 1u);
  EXPECT_NE(found.notes[0].find("\"CEST\" is cut to \"CES\""), std::string::npos);
}

TEST(TzOffset, GivesEveryPartItsOwnSign) {
  EXPECT_EQ(tzcheck::tz_offset(-3600), "-1");
  EXPECT_EQ(tzcheck::tz_offset(-19800), "-5:-30");
  EXPECT_EQ(tzcheck::tz_offset(12600), "3:30");
  EXPECT_EQ(tzcheck::tz_offset(-30), "-0:-00:-30");
  EXPECT_EQ(tzcheck::tz_offset(0), "0");
  for (std::int64_t west = -86400; west <= 86400; west += 599) {
    const std::string text = "ABC" + tzcheck::tz_offset(west);
    EXPECT_EQ(timelib::parse_zone(text).value.utc_offset_seconds(), west) << text;
  }
}

// ---- the check's comparison with the machine ---------------------------------------------

// The built-in dates against Europe/Berlin's zone file: daylight time
// starts a week late and ends an hour early each year, an hour behind both
// times.
TEST(DifferencePeriods, FindEveryStretchWhereTheLocalTimesPart) {
  const std::unique_ptr<tzcheck::value_source> berlin =
      tzcheck::zone_file_source(read_file("/usr/share/zoneinfo/Europe/Berlin"));
  ASSERT_TRUE(berlin);
  const tzcheck::value_source builtin_dates(timelib::parse_zone("CET-1CDT").value);
  const std::vector<tzcheck::difference_period> periods =
      tzcheck::difference_periods(builtin_dates, *berlin, utc_instant(2025, 12, 31, 23), utc_instant(2027, 12, 31, 23));
  ASSERT_EQ(periods.size(), 4u);
  const std::int64_t expected[][3] = {
      {utc_instant(2026, 3, 29, 1), utc_instant(2026, 4, 5, 0), -3600},
      {utc_instant(2026, 10, 25, 0), utc_instant(2026, 10, 25, 1), -3600},
      {utc_instant(2027, 3, 28, 1), utc_instant(2027, 4, 4, 0), -3600},
      {utc_instant(2027, 10, 31, 0), utc_instant(2027, 10, 31, 1), -3600},
  };
  for (std::size_t i = 0; i < periods.size(); ++i) {
    EXPECT_EQ(periods[i].from, expected[i][0]) << i;
    EXPECT_EQ(periods[i].to, expected[i][1]) << i;
    EXPECT_EQ(periods[i].difference, expected[i][2]) << i;
  }
  EXPECT_TRUE(tzcheck::difference_periods(tzcheck::value_source(timelib::parse_zone(german).value), *berlin,
                                          utc_instant(2026, 1, 1), utc_instant(2028, 1, 1))
                  .empty());
}

// time() takes the machine's wall clock for local time under TZ: right for
// the machine's own zone, off by the difference for another.
TEST(ClassicTime, IsUniversalTimeOnlyUnderTheMachinesOwnZone) {
  const timelib::clock_reading berlin_summer_noon{2026, 7, 1, 14, 0, 0};  // 12:00 UTC
  const std::int64_t noon = utc_instant(2026, 7, 1, 12);
  EXPECT_EQ(tzcheck::classic_time(german, berlin_summer_noon), noon);
  EXPECT_EQ(tzcheck::classic_time(std::string("JST-9"), berlin_summer_noon), noon - 7 * 3600);
  EXPECT_EQ(tzcheck::classic_time(std::nullopt, berlin_summer_noon), noon + 6 * 3600);  // EDT, four hours west
  EXPECT_EQ(tzcheck::classic_time(german, {2038, 1, 20, 0, 0, 0}), -1);
}

// ---- the real binary -----------------------------------------------------------------

// A fixed clock (the preloaded one the report's tests use): 2026-07-01
// 12:00:00 UTC, a summer noon.
constexpr std::int64_t summer_noon = 1782907200;

std::vector<std::string> environment_for(const std::optional<std::string>& tz, std::int64_t clock = summer_noon) {
  std::vector<std::string> environment{
      "PATH=/usr/bin:/bin", "LC_ALL=C", std::string("LD_PRELOAD=") + VARNEL_FIXED_CLOCK,
      "VARNEL_TEST_CLOCK=" + std::to_string(clock), "ASAN_OPTIONS=verify_asan_link_order=0"};
  if (tz) environment.push_back("TZ=" + *tz);
  return environment;
}

program_result run_tzcheck(const std::vector<std::string>& arguments, const std::optional<std::string>& tz = {},
                           standard_output_kind kind = standard_output_kind::pipe) {
  return run_program(TZCHECK_BINARY, arguments, environment_for(tz), kind);
}

// Only printable ASCII and line feeds: whatever bytes the value holds, the
// text report shows them escaped.
bool plain_text(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\n' && (byte < 0x20 || byte >= 0x7f)) return false;
  }
  return true;
}

TEST(Binary, HelpAndVersionGoToStandardOutputWithStatusZero) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"from", "--help"}, {"--version"}, {"-V"}}) {
    const program_result run = run_tzcheck(arguments);
    EXPECT_EQ(run.exit_status, 0) << arguments[0];
    EXPECT_NE(run.output.find("tzcheck"), std::string::npos);
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_EQ(run_tzcheck({"--version"}).output, "tzcheck (Varnel) " VARNEL_VERSION "\n");
}

TEST(Binary, MisuseIsReportedOnStandardErrorWithStatusTwo) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--nope"},
                                                    {"calendar", "--year", "0"},
                                                    {"from"},
                                                    {"explain", "a", "b"},
                                                    {"transitions", "--from"}}) {
    const program_result run = run_tzcheck(arguments);
    EXPECT_EQ(run.exit_status, 2) << arguments[0];
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("tzcheck: ")) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("Try 'tzcheck --help' for more information.\n")) << run.errors;
  }
}

TEST(Binary, AnOutputThatCantBeWrittenIsReportedWithStatusTwo) {
  const program_result run = run_tzcheck({"explain", german}, {}, standard_output_kind::full_device);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.errors, "tzcheck: can't write the output: No space left on device\n");
}

struct value_case {
  const char* label;
  std::optional<std::string> tz;  // none: TZ unset
  bool read_whole;
};
void PrintTo(const value_case& row, std::ostream* out) {
  *out << row.label;
}

const value_case value_cases[] = {
    {"german", german, true},
    {"unset", std::nullopt, true},
    {"empty", std::string(), true},
    {"japan", std::string("JST-9"), true},
    {"rule_dropped", std::string("CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600"), false},
    {"one_byte", std::string("X"), false},
    {"day_past_month_end", std::string("AAA3BBB,2,0,30,0,4,0,31,0,3600"), false},
    {"negative_shift", std::string("IST-1GMT,10,-1,0,10800,3,-1,0,3600,-3600"), true},
    {"zero_shift", std::string("AAA-1BBB,3,-1,0,7200,10,-1,0,10800,0"), true},
    {"huge_numbers", std::string("ABC99999999999DEF,1,1,0,99999999999,12,4,6,-99999999999,2147483647"), false},
    {"escape_sequences", std::string("\x1b[31m\x07,\r\n\x1b]0;x\x07"), false},
    {"not_utf8", std::string("\xe9\xff\xfe-1\xc0\xaf\x80,3,-1,0,7200,10,-1,0,10800,3600"), false},
    {"quotes_and_percent", std::string("\"%s\\-1'%n,3,-1,0,7200,10,-1,0,10800,3600"), false},
    {"long", std::string(20000, 'Z'), false},
};

class EverySubcommandOnValue : public ::testing::TestWithParam<value_case> {};

// Text on a pipe: the status says whether the value was read whole, and
// nothing the value holds reaches the terminal unescaped.
TEST_P(EverySubcommandOnValue, ReportsInPlainTextWithTheRightStatus) {
  const value_case& row = GetParam();
  struct subcommand_case {
    std::vector<std::string> arguments;
    bool may_find_more;  // a problem beyond the value's own: the machine, or no exact string
  };
  for (const subcommand_case& command :
       {subcommand_case{{"explain"}, false}, subcommand_case{{"transitions"}, false},
        subcommand_case{{"calendar"}, false}, subcommand_case{{"posix", "--from", "2020", "--to", "2030"}, true},
        subcommand_case{{"check"}, true}}) {
    SCOPED_TRACE(command.arguments[0]);
    // Once through the environment, once as the operand.
    for (const bool as_operand : {false, true}) {
      if (as_operand && !row.tz) continue;
      std::vector<std::string> arguments = command.arguments;
      if (as_operand) arguments.insert(arguments.end(), {"--", *row.tz});
      const program_result run = run_tzcheck(arguments, as_operand ? std::nullopt : row.tz);
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(plain_text(run.output)) << run.output;
      if (!row.read_whole || !command.may_find_more) {
        EXPECT_EQ(run.exit_status, row.read_whole ? 0 : 1);
      }
      EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1);
    }
  }
}

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    text += digits[static_cast<unsigned char>(c) >> 4];
    text += digits[static_cast<unsigned char>(c) & 0xf];
  }
  return text;
}

// Reads a JSON report with python3's own parser, from UTF-8, checks the
// fields each subcommand promises, and that the value's bytes come back.
constexpr const char* json_checker = R"(
import json, sys
kind, path, expected = sys.argv[1:4]
doc = json.loads(open(path, 'rb').read().decode('utf-8'))
assert isinstance(doc, dict), doc
# Every string is Unicode text that strict readers take: no lone surrogate.
def strings_are_text(node):
    if isinstance(node, str): node.encode('utf-8')
    elif isinstance(node, list): [strings_are_text(item) for item in node]
    elif isinstance(node, dict): [strings_are_text(key) or strings_are_text(item) for key, item in node.items()]
strings_are_text(doc)
def field(obj, key, kinds):
    assert key in obj, key
    assert isinstance(obj[key], kinds), (key, obj[key])
    return obj[key]
# Bytes from the value: a string when they are UTF-8, else their values.
def text(obj, key):
    value = obj[key] if key in obj else None
    if isinstance(value, list):
        assert all(isinstance(b, int) and not isinstance(b, bool) and 0 <= b <= 255 for b in value), (key, value)
        raw = bytes(value)
        try:
            raw.decode('utf-8')
            assert False, (key, 'UTF-8 written as byte values', value)
        except UnicodeDecodeError:
            return raw
    return field(obj, key, str).encode('utf-8')
def integer(obj, key):
    value = field(obj, key, int)
    assert not isinstance(value, bool), key
    return value
def local(obj):
    field(obj, 'local', str); integer(obj, 'utc_offset'); field(obj, 'daylight', bool); text(obj, 'name')
def transition(obj):
    integer(obj, 'at'); field(obj, 'utc', str); local(field(obj, 'before', dict)); local(field(obj, 'after', dict))
def verdict(obj):
    field(obj, 'exact', bool); field(obj, 'notes', list)
    assert all(isinstance(y, int) for y in field(obj, 'differs', list))
if kind != 'from':
    if expected == '-':
        assert doc['value'] is None
    else:
        assert text(doc, 'value') == bytes.fromhex(expected)
    for p in field(doc, 'problems', list):
        integer(p, 'offset'); integer(p, 'length'); field(p, 'message', str)
if kind in ('check', 'explain'):
    standard = field(doc, 'standard', dict); text(standard, 'name'); integer(standard, 'utc_offset')
    daylight = doc['daylight']
    if daylight is not None:
        text(daylight, 'name'); integer(daylight, 'utc_offset'); integer(daylight, 'shift')
        for side in ('start', 'end'):
            for key in ('month', 'week', 'day', 'time'): integer(field(daylight, side, dict), key)
        assert daylight['rule_origin'] in ('value', 'builtin', 'before')
if kind == 'check':
    now = field(doc, 'now', dict); integer(now, 'at'); field(now, 'utc', str); local(now)
    for key in ('previous_change', 'next_change'):
        if doc[key] is not None: transition(doc[key])
    clock = field(doc, 'clock', dict)
    field(clock, 'machine_zone', str); field(clock, 'agrees', bool); integer(clock, 'utc')
    assert clock['error_seconds'] is None or isinstance(clock['error_seconds'], int)
    for period in field(clock, 'periods', list):
        integer(period, 'from'); integer(period, 'to'); integer(period, 'difference'); field(period, 'reason', str)
    verdict(field(doc, 'suggestion', dict))
if kind == 'transitions':
    for change in field(doc, 'transitions', list): transition(change)
if kind == 'calendar':
    days = field(doc, 'days', list)
    assert len(days) in (365, 366)
    for day in days:
        field(day, 'date', str); field(day, 'daylight', bool)
        assert day['change'] in (None, 'start', 'end', 'start_and_end')
if kind in ('posix', 'from'):
    key = 'posix' if kind == 'posix' else 'tz'
    assert doc[key] is None or text(doc, key) is not None
    verdict(doc)
print('ok')
)";

class TemporaryFile {
 public:
  TemporaryFile() {
    char pattern[] = "/tmp/tzcheck_test.XXXXXX";
    const int descriptor = ::mkstemp(pattern);
    if (descriptor >= 0) ::close(descriptor);
    path_ = pattern;
  }
  ~TemporaryFile() { ::unlink(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

::testing::AssertionResult python_reads(const std::string& kind, const std::string& json,
                                        const std::optional<std::string>& value) {
  TemporaryFile file;
  std::ofstream(file.path(), std::ios::binary) << json;
  const program_result run =
      run_program("/usr/bin/python3", {"-c", json_checker, kind, file.path(), value ? hex(*value) : "-"},
                  {"PATH=/usr/bin:/bin"}, standard_output_kind::pipe);
  if (run.exit_status == 0 && run.output == "ok\n") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << run.output << run.errors << "\n" << json;
}

TEST_P(EverySubcommandOnValue, WritesJsonThatPythonReadsWithTheValuesBytesIntact) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  const value_case& row = GetParam();
  for (const std::vector<std::string>& command : {std::vector<std::string>{"explain"},
                                                  {"transitions"},
                                                  {"calendar"},
                                                  {"posix", "--from", "2020", "--to", "2030"},
                                                  {"check"}}) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> arguments = command;
    arguments.push_back("--json");
    const program_result run = run_tzcheck(arguments, row.tz, standard_output_kind::file);
    EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(python_reads(command[0], run.output, row.tz));
  }
}

INSTANTIATE_TEST_SUITE_P(Values, EverySubcommandOnValue, ::testing::ValuesIn(value_cases),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(BinaryFrom, FindsZonesByNamePathOrPosixStringAndSaysWhenThereIsNone) {
  struct row {
    std::vector<std::string> arguments;
    int status;
    const char* tz;  // expected in the JSON, or null for none
  };
  const row rows[] = {
      {{"Europe/Berlin"}, 0, "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600"},
      {{":/usr/share/zoneinfo/Asia/Kolkata"}, 0, "IST-5:-30"},
      {{"<+0330>-3:30"}, 0, "+03-3:-30"},
      {{"EST5EDT,M3.2.0,M11.1.0"}, 0, "EST5EDT,3,2,0,7200,11,1,0,7200,3600"},
      {{"Africa/Casablanca"}, 1, nullptr},
      {{"No/Such_Zone"}, 1, nullptr},
      {{"/etc/passwd"}, 1, nullptr},
      {{"Europe/Berlin", "--from", "1975", "--to", "1985"}, 1, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments[0]);
    std::vector<std::string> arguments{"from", "--json"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const program_result run = run_tzcheck(arguments);
    EXPECT_EQ(run.exit_status, r.status);
    EXPECT_EQ(run.errors, "");
    if (r.tz != nullptr) {
      EXPECT_NE(run.output.find(std::string("\"tz\": ") + tzcheck::json_bytes(r.tz)), std::string::npos) << run.output;
    }
    if (::access("/usr/bin/python3", X_OK) == 0) {
      EXPECT_TRUE(python_reads("from", run.output, std::nullopt));
    }
  }
}

// ---- the machine's zone, set in a private mount namespace -----------------------------

// tzcheck with `zone_file` bound over /etc/localtime.
program_result run_on_machine(const std::string& zone_file, const std::vector<std::string>& arguments) {
  return run_with_machine_zone(zone_file, TZCHECK_BINARY, arguments, environment_for(std::nullopt),
                               standard_output_kind::pipe);
}

TEST(MachineZone, TheCheckHoldsTheValueAgainstTheZoneBoundOverEtcLocaltime) {
  if (!can_make_mount_namespaces()) GTEST_SKIP() << "no private mount namespace here (needs root)";
  const std::string berlin = "/usr/share/zoneinfo/Europe/Berlin";

  // The value `from` gives for the machine's zone agrees with it, and time()
  // under it is universal time.
  const program_result matching = run_on_machine(berlin, {"--json", "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600"});
  EXPECT_EQ(matching.exit_status, 0) << matching.output << matching.errors;
  EXPECT_NE(matching.output.find("\"machine_zone\": \"Europe/Berlin\""), std::string::npos) << matching.output;
  EXPECT_NE(matching.output.find("\"machine_rule\": \"CET-1CEST,M3.5.0,M10.5.0/3\""), std::string::npos);
  EXPECT_NE(matching.output.find("\"error_seconds\": 0,"), std::string::npos);
  EXPECT_NE(matching.output.find("\"agrees\": true"), std::string::npos);
  EXPECT_NE(matching.output.find("\"tz\": \"CET-1CES,3,-1,0,7200,10,-1,0,10800,3600\""), std::string::npos);

  // The built-in dates: right at a summer noon, but a week late and an hour
  // early each year.
  const program_result builtin = run_on_machine(berlin, {"check", "CET-1CDT"});
  EXPECT_EQ(builtin.exit_status, 1);
  EXPECT_NE(builtin.output.find("they agree"), std::string::npos) << builtin.output;
  EXPECT_NE(builtin.output.find("2026-03-29 03:00 to 2026-04-05 02:00  one hour behind Europe/Berlin: "
                                "Europe/Berlin's daylight time starts, until its daylight time starts "
                                "(the built-in date)"),
            std::string::npos)
      << builtin.output;
  EXPECT_NE(builtin.output.find("2026-10-25 02:00 +02:00 to 2026-10-25 02:00 +01:00  one hour behind"),
            std::string::npos);

  // Japan's rules on a Berlin clock: time() is seven hours early.
  const program_result japan = run_on_machine(berlin, {"--json", "JST-9"});
  EXPECT_EQ(japan.exit_status, 1);
  EXPECT_NE(japan.output.find("\"error_seconds\": -25200,"), std::string::npos) << japan.output;

  // No zone file at all: universal time.
  const program_result none = run_on_machine("/dev/null", {"--json", "UTC0"});
  EXPECT_EQ(none.exit_status, 0) << none.output;
  EXPECT_NE(none.output.find("\"machine_zone\": \"UTC\""), std::string::npos) << none.output;
}

// ---- the calendar's colour: a real terminal, a pipe, NO_COLOR --------------------------------

// Backgrounds as tmux writes them back, each attribute in an escape of its
// own: yellow for daylight time, green for its start.
constexpr const char* daylight_colour = "\x1b[43m";
constexpr const char* start_colour = "\x1b[42m";

// The calendar as a terminal shows it: run in a tmux window, read back with
// its escapes once the legend's last words are on the screen (tmux may not
// have drawn all the program wrote when the program ends). None when tmux
// is missing.
std::optional<std::string> calendar_in_terminal(const std::string& no_color) {
  if (::access("/usr/bin/tmux", X_OK) != 0) return std::nullopt;
  // A server of its own for each call: a server that kill-server has just
  // asked to stop may still hold a shared socket and turn the next session away.
  static int calls = 0;
  const std::string socket = "tzcheck_test_" + std::to_string(::getpid()) + "_" + std::to_string(++calls);
  const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LC_ALL=C"};
  // Each call bounded, so a tmux that hangs can't hold the test up.
  const auto tmux = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"20", "/usr/bin/tmux", "-L", socket});
    return run_program("/usr/bin/timeout", arguments, environment, standard_output_kind::pipe);
  };
  const std::string command =
      "env NO_COLOR='" + no_color + "' " + TZCHECK_BINARY + " calendar --year 2026 '" + german + "'; sleep 60";
  const program_result session = tmux({"new-session", "-d", "-x", "100", "-y", "50", command});
  if (session.exit_status != 0) return "tmux new-session failed: " + session.output + session.errors;
  std::string screen;
  for (int attempt = 0; attempt < 200 && screen.find("daylight time ends") == std::string::npos; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const program_result capture = tmux({"capture-pane", "-p", "-e", "-S", "0"});
    screen = capture.exit_status == 0 ? capture.output : "tmux capture-pane failed: " + capture.errors;
  }
  tmux({"kill-server"});
  return screen;
}

TEST(CalendarColour, OnATerminalTheDaysAreColouredAndUnderNoColorMarked) {
  const std::optional<std::string> coloured = calendar_in_terminal("");
  if (!coloured) GTEST_SKIP() << "tmux is not installed";
  EXPECT_NE(coloured->find(std::string(start_colour) + "29"), std::string::npos) << *coloured;
  EXPECT_NE(coloured->find(std::string(daylight_colour) + "30"), std::string::npos) << *coloured;
  EXPECT_EQ(coloured->find("29>"), std::string::npos);

  const std::optional<std::string> plain = calendar_in_terminal("1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->find(daylight_colour), std::string::npos) << *plain;
  EXPECT_NE(plain->find("29>30*31*"), std::string::npos) << *plain;
}

TEST(CalendarColour, InAPipeTheDaysAreMarkedWithALegend) {
  const program_result run = run_tzcheck({"calendar", "--year", "2026", german});
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_NE(run.output.find("29>30*31*"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("25<26 27"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("* daylight time all day   > daylight time starts   < daylight time ends"),
            std::string::npos);
}

// ---- the bash completion ---------------------------------------------------------------

TEST(Completion, OffersSubcommandsTheirOptionsAndZoneNames) {
  const auto complete = [](const std::string& words, int current) {
    const std::string script = "source '" TZCHECK_COMPLETION "'; COMP_WORDS=(" + words +
                               "); COMP_CWORD=" + std::to_string(current) +
                               "; _tzcheck; printf '%s\\n' \"${COMPREPLY[@]}\"";
    return run_program("/bin/bash", {"-c", script}, {"PATH=/usr/bin:/bin"}, standard_output_kind::pipe).output;
  };
  EXPECT_EQ(complete("tzcheck tr", 1), "transitions\n");
  EXPECT_EQ(complete("tzcheck calendar --", 2), "--json\n--help\n--version\n--year\n");
  EXPECT_NE(complete("tzcheck from Europe/Ber", 2).find("Europe/Berlin\n"), std::string::npos);
}

}  // namespace
