// SPDX-License-Identifier: MIT
// tzcheck transitions: every change of time in a range of years.

#include <chrono>

#include "tools/tzcheck/change_text.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/value_input.h"

namespace tzcheck {

namespace {

// The changes whose local time (the reading the clock reaches as it
// changes) falls in the years.
std::vector<timelib::transition> transitions_in(const timelib::zone& zone, year_range years) {
  std::vector<timelib::transition> found;
  // The year's start is a local reading, so the standard offset is taken off to get a universal
  // instant. Two more days leave room for other offsets in force at that time; changes found too
  // early are dropped in the loop.
  std::chrono::sys_seconds at{
      std::chrono::seconds{year_start(years.first) - zone.standard_offset().count() - 2 * 86400}};
  while (const std::optional<timelib::transition> change = zone.next_transition(at)) {
    at = change->at;
    // The second added turns the last reading before the change into the one the clock reaches:
    // 23:59:59 on 31 December counts for the new year.
    const std::int64_t year = year_of(count(change->before.time) + 1);
    // Relies on changes coming in order of time, and stops a yearly rule from being followed past
    // the range.
    if (year > years.last) break;
    if (year >= years.first) found.push_back(*change);
  }
  return found;
}

}  // namespace

// Works out the zone, the years and the changes first, then writes them as JSON or as text into
// `output`, replacing what it held.
int run_transitions(const command_line& line, const platform& system, std::string& output) {
  const tz_value value = read_value(line, system);
  const std::int64_t this_year = year_of(system.now());
  const year_range years = years_of(line, {this_year, this_year + 1});
  // A reference into `value`, which must stay alive as long as the zone is used.
  const timelib::zone& zone = value.parsed.value;
  const std::vector<timelib::transition> changes = transitions_in(zone, years);
  // Problems make the status 1 in both formats, though the changes are still listed from the zone
  // that was read.
  const int status = value.parsed.problems.empty() ? 0 : 1;

  if (line.json) {
    json_writer json;
    json.begin_object();
    write_value_json(value, json);
    json.number_field("from", years.first);
    json.number_field("to", years.last);
    json.key("transitions");
    json.begin_array();
    for (const timelib::transition& change : changes) write_transition_json(zone, change, json);
    json.end_array();
    json.end_object();
    output = json.text();
    return status;
  }
  output = value_heading(value) + ", " + std::to_string(years.first) +
           (years.first == years.last ? "" : " to " + std::to_string(years.last)) + ":\n";
  if (!value.parsed.problems.empty()) output += "(not read as written: see tzcheck explain)\n";
  output += "\n";
  for (const timelib::transition& change : changes) output += transition_text(zone, change) + "\n";
  if (changes.empty()) {
    output += zone.has_daylight_time() ? "No change of time in these years.\n"
                                       : "No change of time: the value names no daylight time.\n";
  }
  return status;
}

}  // namespace tzcheck
