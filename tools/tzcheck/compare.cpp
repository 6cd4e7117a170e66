// SPDX-License-Identifier: MIT
// tzcheck compare: two zones held against each other over the years asked,
// by the library's walk over their differences: whether they give the same
// local time, where they first part, and for how long they differ.

#include <algorithm>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/describe.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

compare_result compute_compare(const command_line& line, const platform& system) {
  compare_result result{read_operand(line.operands.at(0), line.posix, system),
                        read_operand(line.operands.at(1), line.posix, system),
                        years_of(line, default_years(system, horizon::device)),
                        std::nullopt,
                        {},
                        0};
  if (!result.zone.value || !result.other.value) return result;
  const std::optional<timelib::instant_span> span =
      timelib::local_years_span(*result.zone.value, result.range.first, result.range.last);
  if (!span) return result;
  const std::int64_t first_year = result.range.first;
  const std::int64_t last_year = result.range.last;
  timelib::walk_differences(
      *result.zone.value, *result.other.value, *span, timelib::agreement::local_time,
      [&](const timelib::zone_difference& difference) {
        if (!result.first) result.first = difference;
        // Counted in the years of the first zone's local time.
        const std::int64_t offset = difference.reference.offset.count();
        const std::int64_t from = seconds_of(difference.from) + offset;
        const std::int64_t to = seconds_of(difference.to) + offset;
        for (std::int64_t year = std::max(year_of(from), first_year); year <= std::min(year_of(to - 1), last_year);
             ++year) {
          const std::int64_t start = timelib::civil::days_from_civil(year, 1, 1) * timelib::civil::seconds_per_day;
          const std::int64_t end = timelib::civil::days_from_civil(year + 1, 1, 1) * timelib::civil::seconds_per_day;
          const std::int64_t in_year = std::min(to, end) - std::max(from, start);
          if (!result.differing.empty() && result.differing.back().year == year) {
            result.differing.back().seconds += in_year;
          } else {
            result.differing.push_back({year, in_year});
          }
          result.seconds += in_year;
        }
        return true;
      });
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
  } else if (!result.first) {
    text += "The same local time at every instant " + span + ", held change by change.\n";
  } else {
    const timelib::zone_difference& first = *result.first;
    text += "They part first at " + timelib::date_time_text(seconds_of(first.from)) +
            " UTC: " + local_text(first.reference) + " against " + local_text(first.candidate) + "\n";
    text += "Their local times differ for " + hours_text(result.seconds) + " hours " + span + ", in " +
            years_text(runs_of(result.differing)) + ": " + hours_by_year(result.differing) + "\n";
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
    json.bool_field(field::differ, result.first.has_value());
  } else {
    json.null_field(field::differ);
  }
  if (result.first) {
    json.key(field::first_difference);
    json.begin_object();
    json.number_field(field::at, seconds_of(result.first->from));
    json.string_field(field::utc, utc_text(seconds_of(result.first->from)));
    write_local(field::zone_local, result.first->reference, json);
    write_local(field::other_local, result.first->candidate, json);
    json.end_object();
  } else {
    json.null_field(field::first_difference);
  }
  json.number_field(field::differing_seconds, result.seconds);
  json.key(field::differing_years);
  json.begin_array();
  for (const timelib::year_wrong& entry : result.differing) {
    json.begin_object();
    json.number_field(field::year, entry.year);
    json.number_field(field::seconds, entry.seconds);
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

int compare_status(const compare_result& result) {
  const bool same = result.zone.value && result.other.value && !result.first;
  return same && result.zone.problems.empty() && result.other.problems.empty() ? status_fine : status_problem;
}

}  // namespace tzcheck
