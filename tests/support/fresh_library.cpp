// SPDX-License-Identifier: MIT
#include "tests/support/fresh_library.h"

#include <cstdlib>
#include <ostream>

namespace varnel_test {

// The library's state as the process loaded it, taken before any test can
// change it, so that each test starts from exactly what the library itself
// sets up rather than from a copy of it written here. The library's globals
// are all constant-initialised, so they hold their load values before this
// dynamic initialiser runs.
const library_settings fresh_library::at_load = capture_library_settings();

void fresh_library::SetUp() {
  saved_.settings = capture_library_settings();
  const timelib::environment_list& table = timelib::environment_table;
  saved_.environment.assign(table.entries, table.entries + table.count);
  saved_.environment.push_back(nullptr);
  saved_.tm_buffer = timelib::tm_buffer;
  saved_.asctime_buffer = timelib::asctime_buffer;
  saved_.heap_allocate = timelib::heap_allocate;
  saved_.read_clock = timelib::read_clock;

  restore_library_settings(at_load);
  set_environment({});
}

void fresh_library::TearDown() {
  restore_library_settings(saved_.settings);
  timelib::fill_environment_table(saved_.environment.data());
  if (timelib::tm_buffer != saved_.tm_buffer) std::free(timelib::tm_buffer);
  timelib::tm_buffer = saved_.tm_buffer;
  if (timelib::asctime_buffer != saved_.asctime_buffer) std::free(timelib::asctime_buffer);
  timelib::asctime_buffer = saved_.asctime_buffer;
  timelib::heap_allocate = saved_.heap_allocate;
  timelib::read_clock = saved_.read_clock;
}

void fresh_library::set_environment(std::vector<std::string> entries) {
  environment_strings_ = std::move(entries);
  environment_pointers_.clear();
  for (const std::string& entry : environment_strings_) environment_pointers_.push_back(entry.c_str());
  environment_pointers_.push_back(nullptr);
  timelib::fill_environment_table(environment_pointers_.data());
}

void fresh_library::set_tz(const char* value) {
  if (value == nullptr) {
    set_environment({"HOME=/root"});
  } else {
    set_environment({"HOME=/root", std::string("TZ=") + value});
  }
}

rule_fields rule_of(const timelib::tz_rules& rules) {
  return {rules.dst_start_month, rules.dst_start_week, rules.dst_start_day, rules.dst_start_time, rules.dst_end_month,
          rules.dst_end_week,    rules.dst_end_day,    rules.dst_end_time,  rules.dst_shift};
}

void set_rule(timelib::tz_rules& rules, const rule_fields& rule) {
  rules.dst_start_month = rule.start_month;
  rules.dst_start_week = rule.start_week;
  rules.dst_start_day = rule.start_day;
  rules.dst_start_time = rule.start_time;
  rules.dst_end_month = rule.end_month;
  rules.dst_end_week = rule.end_week;
  rules.dst_end_day = rule.end_day;
  rules.dst_end_time = rule.end_time;
  rules.dst_shift = rule.shift;
}

void PrintTo(const rule_fields& rule, std::ostream* out) {
  *out << "{start " << rule.start_month << ',' << rule.start_week << ',' << rule.start_day << ',' << rule.start_time
       << " end " << rule.end_month << ',' << rule.end_week << ',' << rule.end_day << ',' << rule.end_time << " shift "
       << rule.shift << '}';
}

}  // namespace varnel_test
