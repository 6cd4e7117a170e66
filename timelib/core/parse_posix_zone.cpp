// SPDX-License-Identifier: MIT
// parse_posix_zone(): the POSIX reader with its problems put into words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/core/posix_messages.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/zone_access.h"
#include "timelib/describe.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using detail::posix_part;
using detail::problem_report;

// Reads a POSIX zone string into a zone and turns each problem reported on the way into an English
// sentence. parse_posix_zone gives the reader a sink made of collect and a message_context;
// collect passes each report to posix_problem_message, which words it with part_name, range_of and
// where. A report holds positions, not text, so it must be worded against the same string that was
// read. The context lives on parse_posix_zone's stack and serves only during that call.
const char* part_name(posix_part part) {
  switch (part) {
    case posix_part::standard_name:
      return "standard-time name";
    case posix_part::standard_offset:
      return "standard-time offset";
    case posix_part::daylight_name:
      return "daylight-time name";
    case posix_part::daylight_offset:
      return "daylight-time offset";
    case posix_part::start:
      return "start of daylight time";
    case posix_part::end:
      return "end of daylight time";
    case posix_part::hours:
      return "hours";
    case posix_part::minutes:
      return "minutes";
    case posix_part::seconds:
      return "seconds";
    case posix_part::julian_day:
      return "day (Jn)";
    case posix_part::zero_based_day:
      return "day counted from 0";
    case posix_part::month:
      return "month";
    case posix_part::week:
      return "week";
    case posix_part::weekday:
      // Weekday shares the return after the switch, so the function has a value on every path.
      break;
  }
  return "weekday";
}

// The parts with fixed text either start from 1 or have a number that needs explaining. For the
// rest, high is the upper bound: 59 gives "0 to 59".
std::string range_of(posix_part part, std::int64_t high) {
  switch (part) {
    case posix_part::julian_day:
      return "1 to 365";
    case posix_part::month:
      return "1 to 12";
    case posix_part::week:
      return "1 to 5 (5 is the last)";
    case posix_part::weekday:
      return "0 to 6 (0 is Sunday)";
    default:
      return "0 to " + std::to_string(high);
  }
}

std::string where(const problem_report& report, std::string_view text) {
  // An offset at or past the end has no byte to quote, and past the end substr would throw. A
  // report of length 0 further in still quotes one byte, to show what stands there instead.
  if (report.offset >= text.size()) return "at the end";
  return "at " + quoted_excerpt(text.substr(report.offset, report.length == 0 ? 1 : report.length));
}

}  // namespace

std::string detail::posix_problem_message(const problem_report& report, std::string_view text) {
  const auto part = static_cast<posix_part>(report.part);
  // The offset may equal the text's size, which gives an empty excerpt, but must not exceed it, or
  // substr throws. A length running past the end is cut to fit.
  const std::string bytes = quoted_excerpt(text.substr(report.offset, report.length));
  switch (report.code) {
    case problem_code::posix_empty:
      return "an empty string names no zone";
    case problem_code::posix_name_missing:
      return "the " + std::string(part_name(part)) + " is expected " + where(report, text) +
             ": three or more letters, or \"<\" three or more letters, digits or signs \">\"";
    case problem_code::posix_name_unterminated:
      return "the quoted " + std::string(part_name(part)) + " has no closing \">\" (" + where(report, text) +
             "): a quoted name holds letters, digits and signs only";
    case problem_code::posix_name_too_long:
      return "the " + std::string(part_name(part)) + " " + bytes + " has " + std::to_string(report.value) +
             " bytes: names are kept to " + std::to_string(abbreviation::capacity) + " bytes, so it is cut";
    case problem_code::posix_offset_missing:
      return "the " + std::string(part_name(part)) + " is expected " + where(report, text) +
             ": hours west of universal time, [+|-]hh[:mm[:ss]]";
    case problem_code::posix_offset_out_of_range:
    case problem_code::posix_time_out_of_range:
    case problem_code::posix_date_out_of_range:
      // A result of 0 means the first byte is no digit, so no number was found and the part is
      // called expected. An excerpt such as "25" starts with a digit and goes on to the range
      // message, where report.other is the upper bound.
      if (report.length == 0 || text.substr(report.offset, report.length).find_first_not_of("0123456789") == 0) {
        return "the " + std::string(part_name(part)) + " is expected " + where(report, text);
      }
      return "the " + std::string(part_name(part)) + " " + bytes + " must be " + range_of(part, report.other);
    case problem_code::posix_date_missing:
      return "the " + std::string(part_name(part)) + " is expected " + where(report, text) +
             ": a date, Jn, n or Mm.w.d";
    case problem_code::posix_rule_incomplete:
      return "the rule ends after its start: a comma and the end of daylight time are expected at the end";
    case problem_code::posix_text_after_rule:
      return bytes + " follows where the string should end, or a comma should come";
    default:
      break;
  }
  // Codes without a sentence of their own get their general summary, followed by the bytes
  // concerned.
  return std::string(problem_code_summary(report.code)) + ": " + bytes;
}

namespace {

// Both members are borrowed: the text and the vector must outlive the reading.
struct message_context {
  std::string_view text;
  std::vector<problem>* problems;
};

// The sink carries its context as void*, so this must be paired only with a message_context, as
// the cast cannot check it. Problems are kept in the order they are reported.
void collect(void* context, const problem_report& report) {
  auto& messages = *static_cast<message_context*>(context);
  messages.problems->push_back(
      {report.offset, report.length, report.code, detail::posix_problem_message(report, messages.text)});
}

}  // namespace

parsed_zone parse_posix_zone(std::string_view text) {
  parsed_zone result;
  message_context context{text, &result.problems};
  const detail::problem_sink sink{collect, &context};
  // The braces give every field a definite value, including those the reader may leave unset.
  posix_rules rules{};
  detail::read_posix(text, rules, &sink);
  // The zone is made whether or not problems were collected, so a caller who wants only faultless
  // strings has to look at problems too.
  result.value = detail::zone_access::make(detail::make_rule_zone(rules));
  return result;
}

}  // namespace timelib
