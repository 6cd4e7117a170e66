// SPDX-License-Identifier: MIT
// tzcheck's pieces on plain values: the JSON writer, the command line, the
// calendar's layout against std::chrono, the rule by which an operand is
// read, problems shown in windows, progress on a terminal, and the stable
// words against the man page. The real binary is tests/tzcheck_binary_test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "timelib/c_library.h"
#include "timelib/problem.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/calendar_layout.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/help.h"
#include "tools/tzcheck/json_reader.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/progress.h"
#include "tools/tzcheck/text.h"
#include "tools/tzcheck/vocabulary.h"
#include "tools/tzcheck/zone_reading.h"

namespace {

using tzcheck::source;

// The fields after the names are month, week, weekday and seconds for each change, then the
// saving. Week -1 is the last of the month, so daylight time runs from the last Sunday in March at
// 7200 s (02:00) to the last Sunday in October at 10800 s (03:00), one hour ahead. The operand
// table below expects no other reading of it.
const std::string german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";
constexpr std::int64_t summer_noon = 1782907200;  // 2026-07-01 12:00:00 UTC

// The machine's own zone files, a fixed clock, and TZ as the test says.
tzcheck::platform fixed_platform(std::optional<std::string> tz = std::nullopt) {
  // Whatever isn't replaced below stays the real platform's, so a test that depends on another
  // hook, such as the terminal or the millisecond clock, has to set it itself, as the progress
  // test does.
  tzcheck::platform system = tzcheck::system_platform();
  system.now = [] { return summer_noon; };
  // The lambda keeps its own copy of tz, because it lives on in the returned platform after this
  // function's parameter is gone. Any name other than TZ reads as unset, which keeps variables of
  // the test run's environment from reaching the code through this hook.
  system.environment = [tz](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "TZ") return tz;
    return std::nullopt;
  };
  system.load_zone = [](std::string_view name) { return timelib::load_zone(name, "/usr/share/zoneinfo"); };
  return system;
}

// ---- the JSON writer ------------------------------------------------------------

TEST(JsonBytes, EscapesWhatJsonAndTerminalsNeedAndGivesBytesThatArentUtf8AsNumbers) {
  struct row {
    const char* label;
    std::string bytes;
    std::string json;
  };
  // Rows that hold a zero byte give their length, since a plain literal would end the string
  // there. The cut-short sequence is split into two literals because "\x82A" would be taken as one
  // hex escape. One stray byte turns the whole text into numbers, so "CE\xff\x80" comes out as
  // four values, its letters included.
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

// What the writer writes, the reader reads back to the same bytes: every
// escape, every non-UTF-8 byte array, over random bytes and the table's
// own rows.
TEST(JsonReader, ReadsBackEveryStringTheWriterWrites) {
  // The fixed seed gives the same texts on each run with the same standard library, so a failure
  // can be repeated. Lengths start at 0, which lets empty strings in as well.
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 12);
  // The fixed texts cover what random bytes would seldom form: real TZ strings, an inner zero
  // byte, a four-byte UTF-8 character, an encoded surrogate that has to take the number-array
  // form, and the characters with escapes of their own.
  std::vector<std::string> texts = {"CET-1CEST,M3.5.0,M10.5.0/3", "<+0330>-3:30", std::string("a\0b", 3),
                                    "\xf0\x9f\x95\x90",           "\xed\xa0\x80", "\\\"/"};
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += static_cast<char>(byte(random));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    // The text goes in an array beside the smallest 64-bit number. The magnitude of that number,
    // 9223372036854775808, doesn't fit a signed 64-bit integer, so a reader that gathered the
    // digits as a positive value and negated them at the end would overflow.
    const std::string written = "{\"zones\": [" + tzcheck::json_bytes(text) + ", -9223372036854775808]}";
    const tzcheck::json_reading read = tzcheck::read_json(written);
    ASSERT_TRUE(read.value) << written << ": " << read.error;
    const tzcheck::json_value* zones = read.value->member("zones");
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->items.size(), 2u);
    // bytes_of has to undo both forms json_bytes can write, the quoted string and the array of
    // byte values, and give the same std::string for either.
    EXPECT_EQ(tzcheck::bytes_of(zones->items[0]), text) << written;
    EXPECT_EQ(zones->items[1].number, INT64_MIN);
  }
}

// What isn't JSON, or isn't what tzcheck writes, is refused where it stops.
TEST(JsonReader, RefusesWhatIsNotJsonAtTheByteItStops) {
  struct row {
    std::string text;
    std::size_t offset;
  };
  // Offsets count bytes from 0. In {"a": 1,} the comma is byte 7 and the brace that can't follow
  // it is byte 8. An unclosed string stops at the end of the text, a number too large just after
  // its 19 digits, and a broken word such as tru at its first letter. Of 65 open brackets the
  // last, at offset 64, is one level too deep.
  const row rows[] = {
      {"", 0},        {"{\"a\": 1,}", 8}, {"[1 2]", 3},    {"\"open", 5},
      {"\"\\x\"", 3}, {"\"\\u12\"", 3},   {"1.5", 1},      {"9223372036854775808", 19},
      {"tru", 0},     {"{} x", 3},        {"\"\x01\"", 2}, {std::string(65, '[') + std::string(65, ']'), 64},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const tzcheck::json_reading read = tzcheck::read_json(r.text);
    EXPECT_FALSE(read.value);
    EXPECT_EQ(read.error_offset, r.offset) << read.error;
    EXPECT_FALSE(read.error.empty());
  }
  // The other side of the nesting limit: 64 levels are read where the row above with 65 is
  // refused. A change to the limit has to move both.
  EXPECT_TRUE(tzcheck::read_json(std::string(64, '[') + std::string(64, ']')).value);
  EXPECT_TRUE(tzcheck::read_json(" {\"a\": [true, false, null, -0, \"\\ud83d\\udd50\"]}\n").value);
}

TEST(JsonWriter, NestsWithCommasAndIndentsTwoSpacesALevelUnderTheVocabularysNames) {
  using tzcheck::field;
  // The calls come in document order: key() must be followed by one value, either a scalar or a
  // begin and its matching end, while the *_field calls write name and value together. The test
  // never writes a comma or indent itself, so those in the expected text come from the writer.
  tzcheck::json_writer json;
  json.begin_object();
  json.string_field(field::value, "CET");
  json.key(field::problems);
  json.begin_array();
  json.end_array();
  json.key(field::exact_years);
  json.begin_array();
  json.number(1970);
  json.number(-1);
  json.end_array();
  json.key(field::daylight);
  json.begin_object();
  json.bool_field(field::exact, false);
  json.null_field(field::rule_origin);
  json.end_object();
  json.end_object();
  // An empty array stays on one line as [], while a filled one puts each element on a line of its
  // own, one level deeper. A newline follows the brace that closes the outermost object.
  EXPECT_EQ(json.text(),
            "{\n"
            "  \"value\": \"CET\",\n"
            "  \"problems\": [],\n"
            "  \"exact_years\": [\n"
            "    1970,\n"
            "    -1\n"
            "  ],\n"
            "  \"daylight\": {\n"
            "    \"exact\": false,\n"
            "    \"rule_origin\": null\n"
            "  }\n"
            "}\n");
}

// ---- the command line -------------------------------------------------------------

tzcheck::parsed_arguments parsed(std::vector<std::string> arguments) {
  // parse_arguments expects the program's name first, as in argv, so it is put in front here. The
  // vector is taken by value, which leaves the row the caller passed unchanged.
  arguments.insert(arguments.begin(), "tzcheck");
  return tzcheck::parse_arguments(arguments);
}

TEST(Arguments, RefusesMisuseWithAMessageThatNamesIt) {
  // The message is looked for anywhere in the error, so a row may give just the part that matters,
  // and text around it can change without breaking the test.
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
      {{"transitions", "--from", "2030", "--to", "2029"}, "--from 2030 comes after --to 2029"},
      {{"explain", "--year", "2026"}, "--year applies to calendar only"},
      {{"calendar", "--from", "2026"}, "--from applies to transitions, posix, from and compare only"},
      {{"from"}, "from needs a ZONE"},
      {{"from", "--all", "Europe/Berlin"}, "from --all takes no ZONE"},
      {{"posix", "--all"}, "--all applies to from only"},
      {{"from", "--csv", "Europe/Berlin"}, "--csv applies to from --all only"},
      {{"from", "--all", "--csv", "--json"}, "--csv and --json can't be given together"},
      {{"explain", "--earliest", "CET-1"}, "--earliest and --latest apply to convert only"},
      {{"explain", "--libc", "uclibc", "CET-1"}, "--libc takes glibc, musl, newlib, newlib-nano or picolibc, not "},
      {{"explain", "--libc"}, "option \"--libc\" needs a library: glibc, musl"},
      {{"from", "--libc", "musl", "CET-1"}, "--libc applies to explain, check, posix and from --all only"},
      {{"convert", "--earliest", "--latest", "2027-01-01", "CET-1"}, "can't be given together"},
      {{"convert", "2027-01-01"}, "convert needs a TIME and a ZONE"},
      {{"convert", "a", "b", "c", "d"}, "too many operands: convert takes TIME, ZONE and TO-ZONE"},
      {{"explain", "CET-1", "JST-9"}, "too many operands: explain takes one ZONE at most"},
      {{"help", "from", "posix"}, "help takes one SUBCOMMAND at most"},
      // A word like a subcommand where a zone would stand: a typo, not a zone.
      {{"frm", "Europe/Berlin"}, "unknown subcommand \"frm\": did you mean \"from\"?"},
      {{"hel"}, "did you mean \"help\"?"},
      {{"trans", "CET-1"}, "did you mean \"transitions\"?"},
      {{"calender"}, "did you mean \"calendar\"?"},
      {{"posx"}, "did you mean \"posix\"?"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    const tzcheck::parsed_arguments result = parsed(r.arguments);
    // A refusal leaves line empty and puts the reason in error; the accepted cases below check
    // line before they read anything from it.
    EXPECT_FALSE(result.line);
    EXPECT_NE(result.error.find(r.message), std::string::npos) << result.error;
  }
}

TEST(Arguments, TakesOptionsAnywhereAndOperandsAfterTheDoubleDash) {
  using tzcheck::subcommand;
  struct row {
    std::vector<std::string> arguments;
    subcommand command;
    bool json;
    std::vector<std::string> operands;
  };
  // No arguments at all mean check without an operand. Only the first word can pick the
  // subcommand, so in "check explain" the second is an operand. The double dash lets "-03" through
  // as an operand although it begins like an option. The word "frm", refused above where a
  // subcommand could stand, is taken as a zone after explain.
  const row rows[] = {
      {{}, subcommand::check, false, {}},
      {{german}, subcommand::check, false, {german}},
      {{"check", "explain"}, subcommand::check, false, {"explain"}},
      {{"explain", german, "--json"}, subcommand::explain, true, {german}},
      {{"--json", "transitions", "--from", "1", german}, subcommand::transitions, true, {german}},
      {{"posix", "--", "-03"}, subcommand::posix, false, {"-03"}},
      {{"from", "Europe/Berlin", "--from=2030"}, subcommand::from, false, {"Europe/Berlin"}},
      {{"convert", "--latest", "2027-10-31 02:30", "Europe/Berlin"},
       subcommand::convert,
       false,
       {"2027-10-31 02:30", "Europe/Berlin"}},
      {{"help", "convert"}, subcommand::help, false, {"convert"}},
      // Lowercase words that are zones and far from every subcommand.
      {{"utc"}, subcommand::check, false, {"utc"}},
      {{"explain", "frm"}, subcommand::explain, false, {"frm"}},
  };
  for (const row& r : rows) {
    const tzcheck::parsed_arguments result = parsed(r.arguments);
    // An assertion rather than an expectation, since the lines below dereference line, which is
    // empty when the arguments were refused.
    ASSERT_TRUE(result.line) << result.error;
    EXPECT_EQ(result.line->command, r.command);
    EXPECT_EQ(result.line->json, r.json);
    EXPECT_EQ(result.line->operands, r.operands);
  }
  // --help wins over what would otherwise be misuse.
  const tzcheck::parsed_arguments help = parsed({"from", "--help"});
  // Without --help the same command is refused above with "from needs a ZONE", so an accepted line
  // shows that the check for missing operands gave way.
  ASSERT_TRUE(help.line);
  EXPECT_TRUE(help.line->help);
}

// ---- the calendar's layout against std::chrono ---------------------------------------

// Every day of the year stands once, under its weekday, with its mark.
TEST(CalendarLayout, PutsEveryDayUnderItsWeekdayWithItsMark) {
  using namespace std::chrono;
  std::mt19937 random(2026);
  const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
  // 1 and 9999 are the ends of the range the command line takes. 2000 and 2024 are leap years,
  // 1900 is not although 4 divides it, and 2026 is a common year.
  for (const int year_number : {1, 1900, 2000, 2024, 2026, 9999}) {
    SCOPED_TRACE(year_number);
    const year y{year_number};
    // The distance from January 1 to December 31 is one less than the number of days: 364 + 1 =
    // 365 in 2026, 365 + 1 = 366 in 2024.
    const auto length = static_cast<std::size_t>((sys_days{y / 12 / 31} - sys_days{y / 1 / 1}).count() + 1);
    std::vector<tzcheck::day_kind> kinds(length);
    for (auto& kind : kinds) kind = static_cast<tzcheck::day_kind>(random() % 5);
    const std::string text = tzcheck::calendar_text(year_number, kinds, false);

    std::vector<std::string> lines;
    // Splits at newlines and keeps empty lines, which the row arithmetic below counts on. When no
    // newline is left, find gives npos, substr takes the rest of the text, and the loop ends after
    // that piece.
    for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
    }
    std::set<std::size_t> seen;
    // Indexed by the numeric value of day_kind, so the order must follow the enumerators, and the
    // count must match the 5 kinds drawn above.
    const char marks[] = {' ', '*', '>', '<', '='};
    // Four rows of three months: a blank line, the names, the weekdays and six weeks.
    for (int quarter = 0; quarter < 4; ++quarter) {
      const std::size_t first_line = 1 + static_cast<std::size_t>(quarter) * 9;
      ASSERT_EQ(lines[first_line], "");
      for (int column = 0; column < 3; ++column) {
        const unsigned month_number = static_cast<unsigned>(quarter * 3 + column + 1);
        // A month is 7 cells of 3 characters, 21 in all, and one space parts it from the next, so
        // the months begin at columns 0, 22 and 44.
        const std::size_t left = static_cast<std::size_t>(column) * 22;
        EXPECT_NE(lines[first_line + 1].find(month_names[month_number - 1], left), std::string::npos);
        for (std::size_t week = 0; week < 6; ++week) {
          std::string line = lines[first_line + 3 + week];
          // A line may end before this month's last cell. Padding it to the month's right edge
          // makes missing cells read as blanks; without it substr would throw once a cell began
          // past the end of the line.
          line.resize(left + 21, ' ');
          for (unsigned column_day = 0; column_day < 7; ++column_day) {
            // Two characters of day number, then one for the mark. Cells before the first day and
            // after the last are three spaces and are skipped.
            const std::string cell = line.substr(left + 3 * column_day, 3);
            if (cell == "   ") continue;
            const unsigned day_number = static_cast<unsigned>(std::stoi(cell.substr(0, 2)));
            const year_month_day date{y / month{month_number} / day{day_number}};
            // Must come before the date is turned into a day count: a day the month doesn't have,
            // such as February 30, would otherwise be counted as a day in March.
            ASSERT_TRUE(date.ok()) << cell;
            // c_encoding numbers the weekdays from Sunday as 0, so the leftmost column has to be
            // Sunday.
            EXPECT_EQ(weekday{sys_days{date}}.c_encoding(), column_day) << cell;
            const auto index = static_cast<std::size_t>((sys_days{date} - sys_days{y / 1 / 1}).count());
            // The insertion fails when the same day was already seen, which catches a day printed
            // twice. Together with the count at the end, this shows that no day is missing either.
            EXPECT_TRUE(seen.insert(index).second) << cell;
            EXPECT_EQ(cell[2], marks[static_cast<int>(kinds[index])]) << cell;
          }
        }
      }
    }
    EXPECT_EQ(seen.size(), length);
  }
}

// ---- how an operand is read --------------------------------------------------------

struct reading_case {
  // Also the last part of the test's name. GoogleTest takes only letters, digits and underscores
  // there, and two rows can't share a label.
  const char* label;
  std::string text;
  bool posix_option;
  source kind;
  // Whether a zone came out at all. A row can be usable and still have a problem: in
  // "rule_dropped" the rule is out of range, but a value is still given.
  bool usable;
  // Compared as a list, so the order of the other readings counts as well as what they are.
  std::vector<std::pair<source, bool>> also;  // each other reading, and whether it gives the same local time
  const char* first_problem;                  // its code's name, or null for none
};
// GoogleTest finds this overload by the argument's type and prints the label for a row; without
// it, it would fall back to dumping the struct's raw bytes.
void PrintTo(const reading_case& row, std::ostream* out) {
  *out << row.label;
}

class OperandReading : public ::testing::TestWithParam<reading_case> {};

// Each step of the rule tzcheck(1) states, and the other readings found.
TEST_P(OperandReading, FollowsTheRuleAndFindsTheOtherReadings) {
  const reading_case& row = GetParam();
  const tzcheck::zone_reading reading = tzcheck::read_operand(row.text, row.posix_option, fixed_platform());
  // Compared by name rather than by enumerator, so a failure shows the source's word instead of a
  // number.
  EXPECT_EQ(tzcheck::name_of(reading.kind), tzcheck::name_of(row.kind));
  EXPECT_EQ(reading.value.has_value(), row.usable);
  std::vector<std::pair<source, bool>> also;
  for (const tzcheck::other_reading& other : reading.also) also.emplace_back(other.kind, other.same);
  EXPECT_EQ(also, row.also);
  // The message after the expectation is evaluated only if it fails, that is, when there is a
  // problem to show, so front() is never called on an empty list. The other branch has to assert
  // this itself first. Only the first problem is checked, so its place in the list matters.
  if (row.first_problem == nullptr) {
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front().problem.message;
  } else {
    ASSERT_FALSE(reading.problems.empty());
    EXPECT_EQ(timelib::problem_code_name(reading.problems.front().problem.code), row.first_problem);
  }
}

// The same text can change its reading with the option: "EST5EDT" is source::tz by default and
// source::posix when asked for. The flag beside each other reading compares local times with the
// chosen one, so for the POSIX reading it is false for tz but true for the zone file. The function
// at the end makes each label the test's name.
INSTANTIATE_TEST_SUITE_P(
    Operands, OperandReading,
    ::testing::Values(
        // Whole in this grammar: taken so, with what else the text is; a
        // zone file of the name with another local time makes it a problem.
        reading_case{"three_readings",
                     "EST5EDT",
                     false,
                     source::tz,
                     true,
                     {{source::zone_name, false}, {source::posix, false}},
                     "value-names-other-zone"},
        reading_case{"value_and_another_zone_file",
                     "CET",
                     false,
                     source::tz,
                     true,
                     {{source::zone_name, false}},
                     "value-names-other-zone"},
        // Not UTC: a run may have another zone bound over /etc/localtime,
        // which lands on the file it links to, Etc/UTC.
        reading_case{
            "value_and_the_same_zone_file", "GMT", false, source::tz, true, {{source::zone_name, true}}, nullptr},
        reading_case{"value_and_the_same_posix", "JST-9", false, source::tz, true, {{source::posix, true}}, nullptr},
        reading_case{"german", german, false, source::tz, true, {}, nullptr},
        // The zone file's closing rule is the same as the POSIX reading.
        reading_case{"posix_asked_for",
                     "EST5EDT",
                     true,
                     source::posix,
                     true,
                     {{source::tz, false}, {source::zone_name, true}},
                     nullptr},
        // Zone names and paths.
        reading_case{"zone_name", "Europe/Berlin", false, source::zone_name, true, {{source::tz, false}}, nullptr},
        reading_case{
            "colon_zone_name", ":Europe/Berlin", false, source::zone_name, true, {{source::tz, false}}, nullptr},
        reading_case{"zone_file",
                     "/usr/share/zoneinfo/Asia/Tokyo",
                     false,
                     source::zone_file,
                     true,
                     {{source::tz, false}},
                     nullptr},
        reading_case{
            "no_such_zone", "No/Such_Zone", false, source::zone_name, false, {{source::tz, false}}, "zone-not-found"},
        reading_case{"colon_and_no_such_zone",
                     ":Nowhere",
                     false,
                     source::zone_name,
                     false,
                     {{source::tz, false}},
                     "zone-not-found"},
        reading_case{
            "a_directory", "Europe", false, source::zone_name, false, {{source::tz, false}}, "zone-not-regular-file"},
        reading_case{"not_a_zone_file",
                     "zone.tab",
                     false,
                     source::zone_name,
                     false,
                     {{source::tz, false}},
                     "tzif-not-a-zone-file"},
        reading_case{"climbs_out",
                     "../../../etc/passwd",
                     false,
                     source::zone_name,
                     false,
                     {{source::tz, false}},
                     "zone-name-climbs-out"},
        // POSIX strings that this grammar doesn't read whole.
        reading_case{"posix", "CET-1CEST,M3.5.0,M10.5.0/3", false, source::posix, true, {{source::tz, false}}, nullptr},
        reading_case{"posix_quoted_names", "<+0330>-3:30", false, source::posix, true, {{source::tz, false}}, nullptr},
        reading_case{"posix_asked_for_and_broken",
                     "CET-1CEST,M13.5.0,M10.5.0",
                     true,
                     source::posix,
                     false,
                     {{source::tz, false}},
                     "posix-date-out-of-range"},
        // Nothing else: this grammar with its problems.
        reading_case{"rule_dropped",
                     "CET-1CDT,3,-5,0,7200,10,-1,0,10800,3600",
                     false,
                     source::tz,
                     true,
                     {},
                     "rule-field-out-of-range"},
        // POSIX reads "UTC+1" whole, as one hour west; the likely mistake stays a problem.
        reading_case{"sign_likely_east", "UTC+1", false, source::posix, true, {{source::tz, true}}, "sign-likely-east"},
        reading_case{"long_value",
                     "CET-1CDT,3,-5,0,7200" + std::string(5000, 'Z'),
                     false,
                     source::tz,
                     true,
                     {},
                     "rule-field-out-of-range"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(EnvironmentReading, IsThisGrammarsWithAHintForAZoneName) {
  for (const char* tz : {"Europe/Berlin", ":Europe/Berlin"}) {
    SCOPED_TRACE(tz);
    // Unlike read_operand, which takes "Europe/Berlin" as a zone name and loads its file, the
    // environment's reading keeps the kind tz_environment and reports the name as a problem. The
    // colon in front makes no difference to the hint or its offset.
    const tzcheck::zone_reading reading = tzcheck::read_environment(fixed_platform(tz));
    EXPECT_EQ(reading.kind, source::tz_environment);
    ASSERT_FALSE(reading.problems.empty());
    const timelib::problem& hint = reading.problems.front().problem;
    EXPECT_EQ(hint.code, timelib::problem_code::zone_name_as_value);
    EXPECT_EQ(hint.offset, 0u);
    // The value `from` gives, which tzcheck reads whole as this grammar.
    EXPECT_NE(hint.message.find("set TZ=\"CET-1CES,3,-1,0,7200,10,-1,0,10800,3600\""), std::string::npos)
        << hint.message;
  }
  // The same string is a clean POSIX reading as an operand in the table above; set as TZ it is a
  // problem, because here it is held to this grammar alone.
  const tzcheck::zone_reading posix = tzcheck::read_environment(fixed_platform("CET-1CEST,M3.5.0,M10.5.0/3"));
  ASSERT_FALSE(posix.problems.empty());
  EXPECT_EQ(posix.problems.front().problem.code, timelib::problem_code::posix_syntax_in_value);

  // An unset TZ is not a failure: there is no text, the reading counts as whole, and the zone is
  // the default-constructed one.
  const tzcheck::zone_reading unset = tzcheck::read_environment(fixed_platform());
  EXPECT_EQ(unset.text, std::nullopt);
  EXPECT_TRUE(unset.whole());
  EXPECT_EQ(unset.value, timelib::zone{});
}

// ---- problems shown in windows ---------------------------------------------------------

// A long value is shown once, in the heading; each problem only in a window
// around its bytes, with the carets under them.
// A zone directory's names are anyone's: a cell a spreadsheet would run as
// a formula gets an apostrophe first, then quotes as CSV needs them; the
// JSON keeps every name as it is.
TEST(FromAllCsv, WritesCellsASpreadsheetWouldRunAsText) {
  struct row_case {
    std::string name;
    std::string cell;
  };
  // Only the first character decides, so "a=1" stays as it is, and "'=1", which already begins
  // with an apostrophe, gets no second one. "=1,2" needs both steps: the apostrophe makes '=1,2,
  // and the comma then puts the cell in quotes, with the apostrophe inside them.
  const row_case cases[] = {
      {"=cmd|' -C calc'!A0", "'=cmd|' -C calc'!A0"},
      {"+SUM(1+1)", "'+SUM(1+1)"},
      {"-2+3", "'-2+3"},
      {"@SUM(1)", "'@SUM(1)"},
      {"=1,2", "\"'=1,2\""},
      {"Europe/Berlin", "Europe/Berlin"},
      {"a=1", "a=1"},
      {"'=1", "'=1"},
  };
  tzcheck::all_zones_result result;
  // The version begins with an equals sign too, so the last column of each row checks that the
  // guard isn't limited to names.
  result.version = "=2025b";
  result.range = {-5, 3};
  for (const row_case& c : cases) result.rows.push_back({c.name, "", std::nullopt, std::nullopt, {}});
  // A fixed zone exact in years -5 to 3: its years would read as a sum.
  const timelib::zone fixed = timelib::parse_posix_zone("<-03>3").value;
  // The 9 is the number of years from -5 to 3, with both ends and year 0 counted. The string
  // "<-03>3" begins with an angle bracket and so must come through without an apostrophe.
  result.rows.push_back({"Fixed", "", std::nullopt, timelib::rule_fit{fixed, "<-03>3", {{-5, 3}}, 9, {}}, {}});

  std::istringstream lines(tzcheck::all_zones_csv(result));
  std::string line;
  // The first line is the header, read here so that the rows below line up with the cases.
  ASSERT_TRUE(std::getline(lines, line));
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::getline(lines, line));
    // Seven cells: name, an empty one, value, its years, POSIX string, its years, version. Without
    // a fit the text is empty and the years read "none". The lines end in CR LF and getline takes
    // off only the LF, hence the \r expected here.
    EXPECT_EQ(line, c.cell + ",,,none,,none,'=2025b\r");
  }
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "Fixed,,,none,<-03>3,'-5-3,'=2025b\r");

  tzcheck::json_writer json;
  tzcheck::all_zones_json(result, json);
  EXPECT_NE(json.text().find("\"=cmd|' -C calc'!A0\""), std::string::npos) << json.text();
}

TEST(ProblemsText, ShowsAWindowAroundEachProblemOfALongValue) {
  // One rule field out of range near the start, a very long tail, and a terminal sequence at the
  // end that would clear the screen if it were printed raw.
  const std::string value = "CET-1CDT,3,-5,0,7200" + std::string(100000, 'Z') + "\x1b[2J";
  tzcheck::command_line line;
  line.command = tzcheck::subcommand::explain;
  line.operands = {value};
  const tzcheck::explain_result result = tzcheck::compute_explain(line, fixed_platform());
  ASSERT_FALSE(result.zone.problems.empty());
  const std::string text = tzcheck::problems_text(result.zone);
  // The bound grows with the number of problems and not with the value: at 400 bytes a problem, a
  // report that repeated the 100000 letters could not fit unless there were hundreds of problems.
  EXPECT_LT(text.size(), 400 * result.zone.problems.size()) << text.substr(0, 2000);
  EXPECT_EQ(text.find("\x1b"), std::string::npos);
  // The carets stand under "-5", the start week out of range.
  const std::size_t week = text.find("...") == 0 ? std::string::npos : text.find("CET-1CDT,3,-5,0,7200ZZ");
  // The heading must not begin with an ellipsis, and the value's start must be in view; the column
  // below is worked out from where it stands.
  ASSERT_NE(week, std::string::npos) << text.substr(0, 600);
  const std::size_t line_end = text.find('\n', week);
  // The distance from the line's start to the value, plus the 11 characters of "CET-1CDT,3,",
  // gives the column of "-5". On the first line rfind finds no newline and gives npos; the
  // unsigned arithmetic wraps round and still leaves the right column.
  const std::size_t column = week - text.rfind('\n', week) - 1 + std::string("CET-1CDT,3,").size();
  EXPECT_EQ(text.substr(line_end + 1 + column, 2), "^^") << text.substr(0, 600);

  const std::string whole = tzcheck::explain_text(result);
  // Room for the value once plus 2000 bytes a problem, so a full report that printed the value
  // again for each problem would go over.
  EXPECT_LT(whole.size(), value.size() + 2000 * result.zone.problems.size());
}

TEST(LibcReading, SaysWhatTheDevicesLibraryKeepsAndShowsWithTheReasonsAndFailsTheCommand) {
  struct row {
    const char* library;
    tzcheck::subcommand command;
    const char* value;
    int status;
    const char* text;  // in the text, after the zone's own report
    const char* json;  // in the JSON
  };
  // The same "<+03>-3" is a problem for newlib and fine for glibc, so the result depends on the
  // library named and not on the string alone. In the picolibc row the carets stand under "-1": a
  // two-space indent, then the 15 characters of "EST5EDT,M3.5.0/".
  const row rows[] = {
      {"newlib", tzcheck::subcommand::explain, "<+03>-3", tzcheck::status_problem,
       "As newlib 3.3.0 reads it: not as written.\n  it keeps        \"<\" 3:00 west; daylight \">\" 3:00 east",
       "\"code\": \"libc-quoted-name\""},
      {"glibc", tzcheck::subcommand::explain, "<+03>-3", tzcheck::status_fine, "As glibc 2.36 reads it: as written.",
       "\"as_written\": true"},
      {"picolibc", tzcheck::subcommand::explain, "EST5EDT,M3.5.0/-1,M10.5.0", tzcheck::status_problem,
       "                 ^^\n  this library can't read a negative time", "\"outcome\": \"rules\""},
      {"musl", tzcheck::subcommand::check, "Europe/Berlin", tzcheck::status_problem, "it reads        the zone file",
       "\"code\": \"libc-zone-file\""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.library) + " " + r.value);
    // The command line is built from the subcommand's own name and goes through the real parser,
    // so the path from --libc to the report is tested along with the report.
    const tzcheck::parsed_arguments arguments =
        parsed({std::string(tzcheck::entry_of(r.command).name), "--libc", r.library, r.value});
    ASSERT_TRUE(arguments.line) << arguments.error;
    tzcheck::json_writer json;
    std::string text;
    int status = 0;
    // Both branches compute one result and take text, JSON and exit status from it, so the three
    // are checked against the same reading.
    if (r.command == tzcheck::subcommand::explain) {
      const tzcheck::explain_result result = tzcheck::compute_explain(*arguments.line, fixed_platform());
      text = tzcheck::explain_text(result);
      tzcheck::explain_json(result, json);
      status = tzcheck::explain_status(result);
    } else {
      const tzcheck::check_result result = tzcheck::compute_check(*arguments.line, fixed_platform());
      text = tzcheck::check_text(result);
      tzcheck::check_json(result, json);
      status = tzcheck::check_status(result);
    }
    // check also fails where the zone differs from the machine's.
    EXPECT_TRUE(r.command == tzcheck::subcommand::explain ? status == r.status : status >= r.status) << status;
    EXPECT_NE(text.find(r.text), std::string::npos) << text;
    EXPECT_NE(json.text().find(r.json), std::string::npos) << json.text();
    EXPECT_NE(json.text().find("\"libc\": {"), std::string::npos);
  }
}

// posix --libc answers only with a string that library reads as written:
// for a rule with negative change times, another form of the same changes
// where the library can't read them, and none where it can't read the names.
TEST(LibcReading, PosixAnswersWithAStringTheLibraryReadsAsWritten) {
  // The time /-1 counts back from midnight: daylight time begins an hour before the last Sunday in
  // March, on Saturday at 23:00. The quoted names are the second difficulty, and the one for which
  // newlib gets no answer.
  const std::string rule = "<-02>2<-01>,M3.5.0/-1,M10.5.0/0";
  struct row {
    const char* library;
    bool answered;
    bool same_string;
  };
  // glibc and musl read the rule as it stands and get it back unchanged. picolibc gets a different
  // string for the same changes, and newlib gets none.
  const row rows[] = {{"glibc", true, true}, {"musl", true, true}, {"picolibc", true, false}, {"newlib", false, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.library);
    const tzcheck::parsed_arguments arguments = parsed({"posix", "--posix", "--libc", r.library, rule});
    ASSERT_TRUE(arguments.line) << arguments.error;
    const tzcheck::fit_result result = tzcheck::compute_fit(*arguments.line, fixed_platform());
    ASSERT_EQ(result.fit.has_value(), r.answered) << tzcheck::fit_text(result);
    // newlib is the one row without an answer, so its name can stand in the expected message. The
    // rest of the loop reads the fit, which is empty here, so the row ends with continue.
    if (!r.answered) {
      EXPECT_NE(tzcheck::fit_text(result).find("no POSIX TZ string that newlib reads as written"), std::string::npos);
      EXPECT_EQ(tzcheck::fit_status(result), tzcheck::status_problem);
      continue;
    }
    // A rewritten string may differ in its text but not in local time: no second in the range may
    // be wrong. The string is then read back as the library reads it, over the same range of
    // years, to show that the answer holds for that library.
    EXPECT_EQ(result.fit->wrong_seconds, 0) << result.fit->text;
    EXPECT_EQ(result.fit->text == rule, r.same_string) << result.fit->text;
    EXPECT_TRUE(timelib::read_with(*timelib::c_library_named(r.library), result.fit->text, {}, result.range.first,
                                   result.range.last)
                    .as_written())
        << result.fit->text;
  }
}

// ---- progress on a terminal ---------------------------------------------------------------

TEST(Progress, ShowsOnlyOnATerminalAfterASecondAndClearsItsLine) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    // The platform's functions refer to these two variables, so both must outlive the progress
    // object. Moving clock by hand lets the test pass a second without waiting for one.
    std::string shown;
    std::int64_t clock = 0;
    tzcheck::platform system = fixed_platform();
    system.errors_is_terminal = [terminal] { return terminal; };
    system.milliseconds = [&clock] { return clock; };
    system.show_progress = [&shown](std::string_view text) { shown += text; };
    {
      // The inner block ends the object's life before the output is compared, because the final
      // clearing of the line is written when it is destroyed.
      tzcheck::progress bar(system, "from --all");
      bar.step(1, 600, "Africa/Abidjan");
      EXPECT_EQ(shown, "");  // not yet a second
      clock = 1500;
      bar.step(300, 600, "Europe/\x1b[2JBerlin");
      clock = 1550;
      bar.step(301, 600, "Europe/Busingen");  // too soon after the last
    }
    if (terminal) {
      // One drawing and one clearing: the step at 0 ms came too early, the one at 1500 ms is
      // shown, and the one 50 ms later is dropped. The escape byte in the zone's name is printed
      // as the four characters \x1b, so a name can't steer the terminal.
      EXPECT_EQ(shown, "\r\x1b[Ktzcheck: from --all: 300 of 600 Europe/\\x1b[2JBerlin\r\x1b[K");
    } else {
      EXPECT_EQ(shown, "");
    }
  }
}

// ---- the stable words, in the program and in its man page ----------------------------------

std::string man_page() {
  // A file that can't be opened gives an empty string rather than an error; the test that uses it
  // asserts that the page isn't empty, so a wrong path shows up there.
  std::ifstream in(TZCHECK_MAN_PAGE);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of a list as the man page shows them: bold, each on a line of
// its own (".B name" or ".TP" then ".B name").
std::set<std::string> bold_words_in_section(const std::string& page, const std::string& section) {
  const std::size_t start = page.find(".SS " + section);
  EXPECT_NE(start, std::string::npos) << section;
  // The expectation above records the failure but doesn't stop the function, and substr would
  // throw if it were given npos as its start.
  if (start == std::string::npos) return {};
  // The section ends at the next line beginning with .S, which covers both .SS and .SH. In the
  // last section find gives npos, and substr then takes the rest of the page.
  const std::size_t end = page.find("\n.S", start + 1);
  std::set<std::string> words;
  std::istringstream lines(page.substr(start, end - start));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".TP")) {
      std::string next;
      std::getline(lines, next);
      // Drops the leading ".B " and turns roff's escaped hyphen into a plain one, so ".B
      // zone\-not\-found" becomes "zone-not-found". A .TP followed by anything else is passed
      // over.
      if (next.starts_with(".B ")) words.insert(std::regex_replace(next.substr(3), std::regex(R"(\\-)"), "-"));
    }
  }
  return words;
}

// Taking the array by reference lets the compiler work out its length, so a list can grow without
// a count to keep in step here.
template <std::size_t count>
std::set<std::string> names_of(const tzcheck::word (&words)[count]) {
  std::set<std::string> names;
  for (const tzcheck::word& w : words) names.insert(std::string(w.name));
  return names;
}

// One home for each list: the man page lists exactly what the program
// writes, so the two can't drift apart.
TEST(Vocabulary, TheManPageListsExactlyTheWordsTheProgramUses) {
  const std::string page = man_page();
  ASSERT_FALSE(page.empty()) << TZCHECK_MAN_PAGE;
  EXPECT_EQ(bold_words_in_section(page, "JSON fields"), names_of(tzcheck::field_words));
  EXPECT_EQ(bold_words_in_section(page, "Sources"), names_of(tzcheck::source_words));
  EXPECT_EQ(bold_words_in_section(page, "Rule forms"), names_of(tzcheck::rule_form_words));
  EXPECT_EQ(bold_words_in_section(page, "Namings"), names_of(tzcheck::naming_words));
  std::set<std::string> codes;
  // Walks the codes by number, which relies on the enumerators running from 0 to
  // problem_code_count - 1 without gaps.
  for (std::size_t i = 0; i < timelib::problem_code_count; ++i) {
    codes.insert(std::string(timelib::problem_code_name(static_cast<timelib::problem_code>(i))));
  }
  EXPECT_EQ(bold_words_in_section(page, "Problem codes"), codes);

  // And `tzcheck help json` and `help codes` print every one of them.
  const std::string json = *tzcheck::topic_help("json");
  for (const tzcheck::word& w : tzcheck::field_words) {
    // The two spaces before and the one after keep a word from being found inside a longer one:
    // "exact" doesn't count as listed just because "exact_years" is.
    EXPECT_NE(json.find("  " + std::string(w.name) + " "), std::string::npos) << w.name;
  }
  const std::string help_codes = *tzcheck::topic_help("codes");
  for (const std::string& code : codes) EXPECT_NE(help_codes.find("  " + code + " "), std::string::npos) << code;
}

}  // namespace
