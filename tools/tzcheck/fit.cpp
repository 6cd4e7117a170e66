// SPDX-License-Identifier: MIT
// tzcheck posix and tzcheck from: the rule of the other grammar that gives
// the zone's local time, the least wrong over the years asked, and how
// wrong it is.

#include "timelib/c_library.h"
#include "timelib/describe.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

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
  fit_result result{
      read_zone(line.operands.empty() ? std::nullopt : std::optional(line.operands.front()), line.posix, system),
      posix ? timelib::zone_kind::posix : timelib::zone_kind::tz,
      years_of(line, default_years(system, posix ? horizon::device : horizon::classic)),
      std::nullopt,
      {},
      posix ? line.libc : std::nullopt};
  if (!result.zone.value) {
    result.reason = "there is no zone to find it for";
    return result;
  }
  // What `from` gives, tzcheck itself must read whole and as this grammar:
  // the same rule every operand follows. fit_rules() offers only texts its
  // parser reads back whole, so what is left is what read_operand() adds:
  // a text that also names a zone file of another local time ("EST5EDT")
  // is read with a problem. The reading of the zone asked about has already
  // looked for a file of its own text; any other text is looked for once.
  timelib::candidate_test accept;
  if (!posix) {
    accept = [&system, &zone = result.zone, span = default_years(system)](const timelib::zone& candidate,
                                                                          std::string_view text) {
      if ((zone.kind == source::tz || zone.kind == source::tz_environment) && zone.text == text) return zone.whole();
      const timelib::loaded_zone file = system.load_zone(text);
      return !file.value || same_local_time(candidate, *file.value, span);
    };
  }
  // For a device's C library, only a string it reads as written over the
  // years asked: a better string it misreads would be worse on the device.
  if (result.libc) {
    accept = [library = *result.libc, range = result.range](const timelib::zone&, std::string_view text) {
      return timelib::read_with(library, text, {}, range.first, range.last).as_written();
    };
  }
  result.fit = timelib::fit_rules(*result.zone.value, result.range.first, result.range.last, result.grammar, accept);
  if (!result.fit && result.libc) {
    result.reason = "no POSIX TZ string that " + std::string(timelib::traits_of(*result.libc).name) +
                    " reads as written can say its offsets and changes";
  } else if (!result.fit) {
    result.reason = posix ? "no POSIX TZ string can say its offsets" : "this grammar can't say its offsets";
  }
  return result;
}

namespace {

// What the search behind "least wrong" covered, in its own words.
std::string search_text(const timelib::rule_fit& fit, bool posix) {
  std::string text =
      "the least wrong of the " + std::to_string(fit.rules_checked) + (fit.rules_checked == 1 ? " rule" : " rules");
  if (fit.rules_found > fit.rules_checked) {
    text += " the zone follows longest (of " + std::to_string(fit.rules_found) + " it follows in these years)";
  } else {
    text += " the zone's changes follow in these years";
  }
  if (posix) text += ", each change named by every POSIX form of day and time";
  return text + "; a tie goes to the one right longest from the first year";
}

}  // namespace

std::string fit_text(const fit_result& result) {
  const bool posix = result.grammar == timelib::zone_kind::posix;
  std::string text = reading_text(result.zone) + "\n";
  const std::string span = result.range.first == result.range.last ? "in " + std::to_string(result.range.first)
                                                                   : "from " + std::to_string(result.range.first) +
                                                                         " to " + std::to_string(result.range.last);
  if (!result.fit) {
    text += std::string(posix ? "No POSIX TZ string" : "No value of this grammar") + " gives this zone's local time " +
            span + ": " + result.reason + ".\n";
    return text + (result.zone.problems.empty() ? "" : "\n" + problems_text(result.zone));
  }
  const timelib::rule_fit& fit = *result.fit;
  const std::int64_t all = result.range.last - result.range.first + 1;
  text += (posix ? "POSIX TZ string: " : "TZ=") + shell_quoted(fit.text) + "\n";
  if (result.libc) {
    const timelib::c_library_traits& traits = timelib::traits_of(*result.libc);
    text += "read as written by " + std::string(traits.name) + " " + std::string(traits.measured) +
            ", among the strings it reads so\n";
  }
  if (fit.wrong_seconds == 0) {
    text += "exact: the same local time at every instant " + span + ", held against the zone change by change\n";
  } else {
    text += "wrong for " + hours_text(fit.wrong_seconds) + " hours " + span + ", in " + years_text(runs_of(fit.wrong)) +
            ": " + hours_by_year(fit.wrong) + "\n";
    text += fit.exact_years == 0
                ? std::string("exact in none of the ") + std::to_string(all) + (all == 1 ? " year" : " years")
                : "exact in " + years_text(fit.exact) + " only (" + std::to_string(fit.exact_years) + " of " +
                      std::to_string(all) + (all == 1 ? " year" : " years") + ")";
    text += "; " + search_text(fit, posix) + "\n";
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
  write_fit(result.grammar == timelib::zone_kind::posix ? field::posix_string : field::tz, result.fit,
            result.range.first, result.range.last, json);
  json.string_or_null_field(field::reason, result.fit ? std::nullopt : std::optional<std::string>(result.reason));
  json.end_object();
}

int fit_status(const fit_result& result) {
  const bool exact = result.fit && result.fit->wrong_seconds == 0;
  return result.zone.whole() && exact ? status_fine : status_problem;
}

}  // namespace tzcheck
