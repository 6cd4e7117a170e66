// SPDX-License-Identifier: MIT
// tzcheck calendar: the year's days, with daylight time and the change days
// marked.

#include "timelib/civil.h"
#include "timelib/describe.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

constexpr std::int64_t day_seconds = timelib::civil::seconds_per_day;

// What each day is, by the zone's changes: a change falls on the day of
// the clock reading it reaches (the time just before it, a second on), and
// a day without one keeps what the last change left.
std::vector<day_kind> kinds_of_days(const timelib::zone& zone, std::int64_t year) {
  const std::int64_t first_day = timelib::civil::days_from_civil(year, 1, 1);
  const auto length = static_cast<std::size_t>(timelib::civil::days_from_civil(year + 1, 1, 1) - first_day);
  std::vector<day_kind> days(length, day_kind::standard);
  const std::vector<timelib::transition> changes = changes_in(zone, year, year);
  bool daylight = timelib::is_daylight(
      zone.to_local(zone.to_sys(std::chrono::local_seconds{std::chrono::seconds{first_day * day_seconds}},
                                timelib::choose::earliest))
          .state);
  std::size_t next = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::int64_t day = first_day + static_cast<std::int64_t>(i);
    bool starts = false;
    bool ends = false;
    for (; next < changes.size(); ++next) {
      const timelib::transition& change = changes[next];
      if (timelib::civil::floor_div(seconds_of(change.before.time) + 1, day_seconds) != day) break;
      starts = starts || change.kind() == timelib::transition_kind::daylight_starts;
      ends = ends || change.kind() == timelib::transition_kind::daylight_ends;
      daylight = timelib::is_daylight(change.after.state);
    }
    if (starts && ends) {
      days[i] = day_kind::start_and_end;
    } else if (starts) {
      days[i] = day_kind::start;
    } else if (ends) {
      days[i] = day_kind::end;
    } else if (daylight) {
      // In daylight time all day: a change that day left it there.
      days[i] = day_kind::daylight;
    }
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
  return system.environment("TERM") != std::optional<std::string>("dumb");
}

}  // namespace

calendar_result compute_calendar(const command_line& line, const platform& system) {
  calendar_result result{
      read_zone(line.operands.empty() ? std::nullopt : std::optional(line.operands.front()), line.posix, system),
      line.year.value_or(year_of(system.now())),
      {},
      wants_colour(system)};
  if (result.zone.value) result.days = kinds_of_days(*result.zone.value, result.year);
  return result;
}

std::string calendar_report_text(const calendar_result& result) {
  std::string text = reading_text(result.zone);
  if (!result.zone.value) return text + "\n" + problems_text(result.zone) + "There is no zone to show.\n";
  text += "\n" + calendar_text(result.year, result.days, result.colour);
  if (!result.zone.problems.empty()) text += "\n" + problems_text(result.zone);
  return text;
}

void calendar_json(const calendar_result& result, json_writer& json) {
  json.begin_object();
  write_reading(field::zone, result.zone, json);
  json.number_field(field::year, result.year);
  json.key(field::days);
  json.begin_array();
  const std::int64_t first_day = timelib::civil::days_from_civil(result.year, 1, 1);
  for (std::size_t i = 0; i < result.days.size(); ++i) {
    json.begin_object();
    json.string_field(field::date, timelib::date_text((first_day + static_cast<std::int64_t>(i)) * day_seconds));
    json.bool_field(field::daylight, result.days[i] == day_kind::daylight);
    if (const char* change = change_name(result.days[i])) {
      json.string_field(field::change, change);
    } else {
      json.null_field(field::change);
    }
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

}  // namespace tzcheck
