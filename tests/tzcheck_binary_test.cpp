// SPDX-License-Identifier: MIT
// The real tzcheck binary end to end, at the report tests' fixed clock:
// every subcommand on valid, malformed and hostile values, zone names and
// POSIX strings; its JSON read back strictly (by a reader of our own and by
// Python's, against the documented words); outputs that can't be written;
// the machine's zone set in private mount namespaces, hostile names and
// unusable files among them, held to the same answer as varnel; and a real
// terminal through tmux for colour, progress and escapes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/json_reader.h"
#include "tests/support/csv.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/tzif_builder.h"
#include "timelib/c_library.h"
#include "timelib/problem.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/vocabulary.h"

namespace {

namespace fs = std::filesystem;
using varnel_test::can_make_mount_namespaces;
using varnel_test::csv_fields;
using varnel_test::program_result;
using varnel_test::run_program;
using varnel_test::standard_output_kind;

const std::string german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";
// The fixed clock of the preloaded library: 2026-07-01 12:00:00 UTC.
constexpr std::int64_t summer_noon = 1782907200;

std::vector<std::string> environment_for(const std::optional<std::string>& tz, std::int64_t clock = summer_noon,
                                         const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment{
      "PATH=/usr/bin:/bin", "LC_ALL=C", std::string("LD_PRELOAD=") + VARNEL_FIXED_CLOCK,
      "VARNEL_TEST_CLOCK=" + std::to_string(clock), "ASAN_OPTIONS=verify_asan_link_order=0"};
  if (tz) environment.push_back("TZ=" + *tz);
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

program_result run_tzcheck(const std::vector<std::string>& arguments, const std::optional<std::string>& tz = {},
                           standard_output_kind kind = standard_output_kind::pipe, long file_size_limit = -1) {
  return run_program(TZCHECK_BINARY, arguments, environment_for(tz), kind, file_size_limit);
}

// Only printable ASCII and line feeds: whatever bytes the input holds, the
// text report shows them escaped.
bool plain_text(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\n' && (byte < 0x20 || byte >= 0x7f)) return false;
  }
  return true;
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

std::string quoted_path(const std::string& path) {
  return "\"" + path + "\"";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class scratch_directory {
 public:
  scratch_directory() {
    char pattern[] = "/tmp/tzcheck_binary_test.XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~scratch_directory() { fs::remove_all(path_); }
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;
  std::string path(const std::string& name = "") const {
    return name.empty() ? path_.string() : (path_ / name).string();
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return path(name);
  }

 private:
  fs::path path_;
};

// The documented words, as the JSON checker takes them: "list word" lines.
std::string words_file(const scratch_directory& directory) {
  std::string lines;
  for (const tzcheck::word& w : tzcheck::field_words) lines += "field " + std::string(w.name) + "\n";
  for (const tzcheck::word& w : tzcheck::source_words) lines += "source " + std::string(w.name) + "\n";
  for (const tzcheck::word& w : tzcheck::rule_form_words) lines += "form " + std::string(w.name) + "\n";
  for (const tzcheck::word& w : tzcheck::naming_words) lines += "naming " + std::string(w.name) + "\n";
  for (std::size_t i = 0; i < timelib::problem_code_count; ++i) {
    lines += "code " + std::string(timelib::problem_code_name(static_cast<timelib::problem_code>(i))) + "\n";
  }
  return directory.write("words", lines);
}

// Reports read strictly twice: at once by our own reader (one value, no raw
// control byte, no lone surrogate, well-formed UTF-8), and, all together
// when check() is called, by Python's against the documented fields, the
// subcommand's promises and the bytes of the operand (`value`: none for
// TZ unset, "*" for any).
class json_reports {
 public:
  ::testing::AssertionResult add(const std::string& kind, const std::string& json,
                                 const std::optional<std::string>& value) {
    varnel_fuzz::json_reader reader(json);
    if (!reader.whole_text()) return ::testing::AssertionFailure() << "not one strict JSON text:\n" << json;
    const std::string report = directory_.write("report" + std::to_string(arguments_.size()) + ".json", json);
    arguments_.insert(arguments_.end(), {kind, report, value ? (*value == "*" ? "*" : hex(*value)) : "-"});
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult check() {
    if (arguments_.empty() || ::access("/usr/bin/python3", X_OK) != 0) return ::testing::AssertionSuccess();
    std::vector<std::string> arguments{TZCHECK_JSON_CHECK, words_file(directory_)};
    arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
    const program_result run =
        run_program("/usr/bin/python3", arguments, {"PATH=/usr/bin:/bin"}, standard_output_kind::pipe);
    arguments_.clear();
    if (run.exit_status == 0 && run.output == "ok\n") return ::testing::AssertionSuccess();
    const std::string failed = run.output.substr(0, run.output.find(' '));
    return ::testing::AssertionFailure() << run.output << run.errors << "\n"
                                         << varnel_test::read_file(failed).substr(0, 4000);
  }

 private:
  scratch_directory directory_;
  std::vector<std::string> arguments_;
};

// ---- help, version, misuse, output -----------------------------------------------------

TEST(Binary, HelpAndVersionGoToStandardOutputWithStatusZero) {
  const std::vector<std::vector<std::string>> asks = {{"--help"},
                                                      {"-h"},
                                                      {"help"},
                                                      {"help", "check"},
                                                      {"help", "explain"},
                                                      {"help", "transitions"},
                                                      {"help", "calendar"},
                                                      {"help", "posix"},
                                                      {"help", "from"},
                                                      {"help", "convert"},
                                                      {"help", "help"},
                                                      {"help", "json"},
                                                      {"help", "codes"},
                                                      {"from", "--help"},
                                                      {"convert", "-h"},
                                                      {"--version"}};
  for (const std::vector<std::string>& arguments : asks) {
    SCOPED_TRACE(arguments.back());
    const program_result run = run_tzcheck(arguments);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(run.output.empty());
    EXPECT_TRUE(plain_text(run.output));
    EXPECT_EQ(run.errors, "");
  }
  EXPECT_EQ(run_tzcheck({"--version"}).output, "tzcheck (Varnel) " VARNEL_VERSION "\n");
  EXPECT_NE(run_tzcheck({"help", "convert"}).output.find("Usage: tzcheck convert "), std::string::npos);
}

TEST(Binary, MisuseIsReportedOnStandardErrorWithStatusTwo) {
  struct row {
    std::vector<std::string> arguments;
    const char* says;
  };
  const row rows[] = {
      {{"--nope"}, "unknown option \"--nope\""},
      {{"calendar", "--year", "0"}, "--year takes a year from 1 to 9999"},
      {{"from"}, "from needs a ZONE"},
      {{"explain", "a", "b"}, "too many operands"},
      {{"transitions", "--from"}, "needs a year"},
      {{"frm", "Europe/Berlin"}, "unknown subcommand \"frm\": did you mean \"from\"?"},
      {{"help", "\x1b[2Jnope"}, "no help on \"\\x1b[2Jnope\""},
      {{"convert", "2027-02-30 01:00", "CET-1"}, "TIME \"2027-02-30 01:00\" is not a time: there is no such date"},
      {{"convert", "yesterday", "CET-1"}, "is not a time: a time is written 2027-03-28 02:30"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.says);
    const program_result run = run_tzcheck(r.arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.starts_with("tzcheck: ")) << run.errors;
    EXPECT_NE(run.errors.find(r.says), std::string::npos) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("Try 'tzcheck --help' for more information.\n")) << run.errors;
    EXPECT_TRUE(plain_text(run.errors));
  }
}

// A value near the longest an argument can be (128 KiB) is shown once, in
// the heading; its problems quote the start of the stretch they concern.
TEST(Binary, ALongValueIsWrittenOutOnceNotInEveryMessage) {
  for (const std::string& value : {std::string(130000, 'x'), "CET-1" + std::string(130000, 'x')}) {
    SCOPED_TRACE(value.substr(0, 8));
    const program_result run = run_tzcheck({"explain", value});
    EXPECT_EQ(run.errors, "");
    EXPECT_GT(run.output.size(), value.size());
    EXPECT_LT(run.output.size(), value.size() + 4096);
  }
}

// A full disk and a file-size limit are both a write that fails: said on
// standard error, with status 2, never a signal.
TEST(Binary, AnOutputThatCantBeWrittenIsReportedWithStatusTwo) {
  const program_result full = run_tzcheck({"explain", german}, {}, standard_output_kind::full_device);
  EXPECT_EQ(full.exit_status, 2);
  EXPECT_EQ(full.errors, "tzcheck: can't write the output: No space left on device\n");

  const program_result limited = run_tzcheck({"from", "--all"}, {}, standard_output_kind::file, 1000);
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.exit_status, 2);
  EXPECT_EQ(limited.errors, "tzcheck: can't write the output: File too large\n");

  // A reader that stops early, as head does, closes the pipe while the
  // program is still writing: the same message and status, not SIGPIPE.
  // The shell runs with SIGPIPE as a program normally starts, whatever
  // this test's own setting.
  const std::string pipeline =
      "trap - PIPE; \"$0\" transitions --from 1 --to 9999 Europe/Berlin | head -c 10; "
      "echo \" ${PIPESTATUS[0]}\"";
  const program_result closed =
      run_program("/bin/bash", {"-c", pipeline, TZCHECK_BINARY}, environment_for(german), standard_output_kind::pipe);
  EXPECT_EQ(closed.output, "\"Europe/Be 2\n");
  EXPECT_EQ(closed.errors, "tzcheck: can't write the output: Broken pipe\n");
}

// ---- every subcommand on values of every kind -----------------------------------------------

struct value_case {
  const char* label;
  std::optional<std::string> tz;  // none: TZ unset
  bool read_whole;                // as TZ of the environment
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
    {"empty_field", std::string("CET-1CDT,3,,0,7200,10,-1,0,10800,3600"), false},
    {"one_byte", std::string("X"), false},
    {"day_past_month_end", std::string("AAA3BBB,2,0,30,0,4,0,31,0,3600"), false},
    {"negative_shift", std::string("IST-1GMT,10,-1,0,10800,3,-1,0,3600,-3600"), true},
    {"hours_for_seconds", std::string("CET-1CDT,3,-1,0,2,10,-1,0,3,1"), false},
    {"sign_likely_east", std::string("UTC+1"), false},
    {"posix_string", std::string("CET-1CEST,M3.5.0,M10.5.0/3"), false},
    {"zone_name", std::string("Europe/Berlin"), false},
    {"colon_zone_name", std::string(":Europe/Berlin"), false},
    {"huge_numbers", std::string("ABC99999999999DEF,1,1,0,99999999999,12,4,6,-99999999999,2147483647"), false},
    {"escape_sequences", std::string("\x1b[31m\x07,\r\n\x1b]0;x\x07"), false},
    {"not_utf8", std::string("\xe9\xff\xfe-1\xc0\xaf\x80,3,-1,0,7200,10,-1,0,10800,3600"), false},
    {"quotes_and_percent", std::string("\"%s\\-1'%n,3,-1,0,7200,10,-1,0,10800,3600"), false},
    {"long", std::string(20000, 'Z'), false},
};

class EverySubcommandOnValue : public ::testing::TestWithParam<value_case> {};

struct subcommand_run {
  std::vector<std::string> arguments;
  bool may_find_more;  // a problem beyond the value's own: the machine, or no exact answer
};
const subcommand_run subcommand_runs[] = {
    {{"explain"}, false},
    {{"transitions"}, false},
    {{"calendar"}, false},
    {{"posix", "--from", "2020", "--to", "2030"}, true},
    {{"from", "--from", "2026", "--to", "2030"}, true},
    {{"check"}, true},
};

// Text on a pipe: the status says whether the value was read whole, and
// nothing the value holds reaches the terminal unescaped; the value is
// shown once, however long, and each problem in a window around it.
TEST_P(EverySubcommandOnValue, ReportsInPlainTextWithTheRightStatus) {
  const value_case& row = GetParam();
  for (const subcommand_run& command : subcommand_runs) {
    SCOPED_TRACE(command.arguments[0]);
    // Through the environment (from needs an operand, so only as one).
    if (command.arguments[0] != "from") {
      const program_result run = run_tzcheck(command.arguments, row.tz);
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(plain_text(run.output)) << run.output;
      if (!row.read_whole || !command.may_find_more) {
        EXPECT_EQ(run.exit_status, row.read_whole ? 0 : 1);
      }
      EXPECT_LT(run.output.size(), row.tz.value_or("").size() * 4 + 12000);
    }
    // As the operand.
    if (row.tz) {
      std::vector<std::string> arguments = command.arguments;
      arguments.insert(arguments.end(), {"--", *row.tz});
      const program_result run = run_tzcheck(arguments);
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(plain_text(run.output)) << run.output;
      EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1);
    }
  }
}

TEST_P(EverySubcommandOnValue, WritesJsonThatReadsStrictlyWithTheValuesBytesIntact) {
  const value_case& row = GetParam();
  json_reports reports;
  for (const subcommand_run& command : subcommand_runs) {
    SCOPED_TRACE(command.arguments[0]);
    std::vector<std::string> arguments = command.arguments;
    arguments.push_back("--json");
    if (command.arguments[0] != "from") {
      const program_result run = run_tzcheck(arguments, row.tz, standard_output_kind::file);
      EXPECT_TRUE(run.exit_status == 0 || run.exit_status == 1);
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(reports.add(command.arguments[0], run.output, row.tz));
    }
    if (row.tz) {
      arguments.insert(arguments.end(), {"--", *row.tz});
      const program_result run = run_tzcheck(arguments, std::nullopt, standard_output_kind::file);
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(reports.add(command.arguments[0], run.output, row.tz));
    }
  }
  EXPECT_TRUE(reports.check());
}

INSTANTIATE_TEST_SUITE_P(Values, EverySubcommandOnValue, ::testing::ValuesIn(value_cases),
                         [](const auto& row) { return std::string(row.param.label); });

// ---- every zone a person brings, in every subcommand ------------------------------------------

TEST(Binary, EverySubcommandTakesZoneNamesPathsAndPosixStringsAndSaysWhichReadingItTook) {
  struct row {
    std::string zone;
    const char* source;
    int explain_status;
  };
  const row rows[] = {
      {"Europe/Berlin", "zone-name", 0},
      {":Europe/Berlin", "zone-name", 0},
      {"/usr/share/zoneinfo/Asia/Kolkata", "zone-file", 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "posix", 0},
      {"<+0330>-3:30", "posix", 0},
      {"EST5EDT", "tz", 1},  // the zone file EST5EDT gives another local time
      {"No/Such_Zone", "zone-name", 1},
      {"Europe", "zone-name", 1},
  };
  json_reports reports;
  for (const row& r : rows) {
    SCOPED_TRACE(r.zone);
    for (const char* command : {"check", "explain", "transitions", "calendar", "posix", "from"}) {
      SCOPED_TRACE(command);
      const program_result json = run_tzcheck({command, "--json", "--", r.zone});
      EXPECT_EQ(json.errors, "");
      EXPECT_NE(json.output.find(std::string("\"source\": \"") + r.source + "\""), std::string::npos) << json.output;
      EXPECT_TRUE(reports.add(command, json.output, r.zone));
      const program_result text = run_tzcheck({command, "--", r.zone});
      EXPECT_TRUE(plain_text(text.output));
      EXPECT_NE(text.output.find(" read as "), std::string::npos) << text.output;
    }
    EXPECT_EQ(run_tzcheck({"explain", "--", r.zone}).exit_status, r.explain_status);
  }
  EXPECT_TRUE(reports.check());
}

// Zone files whose transitions lie at the ends of the 64-bit range: every
// subcommand that walks the changes reads them without going past either end.
TEST(Binary, ReadsZoneFilesWithATransitionAtEitherEndOfTheRange) {
  const scratch_directory directory;
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const std::int64_t greatest = std::numeric_limits<std::int64_t>::max();
  const auto file = [&](const std::string& name, std::vector<std::int64_t> transitions,
                        std::vector<std::uint8_t> types) {
    return directory.write(name,
                           varnel_test::tzif_file({{{3208, false, "LMT"}, {7200, true, "CEST"}, {3600, false, "CET"}},
                                                   std::move(transitions),
                                                   std::move(types),
                                                   {},
                                                   "CET-1CEST,M3.5.0,M10.5.0/3"}));
  };
  for (const std::string& path : {file("greatest", {greatest}, {1}), file("least", {least}, {1}),
                                  file("both", {least, 0, greatest}, {1, 2, 1})}) {
    SCOPED_TRACE(path);
    for (const char* command : {"explain", "transitions", "calendar"}) {
      SCOPED_TRACE(command);
      const program_result result = run_tzcheck({command, "--", path});
      EXPECT_EQ(result.exit_status, 0) << result.errors;
      EXPECT_EQ(result.errors, "");
      EXPECT_NE(result.output.find(" read as a zone file"), std::string::npos) << result.output;
    }
  }
}

// Each kind of change in its one wording, in the order of the file's
// transitions in 2020: the offset alone, daylight time starting and ending,
// the name alone.
TEST(Binary, TransitionsNameEachKindOfChange) {
  const scratch_directory directory;
  const std::string path = directory.write(
      "kinds",
      varnel_test::tzif_file({{{3208, false, "LMT"}, {3600, false, "CET"}, {7200, true, "CEST"}, {3600, false, "MET"}},
                              {1577836800, 1585443600, 1603587600, 1606780800},
                              {1, 2, 1, 3},
                              {},
                              "MET-1"}));
  const program_result result = run_tzcheck({"transitions", "--from", "2020", "--to", "2020", "--", path});
  EXPECT_EQ(result.exit_status, 0) << result.errors;
  std::vector<std::size_t> places;
  for (const char* words : {"offset changes", "daylight time starts", "daylight time ends", "the name changes"}) {
    places.push_back(result.output.find(std::string("  ") + words + "\n"));
    EXPECT_NE(places.back(), std::string::npos) << words << "\n" << result.output;
  }
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << result.output;
}

// What `from` recommends, tzcheck itself reads whole as this grammar, and
// it gives the zone's local time in the years it is called exact: its
// transitions are the zone's, year by year.
TEST(Binary, FromRecommendsOnlyValuesItReadsWholeAndNamesTheYearsTheyHold) {
  struct row {
    std::vector<std::string> arguments;
    const char* tz;
    int status;
    const char* says;
  };
  const row rows[] = {
      {{"Europe/Berlin"}, "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600", 0, "\"CEST\" is cut to \"CES\""},
      {{"America/Sao_Paulo"}, "STD3", 0, "\"-03\" can't be written in this grammar"},
      {{"Asia/Tehran"}, "STD-3:-30", 0, "\"STD\" stands in for it"},
      // Three eras: the rule least wrong over them all, named with its years.
      {{"--from", "1970", "--to", "2037", "America/New_York"},
       "EST5EDT,4,1,0,7200,10,-1,0,7200,3600",
       1,
       "exact in 1987 to 2006 only (20 of 68 years)"},
      {{"<+0330>-3:30"}, "STD-3:-30", 0, "exact: the same local time at every instant"},
      // The value as given, "EST5EDT", also names the zone file of another
      // local time: the same rule is written out in full.
      {{"EST5EDT"}, "EST5EDT,4,1,0,3600,10,-1,0,7200,3600", 1, "exact: the same local time at every instant"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.tz);
    std::vector<std::string> arguments{"from"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const program_result text = run_tzcheck(arguments);
    EXPECT_EQ(text.exit_status, r.status);
    EXPECT_NE(text.output.find(std::string("TZ='") + r.tz + "'"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(r.says), std::string::npos) << text.output;
    // Read back by tzcheck: this grammar, whole, and nothing taken for an option.
    const program_result back = run_tzcheck({"explain", "--json", r.tz});
    EXPECT_EQ(back.exit_status, 0) << back.output;
    EXPECT_NE(back.output.find("\"source\": \"tz\""), std::string::npos);
  }
}

// `posix` answers for now: from this year on, the zone's footer where it
// holds (America/Nuuk, whose rule of 1996 to 2022 was long the answer),
// else the string least wrong, with its hours.
TEST(Binary, PosixGivesTheStringForNowAndHowWrongItIs) {
  struct row {
    std::vector<std::string> arguments;
    const char* string;
    int status;
    const char* says;
  };
  const row rows[] = {
      {{"America/Nuuk"}, "'<-02>2<-01>,M3.5.0/-1,M10.5.0/0'", 0, "exact: the same local time at every instant from "},
      {{"Europe/Berlin"}, "'CET-1CEST,M3.5.0,M10.5.0/3'", 0, " to 2100, held against"},
      {{"--from", "2026", "--to", "2036", "Africa/Casablanca"},
       "'<+01>-1'",
       1,
       "wrong for 10920 hours from 2026 to 2036, in 2026 to 2036: 2026 (840 h), "},
      {{"--from", "1970", "--to", "2100", "--", "ABC+3DEF,4,2,3,0,9,-2,5,0,7200"},
       "'ABC3DEF1,M4.2.0/72,M9.4.5'",
       0,
       "exact: the same local time at every instant from 1970 to 2100"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.string);
    std::vector<std::string> arguments{"posix"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const program_result text = run_tzcheck(arguments);
    EXPECT_EQ(text.exit_status, r.status);
    EXPECT_NE(text.output.find(std::string("POSIX TZ string: ") + r.string + "\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(r.says), std::string::npos) << text.output;
  }
}

// A short name that reads whole as this grammar but names a zone file of
// another local time is a problem wherever it is read, operand or TZ, with
// its code and status 1; one whose zone file agrees is none. A mistyped
// zone name gets the names it likely meant; convert, which isn't about TZ,
// says which reading it took without the line on how TZ reads a zone name.
TEST(Binary, AShortNameThatIsAlsoAnotherZoneIsAProblemWhereverItIsRead) {
  struct row {
    std::vector<std::string> arguments;
    std::optional<std::string> tz;
    int status;
    const char* says;
  };
  // Where the machine's zone is bound over the file /etc/localtime links to
  // (Etc/UTC here, as CI does), the file UTC does give another local time.
  const std::optional<timelib::zone> utc_file = timelib::load_zone("UTC").value;
  const bool utc_file_is_utc =
      utc_file && utc_file->to_local(std::chrono::sys_seconds{}).offset.count() == 0 &&
      utc_file->to_local(std::chrono::sys_seconds{std::chrono::seconds{1782864000}}).offset.count() == 0;
  const row rows[] = {
      {{"explain", "CET"}, {}, 1, "[value-names-other-zone]"},
      {{"explain", "EET"}, {}, 1, "[value-names-other-zone]"},
      {{"explain", "EST5EDT"}, {}, 1, "[value-names-other-zone]"},
      {{"explain"}, "CET", 1, "set TZ to what tzcheck from \"CET\" gives [value-names-other-zone]"},
      {{"convert", "2026-06-01 12:00", "UTC", "CET"}, {}, 1, "\"CET\" read as a value of this library's TZ grammar\n"},
      {{"explain", "UTC"}, {}, utc_file_is_utc ? 0 : 1, "\"UTC\" read as a value of this library's TZ grammar\n"},
      {{"explain", ":CET"}, {}, 0, "\"CET\", UTC+01:00"},
      {{"explain", "Europe/Berln"}, {}, 1, "; did you mean \"Europe/Berlin\"? [zone-not-found]"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments.back());
    const program_result text = run_tzcheck(r.arguments, r.tz);
    EXPECT_EQ(text.exit_status, r.status) << text.output;
    EXPECT_NE(text.output.find(r.says), std::string::npos) << text.output;
  }
  const program_result convert = run_tzcheck({"convert", "2026-06-01 12:00", "Europe/Berlin", "America/New_York"});
  EXPECT_EQ(convert.output.find("As TZ"), std::string::npos) << convert.output;
  const program_result explain = run_tzcheck({"explain", "Europe/Berlin"});
  EXPECT_NE(explain.output.find("As TZ"), std::string::npos) << explain.output;
}

// A usage error under --json: the JSON error with its code on standard
// output for the script, the message on standard error for the person. A
// "--json" after "--" is an operand, and asks for nothing.
TEST(Binary, AUsageErrorUnderJsonIsAJsonErrorWithItsCode) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"explain", "--json", "--bogus"}, std::vector<std::string>{"--json", "frm", "x"},
        std::vector<std::string>{"compare", "--json", "Europe/Berlin"},
        std::vector<std::string>{"from", "--all", "--json", "--against", "/nonexistent/table.json"}}) {
    SCOPED_TRACE(arguments.back());
    const program_result run = run_tzcheck(arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_TRUE(run.output.starts_with("{\n  \"error\": {\n    \"code\": \"usage-error\",\n    \"message\": \""))
        << run.output;
    EXPECT_TRUE(run.errors.starts_with("tzcheck: ")) << run.errors;
    const std::string message = run.errors.substr(9, run.errors.find('\n') - 9);
    EXPECT_NE(run.output.find(message.substr(0, message.find('"'))), std::string::npos) << run.output;
  }
  const program_result operand = run_tzcheck({"explain", "--", "--json", "x"});
  EXPECT_EQ(operand.exit_status, 2);
  EXPECT_EQ(operand.output, "");
}

// compare holds any two zones against each other: the same local time
// exits 0; a difference exits 1 with the first parting and the hours by
// year (America/Nuuk's long-time answer is an hour off from 2026 on, and
// Casablanca's footer a month or so a year in Ramadan, as rule_fit_test
// counts with the C library).
TEST(Binary, CompareSaysWhetherTwoZonesAgreeAndWhereTheyFirstPart) {
  struct row {
    std::vector<std::string> arguments;
    int status;
    const char* says;
  };
  const row rows[] = {
      {{"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"}, 0, "The same local time at every instant from "},
      {{"--from", "2026", "--to", "2030", "America/Nuuk", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1"},
       1,
       "They part first at 2026-01-01 02:00:00 UTC: 2026-01-01 00:00:00 -02 -02:00 against 2025-12-31 23:00:00 -03 "
       "-03:00\nTheir local times differ for 43824 hours from 2026 to 2030, in 2026 to 2030: 2026 (8760 h)"},
      {{"--from", "2026", "--to", "2036", "Africa/Casablanca", "<+01>-1"}, 1, "differ for 10920 hours from 2026"},
      {{"/usr/share/zoneinfo/Europe/Berlin", ":Europe/Berlin"}, 0, "The same local time"},
      {{"Europe/Berlin", "No/Such_Zone"}, 1, "There is nothing to compare: the second ZONE gives no zone."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments.back());
    std::vector<std::string> arguments{"compare"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const program_result text = run_tzcheck(arguments);
    EXPECT_EQ(text.exit_status, r.status) << text.output;
    EXPECT_NE(text.output.find(r.says), std::string::npos) << text.output;
  }
  const program_result json =
      run_tzcheck({"compare", "--json", "--from", "2026", "--to", "2036", "Africa/Casablanca", "<+01>-1"});
  EXPECT_EQ(json.exit_status, 1);
  EXPECT_NE(json.output.find("\"differ\": true"), std::string::npos) << json.output;
  EXPECT_NE(json.output.find("\"differing_seconds\": 39312000"), std::string::npos) << json.output;  // 10,920 h
  EXPECT_EQ(run_tzcheck({"compare", "Europe/Berlin"}).exit_status, 2);
}

// from --all held to a table it wrote before: the same table changes
// nothing (status 0); an earlier table whose string for a zone was another
// names the zone, both strings and where the earlier one goes wrong, and
// zones added or gone; a file that is no such table is a usage error.
TEST(Binary, FromAllHeldToAnEarlierTableNamesTheZonesWhoseStringsChanged) {
  const scratch_directory directory;
  const program_result now = run_tzcheck({"from", "--all", "--json", "--from", "2026", "--to", "2030"});
  ASSERT_EQ(now.exit_status, 0);
  const std::string same = directory.write("same.json", now.output);
  const program_result unchanged = run_tzcheck({"from", "--all", "--from", "2026", "--to", "2030", "--against", same});
  EXPECT_EQ(unchanged.exit_status, 0) << unchanged.errors;
  EXPECT_NE(unchanged.output.find(": no zone's POSIX string changed\n"), std::string::npos);

  // Nuuk's string of 1996 to 2022 (for its first name in the table, the
  // older America/Godthab), a zone the earlier release had and this one
  // hasn't; Berlin gone from the earlier one.
  std::string earlier = now.output;
  const std::string nuuk = "\"posix\": \"<-02>2<-01>,M3.5.0/-1,M10.5.0/0\"";
  ASSERT_NE(earlier.find(nuuk), std::string::npos);
  earlier.replace(earlier.find(nuuk), nuuk.size(), "\"posix\": \"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1\"");
  const std::string berlin = "\"name\": \"Europe/Berlin\"";
  ASSERT_NE(earlier.find(berlin), std::string::npos);
  earlier.replace(earlier.find(berlin), berlin.size(), "\"name\": \"Europe/Gone\"");
  const std::string path = directory.write("earlier.json", earlier);
  const program_result text = run_tzcheck({"from", "--all", "--from", "2026", "--to", "2030", "--against", path});
  EXPECT_EQ(text.exit_status, 1);
  for (const char* line :
       {"3 zones' POSIX strings changed\n",
        "  America/Godthab  '<-03>3<-02>,M3.5.0/-2,M10.5.0/-1' -> '<-02>2<-01>,M3.5.0/-1,M10.5.0/0'  "
        "the earlier string is wrong from 2026-01-01 02:00:00 UTC\n",
        "  Europe/Berlin  (none) -> 'CET-1CEST,M3.5.0,M10.5.0/3'\n",
        "  Europe/Gone  'CET-1CEST,M3.5.0,M10.5.0/3' -> (none)\n"}) {
    EXPECT_NE(text.output.find(line), std::string::npos) << line << text.output;
  }
  const program_result json =
      run_tzcheck({"from", "--all", "--json", "--from", "2026", "--to", "2030", "--against", path});
  EXPECT_EQ(json.exit_status, 1);
  const std::string against = json.output.substr(json.output.find("\"against\""));
  for (const char* part :
       {"\"earlier_posix\": \"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1\",", "\"posix\": \"<-02>2<-01>,M3.5.0/-1,M10.5.0/0\",",
        "\"wrong_from\": {", "\"at\": 1767232800,", "\"name\": \"Europe/Gone\""}) {
    EXPECT_NE(against.find(part), std::string::npos) << part << against;
  }

  const std::string not_a_table = directory.write("other.json", "{\"zones\": 3}");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"from", "--all", "--against", not_a_table},
        std::vector<std::string>{"from", "--all", "--against", directory.path("none.json")},
        std::vector<std::string>{"from", "--all", "--csv", "--against", same},
        std::vector<std::string>{"from", "Europe/Berlin", "--against", same}}) {
    const program_result refused = run_tzcheck(arguments);
    EXPECT_EQ(refused.exit_status, 2) << arguments.back();
    EXPECT_EQ(refused.output, "");
  }
}

// Whatever stands where a zone file is looked for, the refusal says why,
// in a word a user can act on and a code, without waiting on it.
TEST(Binary, EachRefusalOfAZoneFileSaysWhy) {
  const scratch_directory directory;
  const std::string fifo = directory.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = directory.path("sparse");
  fs::resize_file(directory.write("sparse", ""), std::uintmax_t{2} << 30);
  fs::create_symlink("loop_b", directory.path("loop_a"));
  fs::create_symlink("loop_a", directory.path("loop_b"));
  struct row {
    std::string zone;
    const char* code;
    const char* says;
  };
  const row rows[] = {
      {fifo, "zone-not-regular-file", "is not a regular file"},
      {directory.path(), "zone-not-regular-file", "is not a regular file"},
      {"/dev/stdin", "zone-not-regular-file", "is not a regular file"},
      {sparse, "zone-file-too-large", "is larger than a zone file can be"},
      {directory.path("loop_a"), "zone-link-loops", "is a symbolic link that loops"},
      {"/proc/self/mem", "zone-unreadable", "can't be read: "},
      {directory.write("text", "Europe/Berlin\n"), "tzif-not-a-zone-file", "not a zone file"},
      {"No/Such_Zone", "zone-not-found", "there is no zone file"},
      {"../../etc/passwd", "zone-name-climbs-out", "leads out of the zone directory"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.zone);
    const program_result text = run_tzcheck({"from", r.zone});
    EXPECT_EQ(text.exit_status, 1);
    EXPECT_NE(text.output.find(r.says), std::string::npos) << text.output;
    EXPECT_NE(text.output.find(std::string("[") + r.code + "]"), std::string::npos) << text.output;
    const program_result json = run_tzcheck({"from", "--json", r.zone});
    EXPECT_NE(json.output.find(std::string("\"code\": \"") + r.code + "\""), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"usable\": false"), std::string::npos);
  }
}

// ---- convert ------------------------------------------------------------------------------

TEST(Binary, ConvertWritesEachResultAsItsFormatSays) {
  const program_result one =
      run_tzcheck({"convert", "--format", "%a %d %b %Y %H:%M %Z (%:z)", "2027-06-01T12:00:00Z", "Asia/Kolkata"});
  EXPECT_EQ(one.exit_status, 0);
  EXPECT_EQ(one.output, "Tue 01 Jun 2027 17:30 IST (+05:30)\n");
  // In TO-ZONE when there is one; a repeated time gives both.
  const program_result two = run_tzcheck({"convert", "--format=%FT%T%:z", "2027-10-31 02:30", "Europe/Berlin", "UTC0"});
  EXPECT_EQ(two.exit_status, 1);
  EXPECT_EQ(two.output, "2027-10-31T00:30:00+00:00\n2027-10-31T01:30:00+00:00\n");
  EXPECT_NE(run_tzcheck({"check", "--format", "%F", "UTC0"}).errors.find("--format applies to convert only"),
            std::string::npos);
  EXPECT_NE(run_tzcheck({"convert", "--format"}).errors.find("needs a pattern"), std::string::npos);
}

TEST(Binary, ConvertStatesSkippedAndRepeatedTimesAndChoosesOneOnlyWhenAsked) {
  struct row {
    std::vector<std::string> arguments;
    int status;
    std::vector<const char*> says;
  };
  const row rows[] = {
      {{"2027-03-28 02:30", "Europe/Berlin", "America/New_York"},
       1,
       {"is skipped in \"Europe/Berlin\"", "2027-03-28 00:30:00 UTC  =  2027-03-28 01:30:00 CET +01:00",
        "2027-03-28 01:30:00 UTC  =  2027-03-28 03:30:00 CEST +02:00", "2027-03-27 21:30:00 EDT -04:00",
        "Give --earliest or --latest"}},
      {{"--earliest", "2027-03-28 02:30", "Europe/Berlin"}, 0, {"--earliest reads it with the offset after"}},
      {{"--latest", "2027-10-31 02:30", "Europe/Berlin"},
       0,
       {"is shown twice", "--latest takes the second instant", "2027-10-31 01:30:00 UTC"}},
      {{"2027-10-31 02:30", "CET-1CEST,M3.5.0,M10.5.0/3"}, 1, {"The first and the second instant"}},
      {{"2027-06-01T12:00:00Z", "Asia/Kolkata"}, 0, {"2027-06-01 12:00:00 UTC  =  2027-06-01 17:30:00 IST +05:30"}},
      {{"@1800000000", "JST-9", "Europe/Berlin"}, 0, {"2027-01-15 08:00:00 UTC  =  2027-01-15 17:00:00 JST +09:00"}},
      {{"2027-01-01", "No/Such_Zone"}, 1, {"There is no zone to convert with"}},
      // RFC 3339 in, and out beside every result.
      {{"2027-03-28T03:30:00.5+02:00", "Europe/Berlin", "America/New_York"},
       0,
       {"2027-03-28 01:30:00 UTC  =  2027-03-28 03:30:00 CEST +02:00",
        "RFC 3339: 2027-03-28T03:30:00+02:00  =  2027-03-27T21:30:00-04:00"}},
  };
  json_reports reports;
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments.front() + " " + r.arguments[1]);
    std::vector<std::string> arguments{"convert"};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    const program_result text = run_tzcheck(arguments);
    EXPECT_EQ(text.exit_status, r.status);
    EXPECT_EQ(text.errors, "");
    for (const char* says : r.says) EXPECT_NE(text.output.find(says), std::string::npos) << says << "\n" << text.output;
    arguments.push_back("--json");
    const program_result json = run_tzcheck(arguments);
    EXPECT_EQ(json.exit_status, r.status);
    const std::string& zone = r.arguments[0].starts_with("--") ? r.arguments[2] : r.arguments[1];
    EXPECT_TRUE(reports.add("convert", json.output, zone));
  }
  EXPECT_TRUE(reports.check());
}

// ---- every zone of the database -----------------------------------------------------------------

TEST(Binary, FromAllListsEveryZoneAsTextCsvAndJson) {
  const timelib::zone_listing listing = timelib::list_zones("/usr/share/zoneinfo");
  ASSERT_GT(listing.entries.size(), 300u);

  const program_result csv = run_tzcheck({"from", "--all", "--csv"});
  EXPECT_EQ(csv.exit_status, 0);
  std::istringstream lines(csv.output);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "name,link_to,tz,tz_exact_years,posix,posix_exact_years,version\r");
  std::size_t rows = 0;
  while (std::getline(lines, line)) {
    ASSERT_TRUE(line.ends_with("\r")) << line;
    line.pop_back();
    const std::vector<std::string> fields = csv_fields(line);
    ASSERT_EQ(fields.size(), 7u) << line;
    EXPECT_EQ(fields[0], listing.entries[rows].name);
    EXPECT_EQ(fields[6], listing.version);
    ++rows;
  }
  EXPECT_EQ(rows, listing.entries.size());

  const program_result json = run_tzcheck({"from", "--all", "--json"});
  EXPECT_EQ(json.exit_status, 0);
  json_reports reports;
  EXPECT_TRUE(reports.add("all", json.output, std::nullopt));
  EXPECT_TRUE(reports.check());

  const program_result text = run_tzcheck({"from", "--all"});
  EXPECT_EQ(text.exit_status, 0);
  EXPECT_TRUE(plain_text(text.output));
  EXPECT_NE(text.output.find("release " + listing.version), std::string::npos);
  EXPECT_TRUE(std::regex_search(text.output, std::regex("\nEurope/Berlin +CET-1CES,3,-1,0,7200,10,-1,0,10800,3600 +"
                                                        "2026-2037 +CET-1CEST,M3.5.0,M10.5.0/3 \\(2026-2037\\)\n")))
      << text.output.substr(0, 2000);
}

// The rows of from --all --csv over a zone directory of the test's own:
// each name and its POSIX TZ string.
std::vector<std::pair<std::string, std::string>> csv_rows(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream lines(output);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    if (line.ends_with("\r")) line.pop_back();
    const std::vector<std::string> fields = csv_fields(line);
    if (fields.size() == 7) rows.emplace_back(fields[0], fields[4]);
  }
  return rows;
}

// from --all --libc: every POSIX string of the table is one the library
// reads as written (none with quoted names for newlib), and a zone whose
// own rule it reads keeps it.
TEST(Binary, FromAllForADevicesLibraryGivesOnlyStringsItReadsAsWritten) {
  const program_result csv =
      run_tzcheck({"from", "--all", "--csv", "--libc", "newlib", "--from", "2026", "--to", "2037"});
  ASSERT_EQ(csv.exit_status, 0) << csv.errors;
  std::size_t strings = 0;
  for (const auto& [name, posix] : csv_rows(csv.output)) {
    if (posix.empty()) continue;
    ++strings;
    EXPECT_TRUE(timelib::read_with(timelib::c_library::newlib, posix, {}, 2026, 2037).as_written())
        << name << " " << posix;
    if (name == "Europe/Berlin") {
      EXPECT_EQ(posix, "CET-1CEST,M3.5.0,M10.5.0/3");
    }
  }
  EXPECT_GT(strings, 100u);
  const program_result text = run_tzcheck({"from", "--all", "--libc", "newlib", "--from", "2026", "--to", "2027"});
  EXPECT_NE(text.output.find("POSIX TZ strings only as newlib 3.3.0 reads them as written\n"), std::string::npos);
}

// A name may itself start with ":", which a zone name's reader leaves off:
// each row is the zone of its own file all the same.
TEST(Binary, FromAllReadsEachNameAsItsOwnFileLeadingColonAndAll) {
  const scratch_directory directory;
  fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", directory.path(":Tokyo"));
  fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", directory.path("Tokyo"));
  const program_result csv = run_program(TZCHECK_BINARY, {"from", "--all", "--csv"},
                                         environment_for(std::nullopt, summer_noon, {"TZDIR=" + directory.path()}),
                                         standard_output_kind::pipe);
  EXPECT_EQ(csv.exit_status, 0) << csv.output;
  EXPECT_EQ(csv_rows(csv.output), (std::vector<std::pair<std::string, std::string>>{
                                      {":Tokyo", "CET-1CEST,M3.5.0,M10.5.0/3"}, {"Tokyo", "JST-9"}}));
}

// What an unprivileged user can't read is said, not left out: a zone file
// and a folder in the listing, and a zone file among a text's readings.
// Run as "nobody", as the tests run as root, who reads everything.
TEST(Binary, AsAnUnprivilegedUserEveryEntryThatCantBeReadIsReported) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  const scratch_directory directory;
  const auto mode = [&](const std::string& name, fs::perms perms) { fs::permissions(directory.path(name), perms); };
  mode("", fs::perms(0755));
  fs::create_directories(directory.path("Area"));
  fs::create_directories(directory.path("Hidden"));
  fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", directory.path("Area/City"));
  fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", directory.path("Area/Secret"));
  fs::copy_file("/usr/share/zoneinfo/Europe/Berlin", directory.path("Hidden/City"));
  fs::copy_file("/usr/share/zoneinfo/EST5EDT", directory.path("EST5EDT"));
  mode("Area/Secret", fs::perms::none);
  mode("EST5EDT", fs::perms::none);
  mode("Hidden", fs::perms::owner_all);
  const auto as_nobody = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", TZCHECK_BINARY});
    return run_program("/usr/bin/setpriv", arguments,
                       environment_for(std::nullopt, summer_noon, {"TZDIR=" + directory.path()}),
                       standard_output_kind::pipe);
  };

  const program_result text = as_nobody({"from", "--all"});
  EXPECT_EQ(text.exit_status, 1) << text.output << text.errors;
  for (const char* left_out : {"Area/Secret", "EST5EDT", "Hidden"}) {
    EXPECT_NE(text.output.find(quoted_path(directory.path(left_out)) + " can't be read: Permission denied"),
              std::string::npos)
        << left_out << "\n"
        << text.output;
  }
  const program_result json = as_nobody({"from", "--all", "--json"});
  EXPECT_EQ(json.exit_status, 1);
  EXPECT_EQ(occurrences(json.output, "\"code\": \"zone-unreadable\""), 3u) << json.output;

  const program_result explained = as_nobody({"explain", "EST5EDT"});
  EXPECT_NE(explained.output.find("It also names the zone file " + quoted_path(directory.path("EST5EDT")) +
                                  ", which gives no zone: "),
            std::string::npos)
      << explained.output;
  EXPECT_NE(explained.output.find("can't be read: Permission denied"), std::string::npos) << explained.output;
  const program_result explained_json = as_nobody({"explain", "--json", "EST5EDT"});
  EXPECT_NE(explained_json.output.find("\"usable\": false"), std::string::npos) << explained_json.output;
  json_reports reports;
  EXPECT_TRUE(reports.add("all", json.output, std::nullopt));
  EXPECT_TRUE(reports.add("explain", explained_json.output, "EST5EDT"));
  EXPECT_TRUE(reports.check());
}

// ---- the machine's zone, set in a private mount namespace -------------------------------------

// A command run in a private mount namespace after `setup`, shell commands
// that may use $0 for `argument`. Bounded: a run that hangs ends after 20 s.
program_result run_in_namespace(const std::string& setup, const std::string& argument, const std::string& program,
                                const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                                standard_output_kind kind = standard_output_kind::pipe) {
  std::vector<std::string> command{"20", "/usr/bin/unshare",        "--mount", "/bin/sh",
                                   "-c", setup + " && exec \"$@\"", argument,  program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_program("/usr/bin/timeout", command, environment, kind);
}

program_result tzcheck_on_machine(const std::string& zone_file, const std::vector<std::string>& arguments,
                                  const std::optional<std::string>& tz = std::nullopt,
                                  std::int64_t clock = summer_noon) {
  return run_in_namespace("mount --bind \"$0\" /etc/localtime", zone_file, TZCHECK_BINARY, arguments,
                          environment_for(tz, clock));
}

class MachineZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!can_make_mount_namespaces()) GTEST_SKIP() << "no private mount namespace here (needs root)";
  }
  scratch_directory directory;
};

TEST_F(MachineZone, TheCheckHoldsTheZoneAgainstTheFileBoundOverEtcLocaltime) {
  const std::string berlin = "/usr/share/zoneinfo/Europe/Berlin";
  // The value `from` gives for the machine's zone agrees with it, and time()
  // under it is universal time.
  const program_result matching = tzcheck_on_machine(berlin, {"--json", "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600"});
  EXPECT_EQ(matching.exit_status, 0) << matching.output << matching.errors;
  json_reports reports;
  EXPECT_TRUE(reports.add("check", matching.output, "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600"));
  EXPECT_TRUE(reports.check());
  for (const char* says :
       {"\"name\": \"Europe/Berlin\"", "\"naming\": \"mount\"", "\"footer\": \"CET-1CEST,M3.5.0,M10.5.0/3\"",
        "\"error_seconds\": 0,", "\"agrees\": true", "\"tz\": \"CET-1CES,3,-1,0,7200,10,-1,0,10800,3600\""}) {
    EXPECT_NE(matching.output.find(says), std::string::npos) << says << "\n" << matching.output;
  }
  // The zone name itself agrees too.
  EXPECT_EQ(tzcheck_on_machine(berlin, {"Europe/Berlin"}).exit_status, 0);

  // The built-in dates: right at a summer noon, but a week late and an hour
  // early each year.
  const program_result builtin = tzcheck_on_machine(berlin, {"check", "CET-1CDT"});
  EXPECT_EQ(builtin.exit_status, 1);
  EXPECT_NE(builtin.output.find("they agree"), std::string::npos) << builtin.output;
  EXPECT_NE(builtin.output.find("2026-03-29 03:00 to 2026-04-05 02:00  one hour behind Europe/Berlin: "
                                "Europe/Berlin's daylight time starts, until its daylight time starts "
                                "(the built-in date)"),
            std::string::npos)
      << builtin.output;

  // Japan's rules on a Berlin clock: time() is seven hours early.
  const program_result japan = tzcheck_on_machine(berlin, {"--json", "JST-9"});
  EXPECT_EQ(japan.exit_status, 1);
  EXPECT_NE(japan.output.find("\"error_seconds\": -25200,"), std::string::npos) << japan.output;
}

// Escape bytes in the name of the file mounted over /etc/localtime, and in
// the target of the /etc/localtime link, reach the output escaped.
TEST_F(MachineZone, NamesFromTheMachineAreEscapedInTextAndJson) {
  const std::string hostile = "\x1b]0;PWNED\x07\x1b[2J";
  const std::string mounted = directory.path("zoneinfo " + hostile);
  fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", mounted);
  const program_result text = tzcheck_on_machine(mounted, {"check", "JST-9"});
  EXPECT_EQ(text.exit_status, 0) << text.output;
  EXPECT_TRUE(plain_text(text.output)) << text.output;
  EXPECT_NE(text.output.find("\\x1b]0;PWNED\\x07\\x1b[2J"), std::string::npos) << text.output;
  const program_result json = tzcheck_on_machine(mounted, {"check", "--json", "JST-9"});
  json_reports reports;
  EXPECT_TRUE(reports.add("check", json.output, "JST-9"));
  EXPECT_NE(json.output.find("\\u001b]0;PWNED\\u0007\\u001b[2J"), std::string::npos) << json.output;

  // A link whose target holds the same bytes: /etc replaced by a directory
  // of the test's own, with only that link in it.
  fs::create_directories(directory.path("zoneinfo"));
  const std::string target = directory.path("zoneinfo/" + hostile);
  fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", target);
  const program_result linked = run_in_namespace("mount -t tmpfs none /etc && ln -s \"$0\" /etc/localtime", target,
                                                 TZCHECK_BINARY, {"check", "--json", "JST-9"}, environment_for({}));
  EXPECT_TRUE(reports.add("check", linked.output, "JST-9"));
  EXPECT_NE(linked.output.find("\"naming\": \"link\""), std::string::npos) << linked.output;
  EXPECT_NE(linked.output.find("\"name\": \"\\u001b]0;PWNED\\u0007\\u001b[2J\""), std::string::npos) << linked.output;
  const program_result linked_text = run_in_namespace("mount -t tmpfs none /etc && ln -s \"$0\" /etc/localtime", target,
                                                      TZCHECK_BINARY, {"check", "JST-9"}, environment_for({}));
  EXPECT_TRUE(plain_text(linked_text.output)) << linked_text.output;
  EXPECT_NE(linked_text.output.find("zone            \\x1b]0;PWNED\\x07\\x1b[2J ("), std::string::npos)
      << linked_text.output;
  EXPECT_TRUE(reports.check());
}

// Without a mount table (one that can't be read, or one past 1 MiB), a
// zone mounted over the file the link names is named by its bytes, never
// by the link the mount hides. The table is the process's own
// (/proc/$$/mountinfo of the shell that becomes tzcheck).
TEST_F(MachineZone, WithoutAMountTableTheZoneIsNamedByItsBytesNotTheHiddenLink) {
  const std::string huge = directory.write("huge", std::string(2 * 1024 * 1024, 'x'));
  for (const std::string& table : {std::string("/dev/null"), huge}) {
    SCOPED_TRACE(table);
    const program_result run = run_in_namespace(
        "mount --bind /usr/share/zoneinfo/Asia/Tokyo /etc/localtime && mount --bind \"$0\" /proc/$$/mountinfo", table,
        TZCHECK_BINARY, {"--json", "JST-9"}, environment_for({}));
    EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("\"name\": \"Asia/Tokyo\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"naming\": \"bytes\""), std::string::npos) << run.output;
  }
}

// varnel's clock and tzcheck's check read the machine's zone with the one
// reader of the library: for a valid file padded past the clock's limit,
// and for each kind of file the clock can't use, the same time(), and
// tzcheck says why the file is not used.
TEST_F(MachineZone, TheCheckAndVarnelGiveTheSameTimeForEveryKindOfMachineZone) {
  const std::string berlin = varnel_test::read_file("/usr/share/zoneinfo/Europe/Berlin");
  ASSERT_FALSE(berlin.empty());
  // A valid file, its footer line followed by spaces: past the clock's 16 KiB.
  std::string padded = berlin;
  padded.pop_back();
  padded += std::string(20000, ' ') + "\n";
  const std::string fifo = directory.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct row {
    std::string file;
    const char* says;  // the reason tzcheck gives, or null for a usable zone
  };
  const row rows[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", nullptr},
      {directory.write("padded", padded), "zone-file-too-large"},
      {fifo, "zone-not-regular-file"},
      {"/dev/null", "zone-not-regular-file"},
      {directory.write("empty", ""), "tzif-not-a-zone-file"},
      {directory.write("text", "Europe/Berlin\n"), "tzif-not-a-zone-file"},
      {directory.write("truncated", berlin.substr(0, 30)), "tzif-truncated"},
  };
  constexpr std::int64_t instant = 1000000000;  // 2001-09-09 01:46:40 UTC
  json_reports reports;
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    const program_result varnel = run_in_namespace("mount --bind \"$0\" /etc/localtime", r.file, VARNEL_BINARY, {},
                                                   environment_for(german, instant));
    const std::smatch found = [&] {
      std::smatch match;
      std::regex_search(varnel.output, match, std::regex("time      = (-?[0-9]+) "));
      return match;
    }();
    ASSERT_EQ(found.size(), 2u) << varnel.output;
    const program_result check = tzcheck_on_machine(r.file, {"--json", german}, std::nullopt, instant);
    EXPECT_TRUE(reports.add("check", check.output, german));
    EXPECT_NE(check.output.find("\"time\": " + found[1].str() + ","), std::string::npos)
        << "varnel: " << found[1].str() << "\n"
        << check.output;
    EXPECT_NE(
        check.output.find(std::string("\"usable\": ") + (r.says == nullptr ? "true" : "false") + ",\n    \"problems\""),
        std::string::npos)
        << check.output;
    if (r.says != nullptr) {
      EXPECT_NE(check.output.find(std::string("\"code\": \"") + r.says + "\""), std::string::npos) << check.output;
    }
  }
  EXPECT_TRUE(reports.check());
}

// ---- a real terminal, through tmux --------------------------------------------------------------

// What a terminal shows once `done` appears on it (tmux may not have drawn
// all the program wrote when the program ends), with the escapes of its
// colours; and the terminal's title. None when tmux is missing.
struct terminal_screen {
  std::string text;
  std::string title;
  std::vector<std::string> seen;  // every capture along the way
};

std::optional<terminal_screen> in_terminal(const std::string& command, const std::string& done,
                                           const std::vector<std::string>& extra_environment = {}) {
  if (::access("/usr/bin/tmux", X_OK) != 0) return std::nullopt;
  // A server of its own for each call: a server that kill-server has just
  // asked to stop may still hold a shared socket and turn the next session away.
  static int calls = 0;
  const std::string socket = "tzcheck_binary_test_" + std::to_string(::getpid()) + "_" + std::to_string(++calls);
  std::vector<std::string> environment{"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LC_ALL=C"};
  environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
  // Each call bounded, so a tmux that hangs can't hold the test up.
  const auto tmux = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"20", "/usr/bin/tmux", "-L", socket});
    return run_program("/usr/bin/timeout", arguments, environment, standard_output_kind::pipe);
  };
  const program_result session = tmux({"new-session", "-d", "-x", "160", "-y", "50", command + "; sleep 60"});
  terminal_screen screen;
  if (session.exit_status != 0) {
    screen.text = "tmux new-session failed: " + session.output + session.errors;
    return screen;
  }
  for (int attempt = 0; attempt < 1200 && screen.text.find(done) == std::string::npos; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const program_result capture = tmux({"capture-pane", "-p", "-e", "-S", "0"});
    screen.text = capture.exit_status == 0 ? capture.output : "tmux capture-pane failed: " + capture.errors;
    screen.seen.push_back(screen.text);
  }
  screen.title = tmux({"display-message", "-p", "#{pane_title}"}).output;
  tmux({"kill-server"});
  return screen;
}

// Backgrounds as tmux writes them back, each attribute in an escape of its
// own: yellow for daylight time, green for its start.
constexpr const char* daylight_colour = "\x1b[43m";
constexpr const char* start_colour = "\x1b[42m";

TEST(Terminal, TheCalendarIsColouredOnATerminalAndMarkedUnderNoColor) {
  const std::string command = std::string(TZCHECK_BINARY) + " calendar --year 2026 '" + german + "'";
  const std::optional<terminal_screen> coloured = in_terminal("env NO_COLOR= " + command, "daylight time ends");
  if (!coloured) GTEST_SKIP() << "tmux is not installed";
  EXPECT_NE(coloured->text.find(std::string(start_colour) + "29"), std::string::npos) << coloured->text;
  EXPECT_NE(coloured->text.find(std::string(daylight_colour) + "30"), std::string::npos) << coloured->text;
  EXPECT_EQ(coloured->text.find("29>"), std::string::npos);

  const std::optional<terminal_screen> plain = in_terminal("env NO_COLOR=1 " + command, "daylight time ends");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->text.find(daylight_colour), std::string::npos) << plain->text;
  EXPECT_NE(plain->text.find("29>30*31*"), std::string::npos) << plain->text;

  const program_result pipe = run_tzcheck({"calendar", "--year", "2026", german});
  EXPECT_EQ(pipe.output.find('\x1b'), std::string::npos);
  EXPECT_NE(pipe.output.find("29>30*31*"), std::string::npos) << pipe.output;
  EXPECT_NE(pipe.output.find("25<26 27"), std::string::npos) << pipe.output;
}

// A run of some seconds shows how far it is on a terminal, and clears the
// line when done; in a pipe standard error stays empty.
TEST(Terminal, ALongRunShowsProgressOnATerminalOnly) {
  if (::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
  // Zone files of 45,000 leap records and transitions each, over
  // thousands of years: some seconds.
  const scratch_directory directory;
  fs::create_directories(directory.path("Leap"));
  const program_result made = run_program("/usr/bin/python3", {TZCHECK_LEAP_ZONE, directory.path("Leap/A")},
                                          {"PATH=/usr/bin:/bin"}, standard_output_kind::pipe);
  ASSERT_EQ(made.exit_status, 0) << made.errors;
  const std::string tzdir = "TZDIR=" + directory.path();
  // As many copies as make the run last some three seconds, however fast
  // this build is: the first, timed alone.
  const auto started = std::chrono::steady_clock::now();
  const program_result one = run_program(TZCHECK_BINARY, {"from", "--all", "--from", "1", "--to", "9999", "--csv"},
                                         environment_for({}, summer_noon, {tzdir}), standard_output_kind::pipe);
  ASSERT_EQ(one.exit_status, 0) << one.errors;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // On a shared machine the timed run may have been slowed and the next one
  // not: a run that ends before progress shows is tried again with twice the
  // copies.
  int copies = std::clamp(static_cast<int>(3.0 / std::max(seconds, 0.01)) + 1, 3, 60);
  int made_copies = 1;
  std::optional<terminal_screen> screen;
  bool progress_seen = false;
  for (int attempt = 0; attempt < 3 && !progress_seen; ++attempt, copies *= 2) {
    for (; made_copies < copies; ++made_copies) {
      fs::copy_file(directory.path("Leap/A"), directory.path("Leap/" + std::to_string(made_copies)));
    }
    const std::string command =
        "env " + tzdir + " " + std::string(TZCHECK_BINARY) + " from --all --from 1 --to 9999 >/dev/null; echo finished";
    screen = in_terminal(command, "finished");
    if (!screen) GTEST_SKIP() << "tmux is not installed";
    for (const std::string& capture : screen->seen) {
      progress_seen = progress_seen || std::regex_search(capture, std::regex("tzcheck: from --all: [0-9]+ of [0-9]+ "));
    }
  }
  copies = made_copies;
  EXPECT_TRUE(progress_seen) << screen->text;
  EXPECT_EQ(screen->text.find("tzcheck: from --all"), std::string::npos) << screen->text;
  EXPECT_NE(screen->text.find("finished"), std::string::npos);

  const program_result pipe = run_program(TZCHECK_BINARY, {"from", "--all", "--from", "1", "--to", "9999", "--csv"},
                                          environment_for({}, summer_noon, {tzdir}), standard_output_kind::pipe);
  EXPECT_EQ(pipe.exit_status, 0);
  EXPECT_EQ(pipe.errors, "");
  EXPECT_NE(pipe.output.find("\r\nLeap/" + std::to_string(copies - 1) + ","), std::string::npos) << pipe.output;
}

// The name of a link target that would retitle and clear a terminal is
// shown as text: the title stays, the screen keeps what came before.
TEST(Terminal, EscapeBytesInTheMachineZonesNameNeitherRetitleNorClearTheTerminal) {
  if (!can_make_mount_namespaces()) GTEST_SKIP() << "no private mount namespace here (needs root)";
  const scratch_directory directory;
  const std::string hostile = "\x1b]0;PWNED\x07\x1b[2J";
  fs::create_directories(directory.path() + "/zoneinfo");
  const std::string target = directory.path() + "/zoneinfo/" + hostile;
  fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", target);
  const std::string script = directory.write(
      "run.sh", "echo before; unshare --mount sh -c 'mount -t tmpfs none /etc && ln -s \"$0\" /etc/localtime && exec " +
                    std::string(TZCHECK_BINARY) + " check JST-9' \"$(cat " + directory.path() +
                    "/target)\"; echo after");
  directory.write("target", target);
  const std::optional<terminal_screen> screen = in_terminal("sh " + script, "after");
  if (!screen) GTEST_SKIP() << "tmux is not installed";
  EXPECT_NE(screen->text.find("before"), std::string::npos) << screen->text;
  EXPECT_NE(screen->text.find("\\x1b]0;PWNED\\x07\\x1b[2J"), std::string::npos) << screen->text;
  EXPECT_EQ(screen->title.find("PWNED"), std::string::npos) << screen->title;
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
  EXPECT_EQ(complete("tzcheck con", 1), "convert\n");
  EXPECT_EQ(complete("tzcheck com", 1), "compare\n");
  EXPECT_EQ(complete("tzcheck compare --", 2), "--json\n--help\n--version\n--posix\n--from\n--to\n");
  EXPECT_EQ(complete("tzcheck calendar --", 2), "--json\n--help\n--version\n--posix\n--year\n");
  EXPECT_EQ(complete("tzcheck convert --", 2), "--json\n--help\n--version\n--posix\n--earliest\n--latest\n--format\n");
  EXPECT_EQ(complete("tzcheck help ", 2),
            "check\nexplain\ntransitions\ncalendar\nposix\nfrom\ncompare\nconvert\njson\ncodes\n");
  EXPECT_NE(complete("tzcheck from Europe/Ber", 2).find("Europe/Berlin\n"), std::string::npos);
  EXPECT_NE(complete("tzcheck explain Europe/Ber", 2).find("Europe/Berlin\n"), std::string::npos);
  EXPECT_NE(complete("tzcheck compare Europe/Berlin Europe/Ber", 3).find("Europe/Berlin\n"), std::string::npos);
}

}  // namespace
