// SPDX-License-Identifier: MIT
#include "tools/tzcheck/libc_reading.h"

#include <chrono>

#include "timelib/c_library.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/labelled_lines.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

// Works out how a chosen C library reads a TZ value and what local time it then shows, and reports
// that as text or JSON. compute_libc() does all the reading, including the clock and any zone
// file, and libc_text() and write_libc() only format its result. An unset shown_now means the time
// is not known: the text leaves the line out, the JSON has null.
std::optional<libc_result> compute_libc(const command_line& line, const zone_reading& zone, const platform& system) {
  if (!line.libc || !zone.text) return std::nullopt;
  // The years over which the library's reading is compared with the value.
  const years span = default_years(system);
  libc_result result{*line.libc, *zone.text, timelib::read_with(*line.libc, *zone.text, {}, span.first, span.last),
                     std::nullopt, std::nullopt};
  const std::chrono::sys_seconds now{std::chrono::seconds{system.now()}};
  switch (result.reading.outcome) {
    case timelib::c_library_outcome::rules:
      // A value read as written is parsed by the ordinary rules; otherwise the time comes from the
      // zone the library ended up with, by that library's own reckoning.
      result.shown_now = result.reading.as_written()
                             ? timelib::parse_posix_zone(result.value).value.to_local(now)
                             : timelib::c_library_local_time(result.library, result.reading.zone, now);
      break;
    case timelib::c_library_outcome::zone_file: {
      // Where the device has the zone database, what this machine's file says;
      // without it, universal time with an empty name.
      const timelib::loaded_zone file = system.load_zone(result.value);
      // Taken before looking at file.value, so the report can name the file even when no zone came
      // from it.
      result.path = file.path;
      result.shown_now = file.value ? file.value->to_local(now) : timelib::local_time_info{};
      break;
    }
    case timelib::c_library_outcome::unknown:
      // Both path and shown_now stay unset.
      break;
  }
  return result;
}

// The details of what the library keeps or reads appear only when it departs from the value; the
// time and the problems are shown in either case, if there are any.
std::string libc_text(const libc_result& result) {
  const timelib::c_library_traits& traits = timelib::traits_of(result.library);
  const std::string who = std::string(traits.name) + " " + std::string(traits.measured);
  std::string text;
  if (result.reading.as_written()) {
    text = "As " + who + " reads it: as written.\n";
  } else {
    text = "As " + who + " reads it: not as written.\n";
    switch (result.reading.outcome) {
      case timelib::c_library_outcome::rules:
        text += labelled("it keeps", timelib::c_library_zone_text(result.reading.zone));
        break;
      case timelib::c_library_outcome::zone_file:
        // Falls back to the value itself when no path is known.
        text += labelled("it reads", "the zone file " + quoted(result.path.value_or(result.value)));
        break;
      case timelib::c_library_outcome::unknown:
        text += labelled("it reads", "what it makes of this is not known here");
        break;
    }
  }
  if (result.shown_now) text += labelled("it shows now", local_text(*result.shown_now));
  if (!result.reading.problems.empty()) {
    // problems_text() takes a zone_reading, so the library's problems are put into one made for
    // the purpose, with the value as the text they refer to.
    zone_reading as_problems;
    as_problems.text = result.value;
    for (const timelib::problem& problem : result.reading.problems) as_problems.problems.push_back({problem, false});
    text += "\n" + problems_text(as_problems);
  }
  return text;
}

// Writes a key, so an object must be open in `json`. Without a result the "libc" member is left
// out altogether; with one, all its fields are present, null or an empty array where there is
// nothing to tell.
void write_libc(const std::optional<libc_result>& result, json_writer& json) {
  if (!result) return;
  const timelib::c_library_traits& traits = timelib::traits_of(result->library);
  json.key(field::libc);
  json.begin_object();
  json.string_field(field::name, traits.name);
  json.string_field(field::library_version, traits.measured);
  json.bool_field(field::as_written, result->reading.as_written());
  json.string_field(field::outcome, name_of(result->reading.outcome));
  // Only rules that differ from the value are spelled out; null covers a value kept as written, a
  // zone file and an unknown outcome alike.
  if (result->reading.outcome == timelib::c_library_outcome::rules && !result->reading.as_written()) {
    json.string_field(field::reads_as, timelib::c_library_zone_text(result->reading.zone));
  } else {
    json.null_field(field::reads_as);
  }
  json.string_or_null_field(field::path, result->path);
  if (result->shown_now) {
    write_local(field::now, *result->shown_now, json);
  } else {
    json.null_field(field::now);
  }
  json.key(field::problems);
  json.begin_array();
  // These problems lie in the value and not in a zone file, hence false for in_file.
  for (const timelib::problem& problem : result->reading.problems) write_problem(problem, false, json);
  json.end_array();
  json.end_object();
}

}  // namespace tzcheck
