// SPDX-License-Identifier: MIT
// A test fixture that gives each test case the library as a freshly started
// process has it, and puts the process-wide state back afterwards so that no
// case can leak settings into the next. A case may point active_tz_rules at
// a record of its own, replace the heap, or set the result buffers to null
// to watch them being obtained; whatever it obtained is released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/library_settings.h"
#include "timelib/classic/internal.h"

namespace varnel_test {

class fresh_library : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the environment table with these NAME=value strings.
  void set_environment(std::vector<std::string> entries);
  // Sets or, with null, unsets TZ in the environment table.
  void set_tz(const char* value);

 private:
  static const library_settings at_load;

  struct saved_state {
    library_settings settings;
    std::vector<const char*> environment;
    timelib::tm* tm_buffer;
    char* asctime_buffer;
    timelib::heap_request heap_allocate;
    timelib::clock_source read_clock;
  };
  saved_state saved_{};
  std::vector<std::string> environment_strings_;
  std::vector<const char*> environment_pointers_;
};

// The nine rule fields of a record, in the order TZ lists them.
struct rule_fields {
  std::int32_t start_month, start_week, start_day, start_time;
  std::int32_t end_month, end_week, end_day, end_time;
  std::int32_t shift;
  bool operator==(const rule_fields&) const = default;
};
rule_fields rule_of(const timelib::tz_rules& rules);
void set_rule(timelib::tz_rules& rules, const rule_fields& rule);
void PrintTo(const rule_fields& rule, std::ostream* out);

inline constexpr rule_fields builtin_rule = {4, 1, 0, 3600, 10, -1, 0, 7200, 3600};
// "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600"
inline constexpr rule_fields german_rule = {3, -1, 0, 7200, 10, -1, 0, 10800, 3600};

}  // namespace varnel_test
