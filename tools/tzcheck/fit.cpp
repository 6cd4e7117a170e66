// SPDX-License-Identifier: MIT
// tzcheck posix and tzcheck from: the rule of the other grammar that gives
// the zone's local time, exact in the most years, and the years it is.

#include "timelib/describe.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

// The years the C library's 32-bit time reaches, as time() would.
constexpr years posix_default_years = {1970, 2037};

std::string which_name(const timelib::name_change& change) {
  return change.which == timelib::name_change::side::standard ? "standard-time" : "daylight-time";
}

std::string name_note(const timelib::name_change& change, timelib::zone_kind grammar) {
  const std::string head = "the " + which_name(change) + " name " + quoted(change.original);
  if (change.way == timelib::name_change::how::cut) {
    return head + " is cut to " + quoted(change.written) + ": a name of this grammar has three letters";
  }
  if (grammar == timelib::zone_kind::posix) {
    return head + " can't be written in a POSIX TZ string, which takes three or more letters, or letters, digits " +
           "and signs between < and >: " + quoted(change.written) + " stands in for it";
  }
  return head + " can't be written in this grammar, whose names are three letters: " + quoted(change.written) +
         " stands in for it";
}

}  // namespace

fit_result compute_fit(const command_line& line, const platform& system) {
  const bool posix = line.command == subcommand::posix;
  const comparison_years classic = default_years(system);
  fit_result result{
      read_zone(line.operands.empty() ? std::nullopt : std::optional(line.operands.front()), line.posix, system),
      posix ? timelib::zone_kind::posix : timelib::zone_kind::tz,
      years_of(line, posix ? posix_default_years : years{classic.first, classic.last}),
      std::nullopt,
      {}};
  if (!result.zone.value) {
    result.reason = "there is no zone to find it for";
    return result;
  }
  result.fit = timelib::fit_rules(*result.zone.value, result.range.first, result.range.last, result.grammar);
  // What `from` gives, tzcheck itself must read whole and as this grammar:
  // the same rule every operand follows.
  if (result.fit && !posix) {
    const zone_reading back = read_operand(result.fit->text, false, system);
    if (back.kind != source::tz || !back.whole()) result.fit.reset();
  }
  if (!result.fit) {
    result.reason = posix ? "no POSIX TZ string can say its offsets" : "this grammar can't say its offsets";
  } else if (result.fit->exact_years == 0) {
    result.reason = "its changes follow no rule " + std::string(posix ? "a POSIX TZ string" : "this grammar") +
                    " can say in any of these years";
  }
  return result;
}

std::string fit_text(const fit_result& result) {
  const bool posix = result.grammar == timelib::zone_kind::posix;
  std::string text = reading_text(result.zone) + "\n";
  const std::string span = result.range.first == result.range.last ? "in " + std::to_string(result.range.first)
                                                                   : "from " + std::to_string(result.range.first) +
                                                                         " to " + std::to_string(result.range.last);
  if (!result.fit || result.fit->exact_years == 0) {
    text += std::string(posix ? "No POSIX TZ string" : "No value of this grammar") + " gives this zone's local time " +
            span + ": " + result.reason + ".\n";
    return text + (result.zone.problems.empty() ? "" : "\n" + problems_text(result.zone));
  }
  const timelib::rule_fit& fit = *result.fit;
  const std::int64_t all = result.range.last - result.range.first + 1;
  text += (posix ? "POSIX TZ string: " : "TZ=") + shell_quoted(fit.text) + "\n";
  if (fit.exact_years == all) {
    text += "exact: the same local time at every instant " + span + ", held against the zone change by change\n";
  } else {
    text += "exact in " + years_text(fit.exact) + " only (" + std::to_string(fit.exact_years) + " of " +
            std::to_string(all) + (all == 1 ? " year" : " years") +
            "): " + (posix ? "no POSIX TZ string" : "no value of this grammar") +
            " is exact in more; in the other years the zone's changes follow other rules\n";
  }
  for (const timelib::name_change& change : fit.names) text += "note: " + name_note(change, result.grammar) + "\n";
  if (!result.zone.problems.empty()) text += "\n" + problems_text(result.zone);
  return text;
}

void fit_json(const fit_result& result, json_writer& json) {
  json.begin_object();
  write_reading(field::zone, result.zone, json);
  json.number_field(field::from, result.range.first);
  json.number_field(field::to, result.range.last);
  const bool answer = result.fit && result.fit->exact_years > 0;
  write_fit(result.grammar == timelib::zone_kind::posix ? field::posix_string : field::tz,
            answer ? result.fit : std::nullopt, result.range.first, result.range.last, json);
  json.string_or_null_field(field::reason, answer ? std::nullopt : std::optional<std::string>(result.reason));
  json.end_object();
}

int fit_status(const fit_result& result) {
  const bool exact = result.fit && result.fit->exact_years == result.range.last - result.range.first + 1;
  return result.zone.whole() && exact ? status_fine : status_problem;
}

}  // namespace tzcheck
