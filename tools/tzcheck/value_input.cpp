// SPDX-License-Identifier: MIT
#include "tools/tzcheck/value_input.h"

#include <algorithm>

#include "tools/tzcheck/shown_bytes.h"

namespace tzcheck {

// Takes the TZ value from the operand, else from the environment, parses it, and writes the result
// as text or JSON. The writers share one tz_value, whose text keeps unset apart from empty
// although the parser is given "" for both. shell_quoted() stands apart and works on plain bytes.
tz_value read_value(const command_line& line, const platform& system) {
  tz_value value;
  value.text = line.operand ? line.operand : system.environment("TZ");
  value.parsed = timelib::parse_zone(value.text.value_or(""));
  return value;
}

std::string value_heading(const tz_value& value) {
  if (!value.text) return "TZ is not set";
  if (value.text->empty()) return "TZ is empty";
  return "TZ value \"" + shown_bytes(*value.text) + "\"";
}

std::string problems_text(const tz_value& value) {
  const std::vector<timelib::problem>& problems = value.parsed.problems;
  if (problems.empty()) return "";
  const std::string bytes = value.text.value_or("");
  std::string text = problems.size() == 1 ? "One problem:\n" : std::to_string(problems.size()) + " problems:\n";
  for (const timelib::problem& problem : problems) {
    // The carets are worked out from the raw bytes, which the problem's offset and length go with,
    // not from the text shown_bytes() made.
    text += "\n  " + shown_bytes(bytes) + "\n  " + caret_line(bytes, problem.offset, problem.length) + "\n  " +
            problem.message + "\n";
  }
  return text;
}

void write_value_json(const tz_value& value, json_writer& json) {
  json.string_or_null_field("value", value.text);
  json.key("problems");
  json.begin_array();
  for (const timelib::problem& problem : value.parsed.problems) {
    json.begin_object();
    json.number_field("offset", static_cast<std::int64_t>(problem.offset));
    json.number_field("length", static_cast<std::int64_t>(problem.length));
    json.string_field("message", problem.message);
    json.end_object();
  }
  json.end_array();
}

std::string shell_quoted(std::string_view bytes) {
  // all_of() holds for no bytes at all, so an empty value becomes '' and still counts as a shell
  // argument.
  const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
  });
  if (printable) {
    std::string text = "'";
    // A single quote can't stand inside single quotes: it closes them, adds an escaped quote and
    // opens them again, so a'b becomes 'a'\''b'.
    for (const char c : bytes) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
  }
  std::string text = "$'";
  for (const char c : bytes) text += c == '\'' ? std::string("\\'") : shown_bytes(std::string_view(&c, 1));
  return text + "'";
}

}  // namespace tzcheck
