// SPDX-License-Identifier: MIT
#include "tools/tzcheck/change_text.h"

#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/time_text.h"

namespace tzcheck {

using timelib::is_daylight;

// Puts a zone's local times and transitions into words and JSON. The daylight flag of a local time
// picks which of the zone's two names is shown, and name_of makes that choice for the text and the
// JSON alike. The text functions build on local_text and change_words, while write_transition_json
// nests two objects from write_local_json. The JSON functions write into a writer the caller owns
// and has placed where a value or fields may follow.
std::string_view name_of(const timelib::zone& zone, const timelib::local_time_info& local) {
  return is_daylight(local.state) ? zone.daylight_name() : zone.standard_name();
}

std::string local_text(const timelib::zone& zone, const timelib::local_time_info& local) {
  return date_time_text(count(local.time)) + " " + shown_bytes(name_of(zone, local)) + " " +
         offset_text(local.offset.count());
}

std::string change_words(const timelib::transition& change) {
  const bool before = is_daylight(change.before.state);
  const bool after = is_daylight(change.after.state);
  // The flags on the two sides decide the words; equal flags, both standard or both daylight, fall
  // through to the last line.
  if (!before && after) return "daylight time starts";
  if (before && !after) return "daylight time ends";
  return "the clock changes";
}

std::string transition_text(const timelib::zone& zone, const timelib::transition& change) {
  std::string after = local_text(zone, change.after);
  const std::string after_date = date_text(count(change.after.time));
  // Relies on local_text beginning with the date and a blank: from "2026-03-29 03:00:00" it takes
  // 10 + 1 characters and leaves "03:00:00". The length is taken from the date text, so a longer
  // year still works.
  if (after_date == date_text(count(change.before.time))) after.erase(0, after_date.size() + 1);
  return date_time_text(count(change.at)) + " UTC  " + local_text(zone, change.before) + " -> " + after + "  " +
         change_words(change);
}

std::string change_summary(const timelib::zone& zone, const timelib::transition& change) {
  const std::int64_t before = count(change.before.time);
  const std::int64_t after = count(change.after.time);
  const std::string before_date = date_text(before);
  const std::string after_date = date_text(after);
  const std::string after_text =
      after_date == before_date ? date_time_text(after).substr(after_date.size() + 1) : date_time_text(after);
  // The date before the change opens the line, so it is cut from the time that follows it.
  return before_date + "  " + date_time_text(before).substr(before_date.size() + 1) + " " +
         shown_bytes(name_of(zone, change.before)) + " -> " + after_text + " " +
         shown_bytes(name_of(zone, change.after)) + "  " + change_words(change);
}

void write_local_fields(const timelib::zone& zone, const timelib::local_time_info& local, json_writer& json) {
  json.string_field("local", iso_text(count(local.time)));
  json.number_field("utc_offset", local.offset.count());
  json.bool_field("daylight", is_daylight(local.state));
  json.string_field("name", name_of(zone, local));
}

void write_local_json(const timelib::zone& zone, const timelib::local_time_info& local, json_writer& json) {
  json.begin_object();
  write_local_fields(zone, local, json);
  json.end_object();
}

void write_transition_json(const timelib::zone& zone, const timelib::transition& change, json_writer& json) {
  json.begin_object();
  json.number_field("at", count(change.at));
  // The "Z" is added here because this reading is universal time; the local readings in
  // write_local_fields go without it.
  json.string_field("utc", iso_text(count(change.at)) + "Z");
  json.key("before");
  write_local_json(zone, change.before, json);
  json.key("after");
  write_local_json(zone, change.after, json);
  json.end_object();
}

}  // namespace tzcheck
