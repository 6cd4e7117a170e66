// SPDX-License-Identifier: MIT
// tzcheck compare: two zones held against each other over the years asked,
// by the library's walk over their differences: whether they give the same
// local time, where they first part, and for how long they differ.

#include "timelib/agreement.h"
#include "timelib/describe.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

compare_result compute_compare(const command_line& line, const platform& system) {
  compare_result result{read_operand(line.operands.at(0), line.posix, system),
                        read_operand(line.operands.at(1), line.posix, system),
                        years_of(line, default_years(system, horizon::device)),
                        {}};
  if (!result.zone.value || !result.other.value) return result;
  result.apart =
      timelib::measure_disagreement(*result.zone.value, *result.other.value, result.range.first, result.range.last);
  return result;
}

std::string compare_text(const compare_result& result) {
  std::string text = reading_text(result.zone) + reading_text(result.other) + "\n";
  const std::string span = result.range.first == result.range.last ? "in " + std::to_string(result.range.first)
                                                                   : "from " + std::to_string(result.range.first) +
                                                                         " to " + std::to_string(result.range.last);
  if (!result.zone.value || !result.other.value) {
    text += "There is nothing to compare: " +
            std::string(!result.zone.value ? "the first ZONE gives no zone" : "the second ZONE gives no zone") + ".\n";
  } else if (!result.apart.first) {
    text += "The same local time at every instant " + span + ", held change by change.\n";
  } else {
    const timelib::zone_difference& first = *result.apart.first;
    text += "They part first at " + timelib::date_time_text(seconds_of(first.from)) +
            " UTC: " + local_text(first.reference) + " against " + local_text(first.candidate) + "\n";
    text += "Their local times differ for " + hours_text(result.apart.seconds) + " hours " + span + ", in " +
            years_text(runs_of(result.apart.years)) + ": " + hours_by_year(result.apart.years) + "\n";
  }
  for (const zone_reading* reading : {&result.zone, &result.other}) {
    if (!reading->problems.empty()) text += "\n" + problems_text(*reading);
  }
  return text;
}

void compare_json(const compare_result& result, json_writer& json) {
  json.begin_object();
  write_reading(field::zone, result.zone, json);
  write_reading(field::other_zone, result.other, json);
  json.number_field(field::from, result.range.first);
  json.number_field(field::to, result.range.last);
  const bool compared = result.zone.value && result.other.value;
  if (compared) {
    json.bool_field(field::differ, result.apart.first.has_value());
  } else {
    json.null_field(field::differ);
  }
  if (result.apart.first) {
    json.key(field::first_difference);
    json.begin_object();
    json.number_field(field::at, seconds_of(result.apart.first->from));
    json.string_field(field::utc, utc_text(seconds_of(result.apart.first->from)));
    write_local(field::zone_local, result.apart.first->reference, json);
    write_local(field::other_local, result.apart.first->candidate, json);
    json.end_object();
  } else {
    json.null_field(field::first_difference);
  }
  json.number_field(field::differing_seconds, result.apart.seconds);
  json.key(field::differing_years);
  json.begin_array();
  for (const timelib::year_wrong& entry : result.apart.years) {
    json.begin_object();
    json.number_field(field::year, entry.year);
    json.number_field(field::seconds, entry.seconds);
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

int compare_status(const compare_result& result) {
  const bool same = result.zone.value && result.other.value && !result.apart.first;
  return same && result.zone.problems.empty() && result.other.problems.empty() ? status_fine : status_problem;
}

}  // namespace tzcheck
