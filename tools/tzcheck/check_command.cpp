// SPDX-License-Identifier: MIT
// tzcheck [TZ-VALUE]: the value explained, its state now, and the value held
// against the machine: its zone, what time() yields, where local times part.

#include <chrono>

#include "timelib/host/host_clock.h"
#include "tools/tzcheck/change_text.h"
#include "tools/tzcheck/classic_time.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/equivalent_text.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/labelled_lines.h"
#include "tools/tzcheck/machine_zone.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/tz_for_zone.h"
#include "tools/tzcheck/value_input.h"
#include "tools/tzcheck/words.h"
#include "tools/tzcheck/zone_comparison.h"
#include "tools/tzcheck/zone_parts.h"

namespace tzcheck {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// Explains a TZ value and holds it against the machine's zone. run_check reads the value, the
// machine and the time once, has check_clock compare the two clocks, asks tz_for_zone for a
// matching value, and writes it all as JSON or text. Both outputs draw on the same clock_check,
// and period_reason words each difference for both. The status is 0 when the value was read
// without problems and the clocks agree.
constexpr std::int64_t last_classic_year = 2037;

// The outcome of comparing the value with the machine: the present moment and the differences over
// a range of years. The range is kept because period_reason has to know which periods end at its
// edges.
struct clock_check {
  std::int64_t utc;                  // the true universal time
  std::optional<std::int64_t> time;  // what time() yields under the value; none for -1
  std::vector<difference_period> periods;
  instant_range years;
  bool agrees;
};

clock_check check_clock(const tz_value& value, const machine_zone& machine, std::int64_t now) {
  clock_check check{};
  check.utc = now;
  const zone_state machine_now = machine.source->state_at(now);
  // Passes the machine's local reading of the present moment to classic_time under the value's
  // text, which gives the error a clock kept in local time leads to.
  const std::int32_t result =
      classic_time(value.text, timelib::civil_reading(now, static_cast<std::int32_t>(machine_now.utc_offset)));
  // As -1 is the failure answer, it leaves the time unset instead of being stored as an instant.
  if (result != -1) check.time = result;
  // The offset is added first so that the year is the machine's local one, which near New Year may
  // differ from the universal one.
  const std::int64_t year = year_of(now + machine_now.utc_offset);
  check.years = local_years(*machine.source, year, year + 1);
  // The value is the first source and the machine the second, and the span is the one kept in
  // check.years; period_reason compares against those same edges.
  check.periods =
      difference_periods(value_source(value.parsed.value), *machine.source, check.years.from, check.years.to);
  // Asks for both: the right time now and no difference in the two years. A clock that is right
  // today but parts from the machine in summer does not agree, nor does one with no time.
  check.agrees = check.time == now && check.periods.empty();
  return check;
}

// What changes at `at` in a zone: "daylight time starts", "daylight time
// ends", "offset changes"; empty when nothing does.
std::string change_at(const zone_source& zone, std::int64_t at) {
  // The second before and the instant itself show the two sides of a change.
  const zone_state before = zone.state_at(at - 1);
  const zone_state after = zone.state_at(at);
  // A change of the daylight flag counts even when the offset stays the same; both have to be
  // equal for the text to be empty.
  if (before.utc_offset == after.utc_offset && before.daylight == after.daylight) return "";
  if (!before.daylight && after.daylight) return "daylight time starts";
  if (before.daylight && !after.daylight) return "daylight time ends";
  return "offset changes";
}

// Whose clock changes at `at`: "its daylight time starts (the built-in
// date)", "Europe/Berlin's daylight time ends", or both.
std::string cause_at(const timelib::zone& value, const machine_zone& machine, std::int64_t at) {
  std::string cause;
  // An empty text means this clock did not change at that instant, and it adds nothing to the
  // cause.
  if (const std::string change = change_at(value_source(value), at); !change.empty()) {
    cause = "its " + change;
    // The value gave no dates of its own in this case, so the note tells where the date came from.
    // A plain "offset changes" goes without it.
    if (value.daylight_rule_origin() == timelib::rule_origin::builtin && change.starts_with("daylight")) {
      cause += " (the built-in date)";
    }
  }
  if (const std::string change = change_at(*machine.source, at); !change.empty()) {
    // The " and " goes in just when the value's clock changed at the same instant.
    cause += (cause.empty() ? "" : " and ") + machine.name + "'s " + change;
  }
  return cause;
}

// What makes the two differ: the changes that open and close the period.
std::string period_reason(const difference_period& period, const clock_check& check, const timelib::zone& value,
                          const machine_zone& machine) {
  // Periods are cut at the edges of the range, so an end lying on an edge is not a change of
  // either clock.
  const bool from_start = period.from == check.years.from;
  const bool to_end = period.to == check.years.to;
  // With both ends on the edges there is no change to name, and the offsets at the start of the
  // period explain the difference.
  if (from_start && to_end) {
    return "its offset is " + offset_text(value_source(value).state_at(period.from).utc_offset) + ", " + machine.name +
           "'s " + offset_text(machine.source->state_at(period.from).utc_offset);
  }
  if (from_start) return "until " + cause_at(value, machine, period.to);
  if (to_end) return cause_at(value, machine, period.from) + ", to the end of the years";
  return cause_at(value, machine, period.from) + ", until " + cause_at(value, machine, period.to);
}

// A machine-local time to the minute, with seconds only when there are any.
std::string machine_local_text(const machine_zone& machine, std::int64_t at) {
  // The offset in force at that very instant is added, so the two ends of a period may be shown
  // with different offsets.
  std::string text = date_time_text(at + machine.source->state_at(at).utc_offset);
  // Takes off the three characters of ":00"; a reading such as 01:59:59 keeps its seconds.
  if (text.ends_with(":00")) text.resize(text.size() - 3);
  return text;
}

std::string period_text(const difference_period& period, const clock_check& check, const timelib::zone& value,
                        const machine_zone& machine) {
  std::string from = machine_local_text(machine, period.from);
  std::string to = machine_local_text(machine, period.to);
  // A period within the hour the clock shows twice: the offsets tell the two apart.
  if (from == to) {
    // With -04:00 changing to -05:00 at 06:00 UTC, a period from 05:00 to 06:00 UTC shows 01:00
    // twice; the offsets make the ends differ.
    from += " " + offset_text(machine.source->state_at(period.from).utc_offset);
    to += " " + offset_text(machine.source->state_at(period.to).utc_offset);
  }
  return from + " to " + to + "  " + ahead_or_behind(period.difference) + " " + machine.name + ": " +
         period_reason(period, check, value, machine);
}

// Leaves early when there is no time, before the error is worked out from it. Lines after the
// first have an empty label, which sets them below the same heading.
std::string clock_text(const clock_check& check, const machine_zone& machine) {
  if (!check.time) return labelled("clock", "time() has no answer now: the library's time ends in January 2038");
  const std::int64_t error = *check.time - check.utc;
  std::string text = labelled("clock", "time() under this value gives " + std::to_string(*check.time) +
                                           "; universal time is " + std::to_string(check.utc));
  if (error == 0) return text + labelled("", "they agree");
  return text + labelled("", "time() is " + ahead_or_behind(error) + " it: the library reads the machine's clock,") +
         labelled("", "which keeps " + machine.name + "'s local time, as local time under TZ");
}

// Writes the machine's zone and the comparison into one object. The periods carry plain seconds
// for their ends and the difference, with the reason in the words of the text output.
void write_clock_json(const clock_check& check, const machine_zone& machine, const tz_value& value, json_writer& json) {
  json.key("clock");
  json.begin_object();
  json.string_field("machine_zone", machine.name);
  json.string_or_null_field("machine_zone_file", machine.file);
  json.string_or_null_field("machine_rule", machine.rule);
  json.number_field("utc", check.utc);
  if (check.time) {
    json.number_field("time", *check.time);
    json.number_field("error_seconds", *check.time - check.utc);
  } else {
    // Null for both keys keeps the object's shape the same when time() has no answer.
    json.null_field("time");
    json.null_field("error_seconds");
  }
  json.bool_field("agrees", check.agrees);
  json.key("periods");
  json.begin_array();
  for (const difference_period& period : check.periods) {
    json.begin_object();
    json.number_field("from", period.from);
    json.number_field("to", period.to);
    json.number_field("difference", period.difference);
    json.string_field("reason", period_reason(period, check, value.parsed.value, machine));
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

// Writes the key in either case, with null for a zone that has no such change, so a reader need
// not test for the key.
void write_optional_transition(const char* name, const timelib::zone& zone,
                               const std::optional<timelib::transition>& change, json_writer& json) {
  json.key(name);
  if (change) {
    write_transition_json(zone, *change, json);
  } else {
    json.null();
  }
}

}  // namespace

int run_check(const command_line& line, const platform& system, std::string& output) {
  const tz_value value = read_value(line, system);
  const timelib::zone& zone = value.parsed.value;
  // Read once and used for all that follows, so that the local time, the changes and the clock
  // check speak of the same instant.
  const std::int64_t now = system.now();
  const sys_seconds now_instant{seconds{now}};
  const timelib::local_time_info local_now = zone.to_local(now_instant);
  const std::optional<timelib::transition> previous = zone.previous_transition(now_instant);
  const std::optional<timelib::transition> next = zone.next_transition(now_instant);
  const machine_zone machine = read_machine_zone(system);
  const clock_check check = check_clock(value, machine, now);
  const std::int64_t this_year = year_of(now);
  // The range runs to 2037, or to this year when that is later: in 2026 it is 2026 to 2037, in
  // 2040 just 2040. Without the maximum it would run backwards after 2037.
  const tz_equivalent suggestion = tz_for_zone(*machine.source, this_year, std::max(this_year, last_classic_year));
  const int status = value.parsed.problems.empty() && check.agrees ? 0 : 1;

  if (line.json) {
    json_writer json;
    json.begin_object();
    write_value_json(value, json);
    write_zone_parts_json(zone, json);
    json.key("now");
    json.begin_object();
    json.number_field("at", now);
    json.string_field("utc", iso_text(now) + "Z");
    write_local_fields(zone, local_now, json);
    json.end_object();
    write_optional_transition("previous_change", zone, previous, json);
    write_optional_transition("next_change", zone, next, json);
    write_clock_json(check, machine, value, json);
    json.key("suggestion");
    json.begin_object();
    json.string_or_null_field("tz", suggestion.tz);
    write_verdict_json(suggestion.exact, suggestion.differs, suggestion.notes, json);
    // The reason is written when there is no suggestion and is null beside one.
    json.string_or_null_field("reason", suggestion.tz ? std::nullopt : std::optional<std::string>(suggestion.reason));
    json.end_object();
    json.end_object();
    output = json.text();
    return status;
  }

  // The zone's parts are shown for the year on the zone's own clock, not the universal year.
  output = value_heading(value) + "\n\n" + zone_parts_text(zone, year_of(count(local_now.time)));
  output += labelled("now", local_text(zone, local_now) + ", universal time " + date_time_text(now));
  output += labelled("previous change", previous ? change_summary(zone, *previous) : std::string("none"));
  output += labelled("next change", next ? change_summary(zone, *next) : std::string("none"));
  if (!value.parsed.problems.empty()) output += "\n" + problems_text(value);

  output += "\nThe machine\n";
  // The file and the rule are optional, and the rule is shown just when there is a file.
  output += labelled(
      "zone", machine.name + (machine.file ? " (" + *machine.file +
                                                 (machine.rule ? ", rule " + shown_bytes(*machine.rule) : "") + ")"
                                           : " (no usable /etc/localtime: universal time)"));
  output += clock_text(check, machine);
  // The range starts at the machine's local new year, so the offset has to go back on. At +01:00
  // the year 2026 starts at 23:00 UTC on 31 December 2025, and without the offset the heading
  // would name 2025.
  const std::int64_t first_year = year_of(check.years.from + machine.source->state_at(check.years.from).utc_offset);
  const std::string years = std::to_string(first_year) + " and " + std::to_string(first_year + 1);
  if (check.periods.empty()) {
    output += labelled(years, "this value's local time is " + machine.name + "'s throughout");
  } else {
    output += labelled(years, "this value's local time differs from " + machine.name + "'s");
    for (const difference_period& period : check.periods)
      output += labelled("", period_text(period, check, zone, machine));
  }
  output += "\n";
  if (suggestion.tz) {
    // The verdict is given the same first and last year as tz_for_zone above; the two have to stay
    // in step.
    output += "To match the machine, set TZ=" + shell_quoted(*suggestion.tz) + "\n  " +
              verdict_text(suggestion.exact, suggestion.differs, this_year, std::max(this_year, last_classic_year)) +
              "\n";
    for (const std::string& note : suggestion.notes) output += "  note: " + note + "\n";
  } else {
    output += "No value of this grammar matches the machine: " + suggestion.reason + "\n";
  }
  output += "\n";
  // Says why the status may be 1 even though the last line reports agreement.
  if (!value.parsed.problems.empty()) output += "Problem: the value is not read as written.\n";
  output += check.agrees ? "This value agrees with the machine.\n" : "This value disagrees with the machine.\n";
  return status;
}

}  // namespace tzcheck
