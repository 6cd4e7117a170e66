// SPDX-License-Identifier: MIT
// tzcheck from: the value of this library's grammar for a zone of the
// machine's zone files or a POSIX TZ string.

#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/equivalent_text.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/machine_zone.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/tz_for_zone.h"
#include "tools/tzcheck/value_input.h"

namespace tzcheck {

namespace {

// The last year the library's classic 32-bit time reaches.
constexpr std::int64_t last_classic_year = 2037;

}  // namespace

// Looks the zone up, fits a value to it over the years, and reports the result. tz_for_zone() runs
// only for a zone that was found; else the lookup's error becomes the reason, so a missing zone
// and a zone without a value share the same output path.
int run_from(const command_line& line, const platform& system, std::string& output) {
  // value_or() returns a new string, and binding it to a const reference keeps that string alive
  // to the end of the function.
  const std::string& zone = line.operand.value_or("");
  const std::int64_t this_year = year_of(system.now());
  // The maximum keeps the default range from running backwards: in 2026 it is 2026 to 2037, in
  // 2040 it is 2040 alone.
  const year_range years = years_of(line, {this_year, std::max(this_year, last_classic_year)});
  const found_zone found = find_zone(zone, system);
  tz_equivalent result;
  if (found.source) {
    result = tz_for_zone(*found.source, years.first, years.last);
  } else {
    result.reason = found.error;
  }
  // A value that is only the closest is still printed, but gives status 1.
  const int status = result.tz && result.exact ? 0 : 1;

  if (line.json) {
    json_writer json;
    json.begin_object();
    json.string_field("zone", zone);
    if (found.source) {
      json.string_field("source", found.kind);
    } else {
      json.null_field("source");
    }
    json.string_or_null_field("path", found.path);
    json.number_field("from", years.first);
    json.number_field("to", years.last);
    json.string_or_null_field("tz", result.tz);
    write_verdict_json(result.exact, result.differs, result.notes, json);
    // Null when there is a value, so a reader of the JSON finds a reason only where "tz" is null.
    json.string_or_null_field("reason", result.tz ? std::nullopt : std::optional<std::string>(result.reason));
    json.end_object();
    output = json.text();
    return status;
  }
  output = "\"" + shown_bytes(zone) + "\"";
  if (found.source) output += ", " + std::string(found.kind) + (found.path ? " " + shown_bytes(*found.path) : "");
  output += "\n\n";
  if (!result.tz) {
    output += "No value: " + result.reason + ".\n";
    return status;
  }
  // The remark stands outside the shell quoting, so the quoted value can be copied as it is.
  output += "TZ=" + shell_quoted(*result.tz) + (result.exact ? "" : "   (the closest)") + "\n" +
            verdict_text(result.exact, result.differs, years.first, years.last) + "\n";
  for (const std::string& note : result.notes) output += "note: " + note + "\n";
  return status;
}

}  // namespace tzcheck
