// SPDX-License-Identifier: MIT
// tzcheck posix: the POSIX TZ string that says what the value says.

#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/equivalent_text.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/posix_string.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/value_input.h"

namespace tzcheck {

namespace {

// The years the C library's 32-bit time reaches, as `time()` would.
constexpr year_range default_years = {1970, 2037};

}  // namespace

// Reads the value, has posix_for_zone() find and check the closest string over the years asked
// for, then writes one report, JSON or text. Both forms return the same status, settled before
// either is written.
int run_posix(const command_line& line, const platform& system, std::string& output) {
  const tz_value value = read_value(line, system);
  const year_range years = years_of(line, default_years);
  const posix_equivalent found = posix_for_zone(value.parsed.value, years.first, years.last);
  // Status 0 needs both a value read without problems and a string that matches in every year
  // checked. An exact string for a misread value still gives 1.
  const int status = value.parsed.problems.empty() && found.exact ? 0 : 1;

  if (line.json) {
    json_writer json;
    json.begin_object();
    write_value_json(value, json);
    json.number_field("from", years.first);
    json.number_field("to", years.last);
    json.string_or_null_field("posix", found.posix);
    write_verdict_json(found.exact, found.differs, found.notes, json);
    // The reason is null whenever there is a string, so a reader of the JSON can test either
    // field.
    json.string_or_null_field("reason", found.posix ? std::nullopt : std::optional<std::string>(found.reason));
    json.end_object();
    output = json.text();
    return status;
  }
  output = value_heading(value) + "\n";
  if (!value.parsed.problems.empty()) output += "(not read as written: see tzcheck explain)\n";
  output += "\n";
  // posix_for_zone() leaves `exact` false when it finds no string, so the status here is 1.
  if (!found.posix) {
    output += "No POSIX TZ string says this: " + found.reason + ".\n";
    return status;
  }
  output += "POSIX TZ string" + std::string(found.exact ? "" : " (the closest)") + ": " + shown_bytes(*found.posix) +
            "\n" + verdict_text(found.exact, found.differs, years.first, years.last) + "\n";
  for (const std::string& note : found.notes) output += "note: " + note + "\n";
  return status;
}

}  // namespace tzcheck
