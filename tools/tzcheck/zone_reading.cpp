// SPDX-License-Identifier: MIT
#include "tools/tzcheck/zone_reading.h"

#include <algorithm>
#include <string_view>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/describe.h"
#include "timelib/rule_fit.h"
#include "timelib/zone_database.h"

namespace tzcheck {

using timelib::quoted;

bool same_local_time(const timelib::zone& a, const timelib::zone& b, years span) {
  const std::vector<timelib::year_range> agree = timelib::years_in_agreement(a, b, span.first, span.last);
  return agree.size() == 1 && agree.front().first == span.first && agree.front().last == span.last;
}

namespace {

std::vector<found_problem> in_text(const std::vector<timelib::problem>& problems) {
  std::vector<found_problem> found;
  for (const timelib::problem& problem : problems) found.push_back({problem, false});
  return found;
}

// A zone name's reading: the file's flaws count in the file, a refusal's
// in the name (after a ":", which load_zone() leaves off).
zone_reading zone_file_reading(const std::string& text, timelib::loaded_zone loaded) {
  zone_reading reading;
  reading.text = text;
  const std::string_view name = std::string_view(text).substr(text.starts_with(":") ? 1 : 0);
  reading.kind = name.starts_with("/") ? source::zone_file : source::zone_name;
  reading.path = std::move(loaded.path);
  reading.value = std::move(loaded.value);
  const std::size_t colon = text.size() - name.size();
  for (timelib::problem& problem : loaded.problems) {
    // A flaw of the file counts in the file; a refusal, in the name.
    const bool in_file = timelib::is_zone_file_flaw(problem.code);
    if (!in_file) problem.offset += colon;
    reading.problems.push_back({std::move(problem), in_file});
  }
  return reading;
}

// Something is there under the name, but it is no zone: a directory, a
// device, a file too large or that is no zone file, links that loop.
bool refused(const timelib::loaded_zone& loaded) {
  return std::any_of(loaded.problems.begin(), loaded.problems.end(), [](const timelib::problem& problem) {
    using enum timelib::problem_code;
    return problem.code == zone_not_regular_file || problem.code == zone_file_too_large ||
           problem.code == zone_link_loops || timelib::is_zone_file_flaw(problem.code);
  });
}

// A file the name leads to, though it gives no zone: one that can't be
// read is another reading all the same, and is said to be one.
bool something_there(const timelib::loaded_zone& loaded) {
  using enum timelib::problem_code;
  return !loaded.problems.empty() && std::none_of(loaded.problems.begin(), loaded.problems.end(), [](const auto& p) {
    return p.code == zone_not_found || p.code == zone_name_empty || p.code == zone_name_climbs_out ||
           p.code == zone_name_zero_byte;
  });
}

// The other readings of the text, held against the one taken.
void find_others(zone_reading& reading, const timelib::parsed_zone& as_tz,
                 const std::optional<timelib::loaded_zone>& as_file, const timelib::parsed_zone& as_posix, years span) {
  reading.compared_from = span.first;
  reading.compared_to = span.last;
  const auto same = [&](const timelib::zone& other) {
    return reading.value.has_value() && same_local_time(*reading.value, other, span);
  };
  if (reading.kind != source::tz) {
    reading.also.push_back({source::tz, std::nullopt, as_tz.problems.empty(), same(as_tz.value)});
  }
  if (reading.kind != source::zone_name && reading.kind != source::zone_file && as_file &&
      (as_file->value || something_there(*as_file))) {
    const bool path = reading.text->starts_with("/") || reading.text->starts_with(":/");
    reading.also.push_back({path ? source::zone_file : source::zone_name, as_file->path, as_file->problems.empty(),
                            as_file->value && same(*as_file->value)});
    if (!as_file->value) reading.also.back().refusal = as_file->problems.front();
  }
  if (reading.kind != source::posix && as_posix.problems.empty()) {
    reading.also.push_back({source::posix, std::nullopt, true, same(as_posix.value)});
  }
}

// The value `from` gives for a zone, for a hint; none when it has none
// exact in every year.
std::optional<std::string> value_for(const timelib::zone& zone, years span) {
  const std::optional<timelib::rule_fit> fit = timelib::fit_rules(zone, span.first, span.last, timelib::zone_kind::tz);
  if (!fit || fit->exact_years != span.last - span.first + 1) return std::nullopt;
  return fit->text;
}

// A value read whole as this grammar that names a zone file of another
// local time ("CET", "EST5EDT"): the reading follows the grammar, as TZ
// would, but the person likely meant the zone, so it is a problem.
void flag_other_zone(zone_reading& reading) {
  if (reading.kind != source::tz && reading.kind != source::tz_environment) return;
  for (const other_reading& other : reading.also) {
    if ((other.kind != source::zone_name && other.kind != source::zone_file) || other.same || other.refusal) continue;
    const std::string text = reading.text.value_or("");
    const std::string name = text.starts_with(":") ? text.substr(1) : text;
    const std::string head = quoted(text) + " reads whole as a value of this library's grammar, which is taken, but " +
                             "it also names the zone file " + quoted(other.path.value_or("")) +
                             ", which gives another local time: ";
    const std::string way = reading.kind == source::tz_environment
                                ? "for that zone's local time set TZ to what tzcheck from " + quoted(name) + " gives"
                                : "write " + quoted(":" + name) + " for the zone file";
    reading.problems.push_back(
        {timelib::problem{0, text.size(), timelib::problem_code::value_names_other_zone, head + way}, false});
    return;
  }
}

// The zone names of the directory nearest a name that isn't there: one or
// two letters off (an edit distance of at most 2, 1 for short names).
std::vector<std::string> names_near(std::string_view name, const platform& system) {
  if (!system.list_zones) return {};
  const timelib::zone_listing listing = system.list_zones();
  const std::size_t most = name.size() <= 4 ? 1 : 2;
  std::size_t best = most + 1;
  std::vector<std::string> near;
  std::vector<std::size_t> row;
  std::vector<std::size_t> previous;
  for (const timelib::zone_entry& entry : listing.entries) {
    const std::string& other = entry.name;
    if (other.size() + most < name.size() || name.size() + most < other.size()) continue;
    previous.resize(other.size() + 1);
    row.resize(other.size() + 1);
    for (std::size_t j = 0; j <= other.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= name.size(); ++i) {
      row[0] = i;
      for (std::size_t j = 1; j <= other.size(); ++j) {
        const std::size_t change = previous[j - 1] + (name[i - 1] == other[j - 1] ? 0 : 1);
        row[j] = std::min({change, previous[j] + 1, row[j - 1] + 1});
      }
      std::swap(row, previous);
    }
    const std::size_t distance = previous[other.size()];
    if (distance < best) {
      best = distance;
      near.clear();
    }
    if (distance == best && near.size() < 3) near.push_back(other);
  }
  return near;
}

// "did you mean" for a zone name that isn't there.
void suggest_names(zone_reading& reading, const platform& system) {
  if (reading.kind != source::zone_name || reading.value) return;
  for (found_problem& found : reading.problems) {
    if (found.problem.code != timelib::problem_code::zone_not_found) continue;
    const std::string text = reading.text.value_or("");
    const std::vector<std::string> near = names_near(text.starts_with(":") ? text.substr(1) : text, system);
    if (near.empty()) return;
    std::string said;
    for (std::size_t i = 0; i < near.size(); ++i) {
      said += (i == 0 ? "" : i + 1 == near.size() ? " or " : ", ") + quoted(near[i]);
    }
    found.problem.message += "; did you mean " + said + "?";
    return;
  }
}

}  // namespace

years default_years(const platform& system, horizon reach) {
  const std::int64_t now = system.now();
  const std::int64_t this_year = timelib::civil::split_seconds(now).date.year;
  return {this_year, std::max(this_year, reach == horizon::device ? last_device_year : last_classic_year)};
}

zone_reading read_operand(const std::string& text, bool force_posix, const platform& system) {
  const years span = default_years(system);
  const timelib::parsed_zone as_tz = timelib::parse_zone(text);
  const timelib::parsed_zone as_posix = timelib::parse_posix_zone(text);
  std::optional<timelib::loaded_zone> as_file;
  if (!text.empty() && text != ":") as_file = system.load_zone(text);

  zone_reading reading;
  if (force_posix) {
    reading.text = text;
    reading.kind = source::posix;
    if (as_posix.problems.empty()) reading.value = as_posix.value;
    reading.problems = in_text(as_posix.problems);
  } else if (as_tz.problems.empty()) {
    reading.text = text;
    reading.kind = source::tz;
    reading.value = as_tz.value;
  } else if (as_file && (as_file->value || text.starts_with(":") || refused(*as_file))) {
    reading = zone_file_reading(text, *as_file);
  } else if (as_posix.problems.empty()) {
    reading.text = text;
    reading.kind = source::posix;
    reading.value = as_posix.value;
    // "UTC+1" means one hour west in either grammar: the likely mistake
    // is the same.
    for (const timelib::problem& problem : as_tz.problems) {
      if (problem.code == timelib::problem_code::sign_likely_east) reading.problems.push_back({problem, false});
    }
  } else if (as_file && text.find('/') != std::string::npos) {
    reading = zone_file_reading(text, *as_file);
  } else {
    reading.text = text;
    reading.kind = source::tz;
    reading.value = as_tz.value;
    reading.problems = in_text(as_tz.problems);
  }
  find_others(reading, as_tz, as_file, as_posix, span);
  flag_other_zone(reading);
  suggest_names(reading, system);
  return reading;
}

zone_reading read_environment(const platform& system) {
  zone_reading reading;
  reading.text = system.environment("TZ");
  reading.kind = source::tz_environment;
  const std::string text = reading.text.value_or("");
  const timelib::parsed_zone parsed = timelib::parse_zone(text);
  reading.value = parsed.value;
  reading.problems = in_text(parsed.problems);
  // A zone name, as the C library takes it, read by this grammar as
  // letters and a rule: the likeliest mistake of all.
  const std::string_view name = std::string_view(text).substr(text.starts_with(":") ? 1 : 0);
  if (!name.empty() && (text.starts_with(":") || !parsed.problems.empty())) {
    const timelib::loaded_zone loaded = system.load_zone(text);
    if (loaded.value) {
      const years span = default_years(system);
      const std::optional<std::string> value = value_for(*loaded.value, span);
      std::string message = "TZ holds the zone name " + quoted(name) +
                            ", but this library reads TZ as a value of its own grammar, not as a zone name";
      if (value) {
        message += ": for " + timelib::shown_bytes(name) + "'s local time from " + std::to_string(span.first) + " to " +
                   std::to_string(span.last) + " set TZ=" + quoted(*value) + " (as tzcheck from gives it)";
      } else {
        message += ", and no value of that grammar gives " + timelib::shown_bytes(name) +
                   "'s local time in every year from " + std::to_string(span.first) + " to " +
                   std::to_string(span.last) + " (see tzcheck from)";
      }
      reading.problems.insert(
          reading.problems.begin(),
          {timelib::problem{0, text.size(), timelib::problem_code::zone_name_as_value, message}, false});
    }
  } else if (!name.empty() && parsed.problems.empty()) {
    // TZ=CET: read whole as this grammar, as a program on the library
    // reads it, while the zone file of that name is an hour or two east.
    const timelib::loaded_zone loaded = system.load_zone(text);
    if (loaded.value) {
      const years span = default_years(system);
      reading.compared_from = span.first;
      reading.compared_to = span.last;
      reading.also.push_back({source::zone_name, loaded.path, loaded.problems.empty(),
                              same_local_time(parsed.value, *loaded.value, span)});
      flag_other_zone(reading);
    }
  }
  return reading;
}

zone_reading read_zone(const std::optional<std::string>& operand, bool force_posix, const platform& system) {
  return operand ? read_operand(*operand, force_posix, system) : read_environment(system);
}

}  // namespace tzcheck
