// SPDX-License-Identifier: MIT
// tzcheck explain: every part of the zone in words, this year's changes of
// time, and each problem found in reading it.

#include "timelib/describe.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/labelled_lines.h"
#include "tools/tzcheck/text.h"
#include "tools/tzcheck/zone_parts.h"

namespace tzcheck {

namespace {

// Gathers everything the report needs first and words it afterwards. compute_explain() puts the
// reading, the year's changes and the C library's result in one explain_result, and
// explain_text(), explain_json() and explain_status() work from that alone, so the three can't
// disagree. An operand, when given, is the first one; without it read_zone() gets none.
std::optional<std::string> operand_of(const command_line& line) {
  if (line.operands.empty()) return std::nullopt;
  return line.operands.front();
}

std::string verdict_text(const zone_reading& zone) {
  if (!zone.value) return "There is no zone to explain.\n";
  // Empty because explain_text() puts problems_text() right before this, and the problems are the
  // verdict.
  if (!zone.problems.empty()) return "";
  // An unset and an empty TZ count alike. This has to be tested before the general sentence, which
  // would claim a value was read.
  if (zone.kind == source::tz_environment && (!zone.text || zone.text->empty())) {
    return "The built-in rules apply.\n";
  }
  return zone.kind == source::zone_name || zone.kind == source::zone_file ? "The zone file is read whole.\n"
                                                                          : "The value is read whole, as written.\n";
}

}  // namespace

explain_result compute_explain(const command_line& line, const platform& system) {
  // The year is kept in the result so that the output names the same year the changes were looked
  // up for.
  explain_result result{read_zone(operand_of(line), line.posix, system), year_of(system.now()), {}, std::nullopt};
  if (result.zone.value) result.changes = changes_in(*result.zone.value, result.year, result.year);
  result.libc = compute_libc(line, result.zone, system);
  return result;
}

std::string explain_text(const explain_result& result) {
  std::string text = reading_text(result.zone, tz_reading_line::shown) + "\n";
  if (result.zone.value) {
    text += zone_parts_text(*result.zone.value);
    std::string changes;
    for (const timelib::transition& change : result.changes) {
      // Only the first change carries the "in YEAR" label. An empty `changes` marks the first line
      // here and "no change of time" below.
      changes += labelled(changes.empty() ? "in " + std::to_string(result.year) : "", change_summary(change));
    }
    text += changes.empty() ? labelled("in " + std::to_string(result.year), "no change of time") : changes;
    text += "\n";
  }
  text += problems_text(result.zone) + verdict_text(result.zone);
  if (result.libc) text += "\n" + libc_text(*result.libc);
  return text;
}

void explain_json(const explain_result& result, json_writer& json) {
  json.begin_object();
  write_reading(field::zone, result.zone, json);
  if (result.zone.value) write_zone_parts(*result.zone.value, json);
  json.number_field(field::year, result.year);
  // Written without a zone too, as an empty array, so the key is there in either case.
  json.key(field::changes);
  json.begin_array();
  for (const timelib::transition& change : result.changes) write_transition(change, json);
  json.end_array();
  write_libc(result.libc, json);
  json.end_object();
}

int explain_status(const explain_result& result) {
  // With no C library result there is nothing to hold against the zone. With one, a misreading
  // gives status_problem even when the zone itself is whole.
  const bool device_reads_it = !result.libc || result.libc->reading.as_written();
  return result.zone.whole() && device_reads_it ? status_fine : status_problem;
}

}  // namespace tzcheck
