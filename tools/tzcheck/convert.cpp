// SPDX-License-Identifier: MIT
// tzcheck convert: a time from one zone to another, or to universal time,
// with a local time the clock skips or shows twice said so.

#include "timelib/civil.h"
#include "timelib/describe.h"
#include "timelib/format.h"
#include "timelib/parse.h"
#include "tools/tzcheck/ascii.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

struct time_reading {
  std::optional<time_input> input;
  std::int64_t seconds = 0;  // universal, or local as the input says
  std::string error;
};

// `count` digits at `at`, or none.
std::optional<std::int64_t> digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// TIME = @seconds | YYYY-MM-DD[(T| )hh:mm[:ss]][Z| UTC|UTC] | RFC 3339
time_reading read_time(std::string_view text) {
  time_reading reading;
  const std::string expected =
      "a time is written 2027-03-28 02:30, 2027-03-28T02:30:00, with Z or UTC after it for universal time, "
      "as RFC 3339 (2027-03-28T02:30:00+01:00), or @1800000000 for seconds since 1970";
  // RFC 3339 text names its instant: read as universal time, its fraction dropped.
  const timelib::parsed_time rfc3339 = timelib::parse_rfc3339(text);
  if (rfc3339.instant) {
    reading.seconds = rfc3339.instant->time_since_epoch().count();
    const std::int64_t year = year_of(reading.seconds);
    if (year < 1 || year > 9999) {
      reading.error = "the time lies outside the years 1 to 9999";
      return reading;
    }
    reading.input = time_input::universal;
    return reading;
  }
  if (text.starts_with("@")) {
    std::string_view number = text.substr(1);
    const bool negative = number.starts_with("-");
    if (negative) number.remove_prefix(1);
    if (number.empty() || number.size() > 12 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return is_digit(c); })) {
      reading.error = expected;
      return reading;
    }
    std::int64_t value = 0;
    for (const char c : number) value = value * 10 + (c - '0');
    reading.seconds = negative ? -value : value;
    const std::int64_t year = year_of(reading.seconds);
    if (year < 1 || year > 9999) {
      reading.error = "the time lies outside the years 1 to 9999";
      return reading;
    }
    reading.input = time_input::seconds;
    return reading;
  }
  const std::optional<std::int64_t> year = digits(text, 0, 4);
  const std::optional<std::int64_t> month = digits(text, 5, 2);
  const std::optional<std::int64_t> day = digits(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') {
    reading.error = expected;
    return reading;
  }
  std::size_t at = 10;
  std::int64_t second_of_day = 0;
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ') && at + 1 < text.size() && is_digit(text[at + 1])) {
    const std::optional<std::int64_t> hours = digits(text, at + 1, 2);
    const std::optional<std::int64_t> minutes = digits(text, at + 4, 2);
    if (!hours || !minutes || text[at + 3] != ':' || *hours > 23 || *minutes > 59) {
      reading.error = expected;
      return reading;
    }
    at += 6;
    std::int64_t secs = 0;
    if (at < text.size() && text[at] == ':') {
      const std::optional<std::int64_t> read = digits(text, at + 1, 2);
      if (!read || *read > 59) {
        reading.error = expected;
        return reading;
      }
      secs = *read;
      at += 3;
    }
    second_of_day = *hours * 3600 + *minutes * 60 + secs;
  }
  const std::string_view rest = text.substr(at);
  const bool universal = rest == "Z" || rest == " UTC" || rest == "UTC";
  if (!rest.empty() && !universal) {
    reading.error = expected;
    return reading;
  }
  if (*year < 1 || *month < 1 || *month > 12 || *day < 1 ||
      *day > timelib::civil::days_in_month(*year, static_cast<std::int32_t>(*month))) {
    reading.error = "there is no such date";
    return reading;
  }
  reading.seconds = timelib::civil::seconds_from_civil(*year, static_cast<std::int32_t>(*month), *day,
                                                       static_cast<std::int32_t>(second_of_day));
  reading.input = universal ? time_input::universal : time_input::local;
  return reading;
}

timelib::local_time_info universal_time(sys_seconds at) {
  return {local_seconds{at.time_since_epoch()}, timelib::daylight_state::none, seconds{0},
          timelib::abbreviation("UTC")};
}

std::string zone_label(const zone_reading& zone) {
  return quoted(zone.text.value_or(""));
}

}  // namespace

convert_result compute_convert(const command_line& line, const platform& system) {
  convert_result result;
  result.time_text = line.operands[0];
  result.zone = read_operand(line.operands[1], line.posix, system);
  if (line.operands.size() > 2) result.to_zone = read_operand(line.operands[2], line.posix, system);
  result.choice = line.choice;
  result.format = line.format;
  const time_reading time = read_time(result.time_text);
  result.input = time.input;
  result.time_error = time.error;
  if (!time.input || !result.zone.value || (result.to_zone && !result.to_zone->value)) return result;

  const timelib::zone& zone = *result.zone.value;
  std::vector<sys_seconds> instants;
  if (*time.input == time_input::local) {
    const local_seconds local{seconds{time.seconds}};
    const timelib::local_lookup found = zone.lookup(local);
    result.kind = found.kind;
    if (found.kind == timelib::local_kind::unique) {
      instants.push_back(found.earlier);
    } else if (result.choice) {
      instants.push_back(zone.to_sys(local, *result.choice));
    } else {
      instants = {found.earlier, found.later};
    }
  } else {
    instants.push_back(sys_seconds{seconds{time.seconds}});
  }
  for (const sys_seconds at : instants) {
    result.results.push_back(
        {at, zone.to_local(at), result.to_zone ? result.to_zone->value->to_local(at) : universal_time(at)});
  }
  return result;
}

// Each result as --format's pattern, in TO-ZONE or else in ZONE.
std::string formatted_text(const convert_result& result) {
  std::string text;
  for (const converted& one : result.results) {
    text += timelib::format(*result.format, result.to_zone ? one.to_local : one.local) + "\n";
  }
  return text;
}

std::string convert_text(const convert_result& result) {
  if (result.format && !result.results.empty()) return formatted_text(result);
  std::string text = reading_text(result.zone);
  if (result.to_zone) text += reading_text(*result.to_zone);
  text += "\n";
  for (const zone_reading* zone : {&result.zone, result.to_zone ? &*result.to_zone : nullptr}) {
    if (zone == nullptr) continue;
    if (!zone->value) return text + problems_text(*zone) + "There is no zone to convert with.\n";
  }
  const std::string from = zone_label(result.zone);
  const std::string to = result.to_zone ? zone_label(*result.to_zone) : "universal time";
  const bool earliest = result.choice == timelib::choose::earliest;
  if (result.kind == timelib::local_kind::skipped) {
    text += quoted(result.time_text) + " is skipped in " + from + ": the clock moves on past it. ";
    text += !result.choice ? "Read with the offset after the change, and with the one before it:\n"
            : earliest     ? "--earliest reads it with the offset after the change:\n"
                           : "--latest reads it with the offset before the change:\n";
  } else if (result.kind == timelib::local_kind::repeated) {
    text += quoted(result.time_text) + " is shown twice in " + from + ": the clock moves back over it. ";
    text += !result.choice ? "The first and the second instant:\n"
            : earliest     ? "--earliest takes the first instant:\n"
                           : "--latest takes the second instant:\n";
  }
  for (const converted& one : result.results) {
    text += timelib::date_time_text(seconds_of(one.at)) + " UTC  =  " + local_text(one.local) + " (" + from + ")";
    if (result.to_zone) text += "  =  " + local_text(one.to_local) + " (" + to + ")";
    text += "\n";
  }
  for (const converted& one : result.results) {
    text += "RFC 3339: " + timelib::format(timelib::rfc3339_format, one.local);
    if (result.to_zone) text += "  =  " + timelib::format(timelib::rfc3339_format, one.to_local);
    text += "\n";
  }
  if (result.results.size() > 1) text += "Give --earliest or --latest to choose one.\n";
  for (const zone_reading* zone : {&result.zone, result.to_zone ? &*result.to_zone : nullptr}) {
    if (zone != nullptr && !zone->problems.empty()) text += "\n" + problems_text(*zone);
  }
  return text;
}

void convert_json(const convert_result& result, json_writer& json) {
  json.begin_object();
  json.string_field(field::given, result.time_text);
  json.string_field(field::input, name_of(result.input.value_or(time_input::local)));
  write_reading(field::zone, result.zone, json);
  if (result.to_zone) {
    write_reading(field::to_zone, *result.to_zone, json);
  } else {
    json.null_field(field::to_zone);
  }
  json.string_field(field::kind, name_of(result.kind));
  if (result.choice) {
    json.string_field(field::choice, *result.choice == timelib::choose::earliest ? "earliest" : "latest");
  } else {
    json.null_field(field::choice);
  }
  json.key(field::results);
  json.begin_array();
  for (const converted& one : result.results) {
    json.begin_object();
    json.number_field(field::at, seconds_of(one.at));
    json.string_field(field::utc, utc_text(seconds_of(one.at)));
    write_local_fields(one.local, json);
    write_local(field::to_local, one.to_local, json);
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

int convert_status(const convert_result& result) {
  const bool zones_whole = result.zone.whole() && (!result.to_zone || result.to_zone->whole());
  return zones_whole && result.results.size() == 1 ? status_fine : status_problem;
}

}  // namespace tzcheck
