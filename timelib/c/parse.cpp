// SPDX-License-Identifier: MIT
// The C interface's readers: both grammars, with every problem kept in the
// caller's array as code and bytes.

#include <cstddef>
#include <string_view>

#include "timelib/c/stored_zone.h"
#include "timelib/core/posix_hint.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/problem_report.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/tz_reader.h"
#include "timelib/timelib_c.h"

namespace timelib::c_interface {

namespace {

static_assert(timelib_problem_code_count == problem_code_count, "timelib_c.h and problem.h count the codes alike");

// The caller's array, kept in the order of the bytes the problems concern,
// as the zone value's lists are: of two at the same byte, the one reported
// first comes first. It holds the first `capacity` problems in that order;
// `count` counts them all.
struct problem_list {
  timelib_problem* problems;
  std::size_t capacity;
  std::size_t count;
  bool misread;  // a problem that suggests another grammar
};

void keep(problem_list& list, std::size_t offset, std::size_t length, problem_code code) {
  const std::size_t kept = list.count < list.capacity ? list.count : list.capacity;
  ++list.count;
  std::size_t at = kept;
  while (at > 0 && list.problems[at - 1].offset > offset) --at;
  if (at == list.capacity) return;
  // A full array loses its last problem to make room.
  for (std::size_t i = kept < list.capacity ? kept : list.capacity - 1; i > at; --i) {
    list.problems[i] = list.problems[i - 1];
  }
  list.problems[at] = {offset, length, static_cast<timelib_problem_code>(code)};
}

void keep_report(void* context, const detail::problem_report& report) {
  auto& list = *static_cast<problem_list*>(context);
  list.misread = list.misread || detail::suggests_another_grammar(report.code);
  keep(list, report.offset, report.length, report.code);
}

bool arguments_usable(const timelib_zone* zone, const char* text, const timelib_problem* problems, std::size_t capacity,
                      const std::size_t* problem_count) {
  return zone != nullptr && text != nullptr && problem_count != nullptr && (problems != nullptr || capacity == 0);
}

}  // namespace

}  // namespace timelib::c_interface

using timelib::c_interface::problem_list;

extern "C" timelib_status timelib_parse_tz(timelib_zone* zone, const char* text, size_t length,
                                           timelib_problem* problems, size_t capacity, size_t* problem_count) {
  namespace detail = timelib::detail;
  if (!timelib::c_interface::arguments_usable(zone, text, problems, capacity, problem_count)) {
    return timelib_invalid_argument;
  }
  problem_list list{problems, capacity, 0, false};
  const detail::problem_sink sink{timelib::c_interface::keep_report, &list};
  const std::string_view value(text, length);
  detail::tz_settings settings = timelib::tz_reader::builtin_settings();
  timelib::tz_reader::read_tz(value, settings, &sink);
  const detail::rule_zone read = detail::make_rule_zone(settings);
  if (list.misread) {
    const std::size_t zero_byte = value.find('\0');
    const std::string_view before_zero_byte(text, zero_byte == std::string_view::npos ? length : zero_byte);
    detail::rule_zone as_posix{};
    if (detail::reads_as_other_posix_zone(before_zero_byte, read, as_posix)) {
      timelib::c_interface::keep(list, 0, before_zero_byte.size(), timelib::problem_code::posix_syntax_in_value);
    }
  }
  timelib::c_interface::store(*zone, read);
  *problem_count = list.count;
  return timelib_ok;
}

extern "C" timelib_status timelib_parse_posix(timelib_zone* zone, const char* text, size_t length,
                                              timelib_problem* problems, size_t capacity, size_t* problem_count) {
  namespace detail = timelib::detail;
  if (!timelib::c_interface::arguments_usable(zone, text, problems, capacity, problem_count)) {
    return timelib_invalid_argument;
  }
  problem_list list{problems, capacity, 0, false};
  const detail::problem_sink sink{timelib::c_interface::keep_report, &list};
  timelib::posix_rules rules{};
  detail::read_posix(std::string_view(text, length), rules, &sink);
  timelib::c_interface::store(*zone, detail::make_rule_zone(rules));
  *problem_count = list.count;
  return timelib_ok;
}
