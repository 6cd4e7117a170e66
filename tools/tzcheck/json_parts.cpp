// SPDX-License-Identifier: MIT
#include "tools/tzcheck/json_parts.h"

#include "timelib/agreement.h"
#include "timelib/describe.h"
#include "timelib/problem.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

// Writes the pieces of JSON that the subcommands' outputs are put together from. The functions
// nest: a reading holds problems, a transition holds two local times, a fit holds runs of years.
// Those that take a key add a field to an object the caller has open; write_problem() and
// write_transition() write a bare object, fit for an array element or for the value after a key.
// What is absent is written as null or an empty array and not left out, so readers find the same
// keys each time.
void write_problem(const timelib::problem& problem, bool in_file, json_writer& json) {
  json.begin_object();
  json.number_field(field::offset, static_cast<std::int64_t>(problem.offset));
  json.number_field(field::length, static_cast<std::int64_t>(problem.length));
  json.string_field(field::code, timelib::problem_code_name(problem.code));
  json.string_field(field::message, problem.message);
  json.string_field(field::in, in_file ? "file" : "value");
  json.end_object();
}

void write_reading(field key, const zone_reading& reading, json_writer& json) {
  json.key(key);
  json.begin_object();
  json.string_or_null_field(field::value, reading.text);
  json.string_field(field::source, name_of(reading.kind));
  json.string_or_null_field(field::path, reading.path);
  json.bool_field(field::usable, reading.value.has_value());
  json.key(field::problems);
  json.begin_array();
  for (const found_problem& found : reading.problems) write_problem(found.problem, found.in_file, json);
  json.end_array();
  json.key(field::also);
  json.begin_array();
  for (const other_reading& other : reading.also) {
    json.begin_object();
    json.string_field(field::source, name_of(other.kind));
    json.string_or_null_field(field::path, other.path);
    json.bool_field(field::same, other.same);
    // Another reading is usable exactly when it was not refused. Its problems are an array like
    // those of the main reading, though it holds the refusal alone or nothing, so one reader can
    // handle both.
    json.bool_field(field::usable, !other.refusal);
    json.key(field::problems);
    json.begin_array();
    if (other.refusal) write_problem(*other.refusal, false, json);
    json.end_array();
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

// Opens no object, so a caller can set these fields beside others of its own; write_local() is the
// form that wraps them in an object under a key.
void write_local_fields(const timelib::local_time_info& local, json_writer& json) {
  json.string_field(field::local, timelib::iso_text(seconds_of(local.time)));
  json.number_field(field::utc_offset, local.offset.count());
  json.bool_field(field::daylight, timelib::is_daylight(local.state));
  json.string_field(field::name, local.name.view());
}

void write_local(field key, const timelib::local_time_info& local, json_writer& json) {
  json.key(key);
  json.begin_object();
  write_local_fields(local, json);
  json.end_object();
}

// The "Z" is added here because iso_text() doesn't mark universal time. write_local_fields() uses
// iso_text() bare, since its time is local.
std::string utc_text(std::int64_t instant) {
  return timelib::iso_text(instant) + "Z";
}

// The number and the text both come from change.at, so they name the same instant. The local times
// on either side of it follow as objects of the same form.
void write_transition(const timelib::transition& change, json_writer& json) {
  json.begin_object();
  json.number_field(field::at, seconds_of(change.at));
  json.string_field(field::utc, utc_text(seconds_of(change.at)));
  write_local(field::before, change.before, json);
  write_local(field::after, change.after, json);
  json.end_object();
}

// The key is written in both cases and must be followed by a value, hence the explicit null: a key
// on its own would leave the JSON broken.
void write_optional_transition(field key, const std::optional<timelib::transition>& change, json_writer& json) {
  json.key(key);
  if (change) {
    write_transition(*change, json);
  } else {
    json.null();
  }
}

void write_year_runs(field key, const std::vector<timelib::year_range>& runs, json_writer& json) {
  json.key(key);
  json.begin_array();
  for (const timelib::year_range& run : runs) {
    json.begin_object();
    json.number_field(field::first, run.first);
    json.number_field(field::last, run.last);
    json.end_object();
  }
  json.end_array();
}

// Both branches write the same keys in the same order, so a reader needs no second layout for a
// zone without a fit. A field added to one branch has to be added to the other.
void write_fit(field text_key, const std::optional<timelib::rule_fit>& fit, std::int64_t first_year,
               std::int64_t last_year, json_writer& json) {
  if (!fit) {
    json.null_field(text_key);
    json.bool_field(field::exact, false);
    write_year_runs(field::exact_years, {}, json);
    json.number_field(field::exact_count, 0);
    // Null and not 0, because 0 wrong seconds is how an exact fit looks.
    json.null_field(field::wrong_seconds);
    json.key(field::wrong_years);
    json.begin_array();
    json.end_array();
    json.number_field(field::rules_found, 0);
    json.number_field(field::rules_checked, 0);
    json.key(field::names);
    json.begin_array();
    json.end_array();
    return;
  }
  json.string_field(text_key, fit->text);
  // Both ends of the range count: 2026 to 2037 is exact only with 12 exact years.
  json.bool_field(field::exact, fit->exact_years == last_year - first_year + 1);
  write_year_runs(field::exact_years, fit->exact, json);
  json.number_field(field::exact_count, fit->exact_years);
  json.number_field(field::wrong_seconds, fit->wrong_seconds);
  json.key(field::wrong_years);
  json.begin_array();
  for (const timelib::year_wrong& wrong : fit->wrong) {
    json.begin_object();
    json.number_field(field::year, wrong.year);
    json.number_field(field::seconds, wrong.seconds);
    json.end_object();
  }
  json.end_array();
  // When more rules were found than checked, the fit is the least wrong of the checked ones only;
  // fit_text() words the two cases differently.
  json.number_field(field::rules_found, static_cast<std::int64_t>(fit->rules_found));
  json.number_field(field::rules_checked, static_cast<std::int64_t>(fit->rules_checked));
  json.key(field::names);
  json.begin_array();
  for (const timelib::name_change& change : fit->names) {
    json.begin_object();
    json.string_field(field::side, change.which == timelib::name_change::side::standard ? "standard" : "daylight");
    json.string_field(field::how, change.way == timelib::name_change::how::cut ? "cut" : "stand-in");
    json.string_field(field::original, change.original);
    json.string_field(field::written, change.written);
    json.end_object();
  }
  json.end_array();
}

}  // namespace tzcheck
