// SPDX-License-Identifier: MIT
// tzcheck [check]: the zone explained, its state now, and the zone held
// against the machine: the machine's zone, what time() gives under the
// zone, and where the two local times part this year and next.

#include <limits>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/describe.h"
#include "timelib/zone_clock.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/labelled_lines.h"
#include "tools/tzcheck/text.h"
#include "tools/tzcheck/zone_parts.h"

namespace tzcheck {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

std::int64_t offset_at(const timelib::zone& zone, std::int64_t instant) {
  return zone.to_local(sys_seconds{seconds{instant}}).offset.count();
}

// What changes at `at` in a zone, in the words of the transitions' list;
// empty when its offset doesn't.
std::string change_at(const timelib::zone& zone, std::int64_t at) {
  // The state one second earlier stands for "before", as offsets hold up to the second in which
  // they change.
  const timelib::transition change{sys_seconds{seconds{at}}, zone.to_local(sys_seconds{seconds{at - 1}}),
                                   zone.to_local(sys_seconds{seconds{at}})};
  // Goes by the offset alone: a change that moves just the daylight flag leaves the clock reading
  // as it was.
  if (change.before.offset == change.after.offset) return "";
  return change_words(change.kind());
}

// Whose clock changes at `at`: "its daylight time starts (the built-in
// date)", "Europe/Berlin's daylight time ends", or both.
std::string cause_at(const check_result& check, std::int64_t at) {
  std::string cause;
  // Needs a zone to be present; compute_check gets to the periods only after testing for one.
  const timelib::zone& value = *check.zone.value;
  if (const std::string change = change_at(value, at); !change.empty()) {
    cause = "its " + change;
    // The note is for changes whose words begin with "daylight", where the date comes from a rule
    // the value did not spell out itself.
    if (const std::optional<timelib::tz_grammar_settings> settings = value.tz();
        settings && settings->origin == timelib::rule_origin::builtin && change.starts_with("daylight")) {
      cause += " (the built-in date)";
    }
  }
  if (const std::string change = change_at(check.machine_value, at); !change.empty()) {
    // When both clocks change at the same instant the two parts are joined, as in "its daylight
    // time starts and Europe/Berlin's daylight time ends".
    cause += (cause.empty() ? "" : " and ") + machine_name_text(check.machine) + "'s " + change;
  }
  return cause;
}

std::string period_reason(const difference_period& period, const check_result& check) {
  // A period that touches an end of the span was cut off there, so no change of the clocks has to
  // explain that end.
  const bool from_start = period.from == check.local_from;
  const bool to_end = period.to == check.local_to;
  // The difference lasts through the whole span and has no opening or closing change to name, so
  // the two offsets at its first instant are given instead.
  if (from_start && to_end) {
    return "its offset is " + timelib::offset_text(offset_at(*check.zone.value, period.from)) + ", " +
           machine_name_text(check.machine) + "'s " + timelib::offset_text(offset_at(check.machine_value, period.from));
  }
  if (from_start) return "until " + cause_at(check, period.to);
  if (to_end) return cause_at(check, period.from) + ", to the end of the years";
  return cause_at(check, period.from) + ", until " + cause_at(check, period.to);
}

// Every stretch of [from, to) in which the two offsets differ, each as long
// as the difference stays the same: the library's walk over the zones'
// differences, stretches that touch with the same difference joined.
std::vector<difference_period> periods_of(const check_result& check) {
  std::vector<difference_period> periods;
  const timelib::instant_span span{sys_seconds{seconds{check.local_from}}, sys_seconds{seconds{check.local_to}}};
  timelib::walk_differences(
      *check.zone.value, check.machine_value, span, timelib::agreement::local_time,
      [&](const timelib::zone_difference& stretch) {
        // Offset of the reference minus that of the candidate, in seconds; the sign is kept for
        // ahead_or_behind.
        const std::int64_t difference = (stretch.reference.offset - stretch.candidate.offset).count();
        if (difference == 0) return true;  // the daylight flag alone differs
        const std::int64_t from = seconds_of(stretch.from);
        const std::int64_t to = seconds_of(stretch.to);
        // Both zones may change at one instant and keep their distance: 7200 against 3600, then
        // 3600 against 0, is 3600 both times. The two stretches become one period instead of two
        // with the same text.
        if (!periods.empty() && periods.back().to == from && periods.back().difference == difference) {
          periods.back().to = to;
        } else {
          // The reason stays empty for now, since a later stretch may still move the end of this
          // period.
          periods.push_back({from, to, difference, {}});
        }
        return true;
      });
  // Runs once the walk is over, because period_reason reads the final ends.
  for (difference_period& period : periods) period.reason = period_reason(period, check);
  return periods;
}

// Gives the instant at which the zone's own clock reaches 1 January, 00:00. Should the clock show
// that reading twice, the first one counts.
std::int64_t local_year_start(const timelib::zone& zone, std::int64_t year) {
  const local_seconds start{seconds{timelib::civil::seconds_from_civil(year, 1, 1, 0)}};
  return seconds_of(zone.to_sys(start, timelib::choose::earliest));
}

// A machine-local time to the minute, with seconds only when there are any.
std::string machine_local_text(const check_result& check, std::int64_t at) {
  // Adding the offset turns the instant into local seconds, which date_time_text can print as they
  // are.
  std::string text = timelib::date_time_text(at + offset_at(check.machine_value, at));
  if (text.ends_with(":00")) text.resize(text.size() - 3);
  return text;
}

std::string period_text(const difference_period& period, const check_result& check) {
  std::string from = machine_local_text(check, period.from);
  std::string to = machine_local_text(check, period.to);
  // A period within the hour the clock shows twice: the offsets tell the two apart.
  if (from == to) {
    // If the machine goes from +02:00 to +01:00 at 01:00 UTC, a period from 00:00 to 01:00 UTC
    // reads 02:00 at both ends.
    from += " " + timelib::offset_text(offset_at(check.machine_value, period.from));
    to += " " + timelib::offset_text(offset_at(check.machine_value, period.to));
  }
  return from + " to " + to + "  " + timelib::ahead_or_behind(period.difference) + " " +
         machine_name_text(check.machine) + ": " + period.reason;
}

// The switch has no default, so a compiler that warns about missing cases can point out a new
// naming; unnamed leaves it for the shared last line.
const char* naming_words(timelib::machine_zone_naming how) {
  switch (how) {
    case timelib::machine_zone_naming::mount:
      return "named by the file mounted over it";
    case timelib::machine_zone_naming::link:
      return "named by its link";
    case timelib::machine_zone_naming::bytes:
      return "named by the zone file with the same bytes";
    case timelib::machine_zone_naming::unnamed:
      break;
  }
  return "no name can be told for it";
}

// Builds the section on the machine: its zone and how the name was found, what time() gives, and
// the periods. It reads the clock and period fields, so check_text calls it after its test for a
// zone.
std::string machine_text(const check_result& check) {
  const machine_zone& machine = check.machine;
  std::string text = "\nThe machine\n";
  if (machine.loaded.value) {
    const std::optional<std::string> rule = machine.loaded.value->posix_text();
    // The rule is left out when the loaded zone has no POSIX text for it.
    text += labelled("zone", machine_name_text(machine) + " (" + quoted(machine.loaded.path) + ", " +
                                 naming_words(machine.name.how) + (rule ? "; rule " + quoted(*rule) : "") + ")");
  } else {
    text += labelled("zone", "universal time: " + quoted(machine.loaded.path) +
                                 " is not used, so the clock keeps "
                                 "universal time");
    // Without a usable zone file the reasons follow, under an empty label so that they line up
    // below the first line.
    for (const timelib::problem& problem : machine.loaded.problems) {
      text += labelled("", problem.message + " [" + std::string(timelib::problem_code_name(problem.code)) + "]");
    }
  }
  if (!check.time) {
    text += labelled("clock", "time() has no answer now: the library's time ends in January 2038");
  } else {
    // Seconds by which time() is off under this zone; a positive number means it is later than
    // universal time.
    const std::int64_t error = *check.time - check.now;
    text += labelled("clock", "time() under this zone gives " + std::to_string(*check.time) + "; universal time is " +
                                  std::to_string(check.now));
    if (error == 0) {
      text += labelled("", "they agree");
    } else {
      text +=
          labelled("", "time() is " + timelib::ahead_or_behind(error) + " it: the library reads the machine's clock,") +
          labelled("", "which keeps " + machine_name_text(machine) + "'s local time, as local time of this zone");
    }
  }
  const std::string years = std::to_string(check.first_year) + " and " + std::to_string(check.first_year + 1);
  if (check.periods.empty()) {
    text += labelled(years, "this zone's local time is " + machine_name_text(machine) + "'s throughout");
  } else {
    text += labelled(years, "this zone's local time differs from " + machine_name_text(machine) + "'s");
    for (const difference_period& period : check.periods) text += labelled("", period_text(period, check));
  }
  return text;
}

}  // namespace

// The name for the machine in texts: "universal time" when no zone was loaded, the found name when
// there is one, and a general phrase for a loaded zone that has no name.
std::string machine_name_text(const machine_zone& machine) {
  if (!machine.loaded.value) return "universal time";
  return machine.name.name ? timelib::shown_bytes(*machine.name.name) : "the machine's zone";
}

// Fills the result in order of need: the zone and the machine first, then what depends on both.
// The later steps read fields set by the earlier ones, periods_of above all.
check_result compute_check(const command_line& line, const platform& system) {
  check_result result{};
  result.zone =
      read_zone(line.operands.empty() ? std::nullopt : std::optional(line.operands.front()), line.posix, system);
  result.now = system.now();
  result.machine = system.read_machine_zone();
  // Universal time takes the place of a machine zone that could not be loaded, so the steps below
  // can use machine_value without a test.
  result.machine_value =
      result.machine.loaded.value ? *result.machine.loaded.value : timelib::parse_posix_zone("UTC0").value;
  const years classic = default_years(system);
  result.suggestion_years = classic;
  result.suggestion = timelib::fit_rules(result.machine_value, classic.first, classic.last, timelib::zone_kind::tz);
  result.libc = compute_libc(line, result.zone, system);
  // The suggestion and the libc part are computed before this return because they are reported
  // even when there is no zone to check.
  if (!result.zone.value) return result;

  const timelib::zone& zone = *result.zone.value;
  const sys_seconds now{seconds{result.now}};
  result.local_now = zone.to_local(now);
  result.previous = zone.previous_transition(now);
  result.next = zone.next_transition(now);
  // The clock keeps the machine's local time; time() reads it as local
  // time of the zone.
  const timelib::local_time_info machine_now = result.machine_value.to_local(now);
  // An empty answer leaves result.time unset, which the text tells as "no answer" and the JSON as
  // null.
  if (const std::optional<sys_seconds> time = timelib::time_from_clock_reading(zone, machine_now.time)) {
    result.time = seconds_of(*time);
  }
  // The year is the one on the machine's own clock: at 23:30 UTC on 31 December a machine at
  // +01:00 is already in the next year.
  result.first_year = year_of(seconds_of(machine_now.time));
  result.local_from = local_year_start(result.machine_value, result.first_year);
  // The start of the third year closes the span, so it covers two whole years and leaves out its
  // last instant.
  result.local_to = local_year_start(result.machine_value, result.first_year + 2);
  // Needs the zone, machine_value, local_from and local_to, all set by now.
  result.periods = periods_of(result);
  // An unset time compares unequal to now, so a clock without an answer does not count as
  // agreeing.
  result.agrees = result.time == result.now && result.periods.empty();
  return result;
}

std::string check_text(const check_result& result) {
  std::string text = reading_text(result.zone, tz_reading_line::shown) + "\n";
  // Ends here with the problems, since the lines below dereference the zone and local_now.
  if (!result.zone.value) return text + problems_text(result.zone) + "There is no zone to check.\n";
  const timelib::zone& zone = *result.zone.value;
  text += zone_parts_text(zone);
  text += labelled("now", local_text(*result.local_now) + ", universal time " + timelib::date_time_text(result.now));
  text += labelled("previous change", result.previous ? change_summary(*result.previous) : std::string("none"));
  text += labelled("next change", result.next ? change_summary(*result.next) : std::string("none"));
  if (!result.zone.problems.empty()) text += "\n" + problems_text(result.zone);
  text += machine_text(result) + "\n";

  const std::string span =
      "from " + std::to_string(result.suggestion_years.first) + " to " + std::to_string(result.suggestion_years.last);
  // Both years count: 2026 to 2037 is 2037 - 2026 + 1 = 12.
  const std::int64_t all = result.suggestion_years.last - result.suggestion_years.first + 1;
  // A fit that is exact in no year is treated like no fit at all.
  if (result.suggestion && result.suggestion->exact_years > 0) {
    text += "To match the machine, set TZ=" + shell_quoted(result.suggestion->text) + "\n  ";
    text += result.suggestion->exact_years == all
                ? "exact: the same local time at every instant " + span + "\n"
                : "exact in " + years_text(result.suggestion->exact) + " only (" +
                      std::to_string(result.suggestion->exact_years) + " of " + std::to_string(all) + " years)\n";
  } else {
    text += "No value of this grammar gives the machine's local time " + span + ".\n";
  }
  text += "\n";
  if (result.libc) text += libc_text(*result.libc) + "\n";
  // Reading and agreement are told apart: a zone not read as written may still agree with the
  // machine.
  if (!result.zone.problems.empty()) text += "Problem: the zone is not read as written.\n";
  text += result.agrees ? "This zone agrees with the machine.\n" : "This zone disagrees with the machine.\n";
  return text;
}

// Writes the same result as one object. The "now" and "clock" parts depend on a zone and are left
// out without one; the machine, the suggestion and the libc part are written either way.
void check_json(const check_result& result, json_writer& json) {
  json.begin_object();
  write_reading(field::zone, result.zone, json);
  if (result.zone.value) {
    write_zone_parts(*result.zone.value, json);
    json.key(field::now);
    json.begin_object();
    json.number_field(field::at, result.now);
    json.string_field(field::utc, utc_text(result.now));
    write_local_fields(*result.local_now, json);
    json.end_object();
    write_optional_transition(field::previous_change, result.previous, json);
    write_optional_transition(field::next_change, result.next, json);
  }
  const machine_zone& machine = result.machine;
  json.key(field::machine);
  json.begin_object();
  json.string_or_null_field(field::name, machine.name.name);
  json.string_field(field::naming, name_of(machine.name.how));
  json.string_or_null_field(field::link_target, machine.name.link_target);
  json.string_field(field::path, machine.loaded.path);
  json.bool_field(field::usable, machine.loaded.value.has_value());
  json.key(field::problems);
  json.begin_array();
  for (const timelib::problem& problem : machine.loaded.problems) {
    write_problem(problem, timelib::is_zone_file_flaw(problem.code), json);
  }
  json.end_array();
  json.string_or_null_field(field::footer, machine.loaded.value ? machine.loaded.value->posix_text() : std::nullopt);
  json.end_object();
  if (result.zone.value) {
    json.key(field::clock);
    json.begin_object();
    json.number_field(field::at, result.now);
    if (result.time) {
      json.number_field(field::time, *result.time);
      json.number_field(field::error_seconds, *result.time - result.now);
    } else {
      // Both keys stay in the object as null, so a reader finds the same fields whether or not
      // time() has an answer.
      json.null_field(field::time);
      json.null_field(field::error_seconds);
    }
    json.bool_field(field::agrees, result.agrees);
    json.key(field::periods);
    json.begin_array();
    for (const difference_period& period : result.periods) {
      json.begin_object();
      json.number_field(field::from, period.from);
      json.number_field(field::to, period.to);
      json.number_field(field::difference, period.difference);
      json.string_field(field::reason, period.reason);
      json.end_object();
    }
    json.end_array();
    json.end_object();
  }
  json.key(field::suggestion);
  json.begin_object();
  json.number_field(field::from, result.suggestion_years.first);
  json.number_field(field::to, result.suggestion_years.last);
  const bool answer = result.suggestion && result.suggestion->exact_years > 0;
  // The years are passed along even when there is no fit to write.
  write_fit(field::tz, answer ? result.suggestion : std::nullopt, result.suggestion_years.first,
            result.suggestion_years.last, json);
  json.end_object();
  write_libc(result.libc, json);
  json.end_object();
}

int check_status(const check_result& result) {
  // No libc result raises no objection; when there is one, it has to have read the value as
  // written.
  const bool device_reads_it = !result.libc || result.libc->reading.as_written();
  // The three conditions are joined before the choice, so a single failure gives status_problem.
  return result.zone.whole() && result.agrees && device_reads_it ? status_fine : status_problem;
}

}  // namespace tzcheck
