// The real varnel binary, end to end: the bytes of the report and how the
// program copes with standard output that can't be written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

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
      std::string(5000, 'Z'),                     // longer than the output buffer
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

}  // namespace
