// SPDX-License-Identifier: MIT
// The real varnel binary, end to end: the bytes of the report and how the
// program copes with standard output that can't be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_tz.h"
#include "tests/support/run_program.h"

namespace {

using varnel_test::can_make_mount_namespaces;
using varnel_test::program_result;
using varnel_test::run_program;
using varnel_test::standard_output_kind;

// The environment of each run: nothing from the test's own, so the host's
// settings can't leak in.
std::vector<std::string> environment_with_tz(const std::string* tz) {
  std::vector<std::string> environment{"PATH=/usr/bin:/bin", "LC_ALL=C"};
  if (tz != nullptr) environment.push_back("TZ=" + *tz);
  return environment;
}

program_result run_varnel(const std::string* tz, standard_output_kind kind = standard_output_kind::pipe,
                          const std::vector<std::string>& arguments = {}) {
  return run_program(VARNEL_BINARY, arguments, environment_with_tz(tz), kind);
}

// Lines 1 to 13, with the line ends that reach any file or pipe.
std::string banner_stage_bytes(const std::string& tz_line_value) {
  return "Varnel , 14.4.1997\r\n"
         "\r\n"
         "This program is an example for using the time functions of the standard C\r\n"
         "library: tzset(), time(), localtime() and gmtime(). You also can check your\r\n"
         "time related settings as all related informations will be displayed...\r\n"
         "\r\n"
         "Invoking TZ=getenv(\"TZ\") to get TZ environment variable ...\r\n"
         "TZ = " +
         tz_line_value +
         "\r\n"
         "Example for correct TZ string for Germany:\r\n"
         "     CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600\r\n"
         "\r\n"
         "Invoking tzset() to initialize time functions ...\r\n"
         "\r\n";
}

std::string first_lines(const std::string& output, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t line = 0; line < count && end != std::string::npos; ++line) {
    end = output.find("\r\n", end);
    if (end != std::string::npos) end += 2;
  }
  return output.substr(0, end);
}

TEST(Report, TzUnsetPrintsNull) {
  const program_result run = run_varnel(nullptr);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(first_lines(run.output, 13), banner_stage_bytes("(null)"));
  EXPECT_EQ(run.errors, "");
}

TEST(Report, TzValueIsPrintedExactlyAsTheEnvironmentHoldsIt) {
  const std::string values[] = {
      "",                                         // "TZ = " with its trailing blank
      "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600",  // the example itself
      "%s%n%ld%%\\n\\",                           // conversions and backslashes are only text
      "  CET-1  ",                                // blanks kept on both sides
      "not a zone at all",
      std::string(5000, 'Z'),  // longer than the output buffer
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value.substr(0, 60));
    const program_result run = run_varnel(&value);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(first_lines(run.output, 13), banner_stage_bytes(value));
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Report, EveryLineEndsWithCrLfInAFile) {
  const std::string tz = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";
  const program_result run = run_varnel(&tz, standard_output_kind::file);
  EXPECT_EQ(run.exit_status, 0);
  ASSERT_FALSE(run.output.empty());
  EXPECT_EQ(first_lines(run.output, 13), banner_stage_bytes(tz));
  for (std::size_t i = 0; i < run.output.size(); ++i) {
    if (run.output[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(run.output[i - 1], '\r') << "bare line feed at byte " << i;
    }
  }
}

TEST(Report, CommandLineArgumentsChangeNothing) {
  const std::string tz = "CET-1";
  const program_result plain = run_varnel(&tz);
  const program_result with_arguments = run_varnel(&tz, standard_output_kind::pipe, {"-h", "--help", "%s", "TZ=EST"});
  EXPECT_EQ(with_arguments.exit_status, 0);
  EXPECT_EQ(first_lines(with_arguments.output, 13), first_lines(plain.output, 13));
}

TEST(Report, OutputThatCantBeWrittenStillEndsWithStatusZeroAndNoMessage) {
  const struct {
    const char* label;
    standard_output_kind kind;
  } cases[] = {
      {"/dev/full", standard_output_kind::full_device},
      {"closed", standard_output_kind::closed},
      {"pipe without reader", standard_output_kind::broken_pipe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const program_result run = run_varnel(nullptr, c.kind);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
  }
}

std::vector<std::string> environment_at(const std::string* tz, const std::string& clock);

TEST(Report, AFileSizeLimitCutsTheReportWithoutEndingTheProgram) {
  // Longer than the limit below, so the limit is met part-way through.
  const std::string tz(3000, 'Z');
  const program_result whole = run_varnel(&tz, standard_output_kind::file);
  ASSERT_GT(whole.output.size(), 1024u);
  for (const long limit : {0L, 1024L}) {
    SCOPED_TRACE(limit);
    const program_result run =
        run_program(VARNEL_BINARY, {}, environment_with_tz(&tz), standard_output_kind::file, limit);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, whole.output.substr(0, static_cast<std::size_t>(limit)));
  }
}

TEST(Report, ANonBlockingPipeReadSlowlyGetsEveryByteOnce) {
  // 100,000 bytes with line feeds: each line feed doubles at delivery, so
  // deliveries are near twice the buffer and the pipe runs full many times.
  std::string tz;
  while (tz.size() < 100000) tz += "0123456789abcdefghijklmnopqrstuvwxyz\n";
  const std::vector<std::string> environment = environment_at(&tz, "1000000000");
  const program_result to_file = run_program(VARNEL_BINARY, {}, environment, standard_output_kind::file);
  const program_result slow = run_program(VARNEL_BINARY, {}, environment, standard_output_kind::slow_nonblocking_pipe);
  EXPECT_EQ(slow.exit_status, 0);
  EXPECT_EQ(slow.errors, "");
  EXPECT_EQ(slow.output.size(), to_file.output.size());
  EXPECT_TRUE(slow.output == to_file.output);
}

TEST(Report, HasTwentyThreeLines) {
  const program_result run = run_varnel(nullptr);
  std::size_t line_ends = 0;
  for (std::size_t at = run.output.find("\r\n"); at != std::string::npos; at = run.output.find("\r\n", at + 2))
    ++line_ends;
  EXPECT_EQ(line_ends, 23u);
  EXPECT_EQ(run.output.substr(run.output.size() - 2), "\r\n");
}

// ---- the whole report at a fixed instant -----------------------------------

struct wall_clock {
  int year, month, day, hour, minute, second;
};

// The instant at which this machine's own clock shows `reading`: the clock
// keeps the machine's local time, whatever TZ says. Empty where the machine's
// zone skips that reading.
std::optional<std::int64_t> instant_showing(const wall_clock& reading) {
  const varnel_test::scoped_host_tz machine_zone(":/etc/localtime");
  std::tm wanted{};
  wanted.tm_year = reading.year - 1900;
  wanted.tm_mon = reading.month - 1;
  wanted.tm_mday = reading.day;
  wanted.tm_hour = reading.hour;
  wanted.tm_min = reading.minute;
  wanted.tm_sec = reading.second;
  wanted.tm_isdst = -1;
  std::tm probe = wanted;
  const std::time_t instant = std::mktime(&probe);
  std::tm shown{};
  ::localtime_r(&instant, &shown);
  if (shown.tm_year != wanted.tm_year || shown.tm_mon != wanted.tm_mon || shown.tm_mday != wanted.tm_mday ||
      shown.tm_hour != wanted.tm_hour || shown.tm_min != wanted.tm_min || shown.tm_sec != wanted.tm_sec) {
    return std::nullopt;
  }
  return instant;
}

std::vector<std::string> environment_at(const std::string* tz, const std::string& clock) {
  std::vector<std::string> environment = environment_with_tz(tz);
  environment.push_back(std::string("LD_PRELOAD=") + VARNEL_FIXED_CLOCK);
  environment.push_back("VARNEL_TEST_CLOCK=" + clock);
  // A sanitized build wants its runtime loaded first; the preloaded clock
  // comes before it, which is harmless here.
  environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return environment;
}

// Lines 14 to 23, for a local and a universal text that both exist.
std::string clock_stage_bytes(const std::string& seconds, const std::string& local_line,
                              const std::string& universal_line) {
  return "Invoking t=time(NULL) to get current time ...\r\n"
         "time      = " +
         seconds +
         " (seconds since 1.1.1970 00:00 UTC)\r\n"
         "\r\n"
         "Invoking localtime(&t) to convert to local time ...\r\n" +
         local_line +
         "            DST = daylight saving time, german: Sommerzeit\r\n"
         "            STD = standard time,        german: Winterzeit\r\n"
         "\r\n"
         "Invoking gmtime(&t) to convert to GMT / UTC ...\r\n" +
         universal_line;
}

struct report_case {
  const char* label;
  std::optional<std::string> tz;
  wall_clock reading;
  std::string seconds;
  std::string local_line;      // line 18 with its line end, if it has one
  std::string universal_line;  // line 23 with its line end, if it has one
};
void PrintTo(const report_case& row, std::ostream* out) {
  *out << row.label;
}

class ReportAtAFixedInstant : public ::testing::TestWithParam<report_case> {};

TEST_P(ReportAtAFixedInstant, PrintsEveryByteOfTheReport) {
  const report_case& c = GetParam();
  const std::optional<std::int64_t> instant = instant_showing(c.reading);
  if (!instant) GTEST_SKIP() << "this machine's zone skips that reading";
  const std::string* tz = c.tz ? &*c.tz : nullptr;
  const program_result run =
      run_program(VARNEL_BINARY, {}, environment_at(tz, std::to_string(*instant)), standard_output_kind::file);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output,
            banner_stage_bytes(tz ? *tz : "(null)") + clock_stage_bytes(c.seconds, c.local_line, c.universal_line));
}

const std::string german = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";

INSTANTIATE_TEST_SUITE_P(
    Readings, ReportAtAFixedInstant,
    ::testing::Values(
        report_case{"german_summer",
                    german,
                    {2001, 9, 9, 3, 46, 40},
                    "1000000000",
                    "localtime = DST Sun Sep  9 03:46:40 2001\r\n",
                    "gmtime    = UTC Sun Sep  9 01:46:40 2001\r\n"},
        report_case{"unset_new_year",
                    std::nullopt,
                    {1999, 12, 31, 19, 0, 0},
                    "946684800",
                    "localtime = STD Fri Dec 31 19:00:00 1999\r\n",
                    "gmtime    = UTC Sat Jan  1 00:00:00 2000\r\n"},
        report_case{"empty_like_unset",
                    "",
                    {1999, 12, 31, 19, 0, 0},
                    "946684800",
                    "localtime = STD Fri Dec 31 19:00:00 1999\r\n",
                    "gmtime    = UTC Sat Jan  1 00:00:00 2000\r\n"},
        // The clock jumps from 02:00 to 03:00: 02:30 is read as standard time.
        report_case{"german_skipped_hour",
                    german,
                    {1997, 3, 30, 2, 30, 0},
                    "859685400",
                    "localtime = DST Sun Mar 30 03:30:00 1997\r\n",
                    "gmtime    = UTC Sun Mar 30 01:30:00 1997\r\n"},
        // 02:30 comes twice: the clock's reading is taken as daylight time.
        report_case{"german_doubled_hour",
                    german,
                    {1997, 10, 26, 2, 30, 0},
                    "877825800",
                    "localtime = DST Sun Oct 26 02:30:00 1997\r\n",
                    "gmtime    = UTC Sun Oct 26 00:30:00 1997\r\n"},
        report_case{"german_winter",
                    german,
                    {1997, 1, 15, 13, 0, 0},
                    "853329600",
                    "localtime = STD Wed Jan 15 13:00:00 1997\r\n",
                    "gmtime    = UTC Wed Jan 15 12:00:00 1997\r\n"},
        report_case{"no_daylight_time",
                    std::string("JST-9"),
                    {2001, 9, 9, 10, 46, 40},
                    "1000000000",
                    "localtime = STD Sun Sep  9 10:46:40 2001\r\n",
                    "gmtime    = UTC Sun Sep  9 01:46:40 2001\r\n"},
        // The rule fails its first test: CET's names and offset with the built-in dates.
        report_case{"malformed_rule",
                    std::string("CET-1CEST"),
                    {2001, 9, 9, 3, 46, 40},
                    "1000000000",
                    "localtime = DST Sun Sep  9 03:46:40 2001\r\n",
                    "gmtime    = UTC Sun Sep  9 01:46:40 2001\r\n"},
        report_case{"too_short_to_read",
                    std::string("A"),
                    {1999, 12, 31, 19, 0, 0},
                    "946684800",
                    "localtime = STD Fri Dec 31 19:00:00 1999\r\n",
                    "gmtime    = UTC Sat Jan  1 00:00:00 2000\r\n"},
        // The clock's year 2038 is out of range: no time, and neither
        // conversion has a text, so neither line has a line end.
        report_case{
            "year_2038", german, {2038, 1, 1, 0, 0, 0}, "-1", "localtime = STD (null)", "gmtime    = UTC (null)"}),
    [](const auto& row) { return std::string(row.param.label); });

// ---- the machine's zone file, replaced in a private mount namespace --------------

// varnel at a fixed instant with `zone_file` in place of /etc/localtime.
program_result run_with_machine_zone(const std::string& zone_file, const std::string& tz, std::int64_t instant) {
  return varnel_test::run_with_machine_zone(zone_file, VARNEL_BINARY, {}, environment_at(&tz, std::to_string(instant)),
                                            standard_output_kind::file);
}

class MachineZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!can_make_mount_namespaces()) GTEST_SKIP() << "no private mount namespace here (needs root)";
    char pattern[] = "/tmp/report_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    for (const std::string& path : created_) ::unlink(path.c_str());
    if (!directory_.empty()) ::rmdir(directory_.c_str());
  }
  std::string path_of(const std::string& name) {
    created_.push_back(directory_ + "/" + name);
    return created_.back();
  }

 private:
  std::string directory_;
  std::vector<std::string> created_;
};

// A FIFO with no writer would hold an ordinary open for ever. It is no zone
// file: the clock reads universal time, and the whole report comes at once.
TEST_F(MachineZone, AFifoInPlaceOfTheZoneFileReadsUniversalTime) {
  const std::string fifo = path_of("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const program_result run = run_with_machine_zone(fifo, german, 1000000000);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
  // 01:46:40 universal time on the clock, read as German daylight time.
  EXPECT_EQ(run.output,
            banner_stage_bytes(german) + clock_stage_bytes("999992800", "localtime = DST Sun Sep  9 01:46:40 2001\r\n",
                                                           "gmtime    = UTC Sat Sep  8 23:46:40 2001\r\n"));
}

// A zone file whose footer lost its last byte still has its transitions,
// which put Berlin in daylight time on this day, as the C library reads it.
TEST_F(MachineZone, AZoneFileWithADamagedFooterIsReadByItsTransitions) {
  std::string berlin(64 * 1024, '\0');
  std::FILE* in = std::fopen("/usr/share/zoneinfo/Europe/Berlin", "rb");
  ASSERT_NE(in, nullptr);
  berlin.resize(std::fread(berlin.data(), 1, berlin.size(), in));
  std::fclose(in);
  ASSERT_FALSE(berlin.empty());
  berlin.pop_back();
  const std::string damaged = path_of("damaged");
  std::ofstream(damaged, std::ios::binary) << berlin;
  const program_result run = run_with_machine_zone(damaged, german, 1000000000);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output,
            banner_stage_bytes(german) + clock_stage_bytes("1000000000", "localtime = DST Sun Sep  9 03:46:40 2001\r\n",
                                                           "gmtime    = UTC Sun Sep  9 01:46:40 2001\r\n"));
}

TEST(ReportClock, AClockThatCantBeReadGivesMinusOneAndNoTexts) {
  const program_result run =
      run_program(VARNEL_BINARY, {}, environment_at(nullptr, "none"), standard_output_kind::pipe);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output,
            banner_stage_bytes("(null)") + clock_stage_bytes("-1", "localtime = STD (null)", "gmtime    = UTC (null)"));
}

// ---- when the report reaches its output -----------------------------------

std::vector<long> logged_writes(const std::string& path) {
  std::vector<long> sizes;
  std::ifstream log(path);
  for (long size = 0; log >> size;) sizes.push_back(size);
  return sizes;
}

class ReportDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/varnel-writes-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    log_path_ = name;
  }
  void TearDown() override { std::remove(log_path_.c_str()); }

  program_result run(standard_output_kind kind) {
    std::vector<std::string> environment = environment_at(&german, "1000000000");
    environment.push_back("VARNEL_TEST_WRITE_LOG=" + log_path_);
    return run_program(VARNEL_BINARY, {}, environment, kind);
  }
  std::string log_path_;
};

TEST_F(ReportDelivery, IntoAFileOrAPipeTheWholeReportGoesOutInOneWriteAtTheEnd) {
  for (const standard_output_kind kind : {standard_output_kind::file, standard_output_kind::pipe}) {
    std::remove(log_path_.c_str());
    const program_result result = run(kind);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(logged_writes(log_path_), std::vector<long>{static_cast<long>(result.output.size())});
  }
}

TEST_F(ReportDelivery, OnATerminalEachPrintThatEndsALineIsDeliveredAtOnce) {
  const program_result piped = run(standard_output_kind::pipe);
  std::remove(log_path_.c_str());
  const program_result result = run(standard_output_kind::character_device);
  EXPECT_EQ(result.exit_status, 0);
  const std::vector<long> sizes = logged_writes(log_path_);
  // Twelve print calls, each ending in a line feed; the first is the banner.
  ASSERT_EQ(sizes.size(), 12u);
  EXPECT_EQ(sizes.front(), static_cast<long>(banner_stage_bytes("").find("Invoking TZ=getenv")));
  long total = 0;
  for (const long size : sizes) total += size;
  EXPECT_EQ(total, static_cast<long>(piped.output.size()));
}

TEST_F(ReportDelivery, AFailedWriteEndsAllOutputWithoutAnotherAttempt) {
  const program_result result = run(standard_output_kind::full_device);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(logged_writes(log_path_), std::vector<long>{-1});
}

}  // namespace
