// SPDX-License-Identifier: MIT
// tzcheck transitions: every change of time in a range of years.

#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

// Reads the zone and collects its changes once, so that transitions_text() and transitions_json()
// only present the same result and can't disagree about it. When the reading gives no zone, the
// list of changes stays empty; an empty list therefore doesn't tell by itself whether there was a
// zone.
transitions_result compute_transitions(const command_line& line, const platform& system) {
  const std::int64_t this_year = year_of(system.now());
  transitions_result result{
      read_zone(line.operands.empty() ? std::nullopt : std::optional(line.operands.front()), line.posix, system),
      years_of(line, {this_year, this_year + 1}),
      {}};
  if (result.zone.value) result.changes = changes_in(*result.zone.value, result.range.first, result.range.last);
  return result;
}

std::string transitions_text(const transitions_result& result) {
  std::string text = reading_text(result.zone);
  text += std::to_string(result.range.first) +
          (result.range.first == result.range.last ? "" : " to " + std::to_string(result.range.last)) + ":\n\n";
  // Has to come before the code below, which uses the zone's value without testing it again.
  if (!result.zone.value) return text + problems_text(result.zone) + "There is no zone to list the changes of.\n";
  for (const timelib::transition& change : result.changes) text += transition_text(change) + "\n";
  if (result.changes.empty()) {
    // A zone from a file may have changes in other years even without daylight time now, so for it
    // only the years asked about are mentioned.
    text += result.zone.value->has_daylight_time() || result.zone.kind == source::zone_name ||
                    result.zone.kind == source::zone_file
                ? "No change of time in these years.\n"
                : "No change of time: the zone has no daylight time.\n";
  }
  // With a usable zone the problems follow the list; without one they were already given above.
  if (!result.zone.problems.empty()) text += "\n" + problems_text(result.zone);
  return text;
}

// The array of transitions is written even when it is empty, so a reader of the JSON finds the key
// in either case.
void transitions_json(const transitions_result& result, json_writer& json) {
  json.begin_object();
  write_reading(field::zone, result.zone, json);
  json.number_field(field::from, result.range.first);
  json.number_field(field::to, result.range.last);
  json.key(field::transitions);
  json.begin_array();
  for (const timelib::transition& change : result.changes) write_transition(change, json);
  json.end_array();
  json.end_object();
}

}  // namespace tzcheck
