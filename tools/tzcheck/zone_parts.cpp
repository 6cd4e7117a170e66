// SPDX-License-Identifier: MIT
#include "tools/tzcheck/zone_parts.h"

#include <algorithm>
#include <chrono>

#include "tools/tzcheck/change_text.h"
#include "tools/tzcheck/labelled_lines.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/tz_for_zone.h"
#include "tools/tzcheck/words.h"

namespace tzcheck {

namespace {

constexpr std::int64_t day_seconds = 86400;

std::string standard_text(const timelib::zone& zone) {
  const std::int64_t east = zone.standard_offset().count();
  std::string text = labelled("standard time", "\"" + shown_bytes(zone.standard_name()) + "\", UTC" +
                                                   offset_text(east) + ": " + side_of_universal_time(east));
  if (east != 0) {
    text +=
        labelled("", "(TZ counts hours west of universal time, so " + std::string(east > 0 ? "east" : "west") +
                         " is written " + tz_offset(-east) + (east > 0 ? ", with a minus sign)" : ", without a sign)"));
  }
  return text;
}

// Where the clock changes on the start day, on the standard-time scale, as
// the zone decides it: the start time, less a negative shift, kept within
// the day.
std::string start_text(const timelib::zone& zone) {
  const timelib::change_rule start = zone.daylight_start();
  std::string text = change_day_words(start) + " at " + time_of_day_text(start.time) + " standard time";
  const std::int64_t threshold = std::int64_t{start.time} + std::min(zone.daylight_shift(), 0);
  if (threshold != start.time && threshold >= 0 && threshold <= day_seconds) {
    text += ", less the shift behind it: " + time_of_day_text(threshold);
  }
  if (threshold < 0) text += ", before the day begins, so at the day's start";
  if (threshold > day_seconds) text += ", past the day's end, so as the day ends";
  return text;
}

std::string end_text(const timelib::zone& zone) {
  const timelib::change_rule end = zone.daylight_end();
  std::string text = change_day_words(end) + " at " + time_of_day_text(end.time) + " daylight time";
  const std::int64_t threshold = std::int64_t{end.time} - zone.daylight_shift();
  if (threshold < 0) text += ", before the day begins in standard time, so at the day's start";
  if (threshold > day_seconds) text += ", past the day's end in standard time, so as the day ends";
  return text;
}

std::string origin_text(timelib::rule_origin origin) {
  switch (origin) {
    case timelib::rule_origin::text:
      return "from the value";
    case timelib::rule_origin::before:
      return "kept from the zone read before";
    case timelib::rule_origin::builtin:
      break;
  }
  return "the built-in dates: no rule of the value's own holds";
}

const char* origin_name(timelib::rule_origin origin) {
  switch (origin) {
    case timelib::rule_origin::text:
      return "value";
    case timelib::rule_origin::before:
      return "before";
    case timelib::rule_origin::builtin:
      break;
  }
  return "builtin";
}

// The changes whose clock reading (the time before the change, a second
// on) falls in `year`.
std::string changes_of_year_text(const timelib::zone& zone, std::int64_t year) {
  std::string text;
  std::chrono::sys_seconds at{std::chrono::seconds{year_start(year) - zone.standard_offset().count() - day_seconds}};
  while (const std::optional<timelib::transition> change = zone.next_transition(at)) {
    at = change->at;
    const std::int64_t change_year = year_of(count(change->before.time) + 1);
    if (change_year > year) break;
    if (change_year == year) text += change_summary(zone, *change) + "\n" + std::string(label_width, ' ');
  }
  if (text.empty()) return "none: daylight time neither starts nor ends\n";
  return text.substr(0, text.size() - label_width);
}

void write_side_json(const timelib::change_rule& side, json_writer& json) {
  json.begin_object();
  json.number_field("month", side.month);
  json.number_field("week", side.week);
  json.number_field("day", side.day);
  json.number_field("time", side.time);
  json.end_object();
}

}  // namespace

std::string zone_parts_text(const timelib::zone& zone, std::int64_t year) {
  std::string text = standard_text(zone);
  if (!zone.has_daylight_time()) return text + labelled("daylight time", "none: the value names no daylight time");
  const std::int64_t shift = zone.daylight_shift();
  const std::int64_t east = zone.standard_offset().count() + shift;
  text += labelled("daylight time", "\"" + shown_bytes(zone.daylight_name()) + "\", UTC" + offset_text(east) + ": " +
                                        ahead_or_behind(shift) + " standard time" +
                                        (shift == 0 ? ", so only the name changes" : ""));
  text += labelled("  starts", start_text(zone));
  text += labelled("  ends", end_text(zone));
  text += labelled("  rule", origin_text(zone.daylight_rule_origin()));
  text += labelled("  in " + std::to_string(year), changes_of_year_text(zone, year));
  text.pop_back();  // the changes end their own line
  return text;
}

void write_zone_parts_json(const timelib::zone& zone, json_writer& json) {
  json.key("standard");
  json.begin_object();
  json.string_field("name", zone.standard_name());
  json.number_field("utc_offset", zone.standard_offset().count());
  json.end_object();
  if (!zone.has_daylight_time()) {
    json.null_field("daylight");
    return;
  }
  json.key("daylight");
  json.begin_object();
  json.string_field("name", zone.daylight_name());
  json.number_field("utc_offset", zone.standard_offset().count() + zone.daylight_shift());
  json.number_field("shift", zone.daylight_shift());
  json.key("start");
  write_side_json(zone.daylight_start(), json);
  json.key("end");
  write_side_json(zone.daylight_end(), json);
  json.string_field("rule_origin", origin_name(zone.daylight_rule_origin()));
  json.end_object();
}

}  // namespace tzcheck
