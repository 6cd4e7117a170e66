// SPDX-License-Identifier: MIT
// tzcheck calendar: the year's days, daylight time and the change days
// marked.

#include <chrono>

#include "timelib/core/civil.h"
#include "tools/tzcheck/calendar_layout.h"
#include "tools/tzcheck/change_text.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/value_input.h"

namespace tzcheck {

using timelib::is_daylight;

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;

// Turns a zone value into one year's calendar, as text or as JSON. kinds_of_days walks the zone's
// transitions and gives one day_kind for each day, indexed from 0 for 1 January. run_calendar then
// writes that vector out as a JSON array or hands it to calendar_text for drawing. The result is
// stored in the caller's string, and the returned status tells whether the value was read without
// problems.
constexpr std::int64_t day_seconds = 86400;

// A change falls on the day of the clock reading it reaches: the time just
// before it, a second on.
std::vector<day_kind> kinds_of_days(const timelib::zone& zone, std::int64_t year) {
  const std::int64_t first_day = timelib::civil::days_from_civil(year, 1, 1);
  const auto length = static_cast<std::size_t>(timelib::civil::days_from_civil(year + 1, 1, 1) - first_day);
  std::vector<day_kind> days(length, day_kind::standard);
  std::vector<bool> changes_on(length, false);

  // The walk starts two days before the zone's local new year, so a change close to 1 January is
  // met and then sorted by its day number.
  std::chrono::sys_seconds at{seconds{year_start(year) - zone.standard_offset().count() - 2 * day_seconds}};
  while (const std::optional<timelib::transition> change = zone.next_transition(at)) {
    // Moving on to the change just found is what lets the loop advance; next_transition has to
    // return a later one or nothing.
    at = change->at;
    // A clock at 23:59:59 just before the change gives 24:00:00 with the second added, which
    // counts as the next day; 01:59:59 gives 02:00:00 and stays on its own day.
    const std::int64_t day = timelib::civil::floor_div(count(change->before.time) + 1, day_seconds) - first_day;
    if (day >= static_cast<std::int64_t>(length)) break;
    if (day < 0) continue;
    const auto index = static_cast<std::size_t>(day);
    const bool starts = !is_daylight(change->before.state) && is_daylight(change->after.state);
    const bool ends = is_daylight(change->before.state) && !is_daylight(change->after.state);
    day_kind& kind = days[index];
    // A day may hold a start and an end in either order, so each branch looks for the other kind
    // already set.
    if (starts) kind = kind == day_kind::end ? day_kind::start_and_end : day_kind::start;
    if (ends) kind = kind == day_kind::start ? day_kind::start_and_end : day_kind::end;
    changes_on[index] = true;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (changes_on[i]) continue;
    // Noon stands for the whole day here, because days with a change were skipped above.
    const local_seconds noon{seconds{(first_day + static_cast<std::int64_t>(i)) * day_seconds + day_seconds / 2}};
    const timelib::local_time_info local = zone.to_local(zone.to_sys(noon, timelib::choose::earliest));
    if (is_daylight(local.state)) days[i] = day_kind::daylight;
  }
  return days;
}

const char* change_name(day_kind kind) {
  switch (kind) {
    case day_kind::start:
      return "start";
    case day_kind::end:
      return "end";
    case day_kind::start_and_end:
      return "start_and_end";
    case day_kind::standard:
    case day_kind::daylight:
      break;
  }
  return nullptr;
}

// Colour only for a terminal, never under NO_COLOR (set and not empty) or
// on a terminal that says it has none.
bool wants_colour(const platform& system) {
  if (!system.output_is_terminal()) return false;
  const std::optional<std::string> no_colour = system.environment("NO_COLOR");
  if (no_colour && !no_colour->empty()) return false;
  // An unset TERM compares unequal to "dumb", so it still allows colour.
  return system.environment("TERM") != std::optional<std::string>("dumb");
}

}  // namespace

int run_calendar(const command_line& line, const platform& system, std::string& output) {
  const tz_value value = read_value(line, system);
  const std::int64_t year = line.year.value_or(year_of(system.now()));
  const std::vector<day_kind> days = kinds_of_days(value.parsed.value, year);
  // Problems in the value set the status to 1, yet the calendar is still drawn from the zone that
  // was parsed.
  const int status = value.parsed.problems.empty() ? 0 : 1;

  if (line.json) {
    json_writer json;
    json.begin_object();
    write_value_json(value, json);
    json.number_field("year", year);
    json.key("days");
    json.begin_array();
    const std::int64_t first_day = timelib::civil::days_from_civil(year, 1, 1);
    for (std::size_t i = 0; i < days.size(); ++i) {
      json.begin_object();
      json.string_field("date", date_text((first_day + static_cast<std::int64_t>(i)) * day_seconds));
      // True for a full day of daylight time; a day with a start or an end says false here and is
      // told by "change".
      json.bool_field("daylight", days[i] == day_kind::daylight);
      if (const char* change = change_name(days[i])) {
        json.string_field("change", change);
      } else {
        json.null_field("change");
      }
      json.end_object();
    }
    json.end_array();
    json.end_object();
    output = json.text();
    return status;
  }
  output = value_heading(value) + "\n";
  if (!value.parsed.problems.empty()) output += "(not read as written: see tzcheck explain)\n";
  output += "\n" + calendar_text(year, days, wants_colour(system));
  return status;
}

}  // namespace tzcheck
