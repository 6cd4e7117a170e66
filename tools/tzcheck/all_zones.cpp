// SPDX-License-Identifier: MIT
// tzcheck from --all: every zone of the machine's database in one table,
// with the value of this library's grammar and the POSIX TZ string for
// each, and the years each is exact, every one checked against the zone
// file transition by transition.

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "timelib/describe.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/progress.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

// "1981 1984-1987 1996-2037"; "none".
std::string compact_years(const std::optional<timelib::rule_fit>& fit) {
  if (!fit || fit->exact.empty()) return "none";
  std::string text;
  for (const timelib::year_range& run : fit->exact) {
    if (!text.empty()) text += ' ';
    text += std::to_string(run.first);
    if (run.last != run.first) text += "-" + std::to_string(run.last);
  }
  return text;
}

std::string fit_text_or_none(const std::optional<timelib::rule_fit>& fit) {
  return fit ? timelib::shown_bytes(fit->text) : "-";
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// A CSV field (RFC 4180): in double quotes when it holds a comma, a quote
// or a line end, a quote inside written twice. A spreadsheet takes a cell
// that starts with = + - @, a tab or a carriage return for a formula and
// runs it, and a zone directory's names are anyone's; such a cell gets an
// apostrophe first, which makes it text ("=1+1" as "'=1+1", "-5-3" as
// "'-5-3"), as the common advice on formulas in CSV files has it.
std::string csv_field(std::string text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    text.insert(0, 1, '\'');
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted_text = "\"";
  for (const char c : text) quoted_text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted_text + "\"";
}

}  // namespace

all_zones_result compute_all_zones(const command_line& line, const platform& system, progress& shown) {
  all_zones_result result;
  result.range = years_of(line, default_years(system));
  timelib::zone_listing listing = system.list_zones();
  result.directory = std::move(listing.directory);
  result.version = std::move(listing.version);
  result.problems = std::move(listing.problems);
  const std::size_t total = listing.entries.size();
  // A link and its target read the same file: the fits of the first read
  // serve the others, when the zone read is the same.
  std::map<std::string, std::pair<timelib::zone, std::size_t>> fitted_files;  // file -> zone, row
  for (std::size_t i = 0; i < total; ++i) {
    timelib::zone_entry& entry = listing.entries[i];
    shown.step(i, total, entry.name);
    zone_row row{std::move(entry.name), std::move(entry.link_to), std::nullopt, std::nullopt, {}};
    // A name the directory holds may start with ":" itself, which
    // load_zone() would leave off (":Tokyo" loading "Tokyo"): it leaves off
    // the colon given first instead, and a refusal counts in the name.
    timelib::loaded_zone loaded = system.load_zone(":" + row.name);
    for (timelib::problem& problem : loaded.problems) {
      if (!counts_in_file(problem.code) && problem.offset > 0) --problem.offset;
    }
    const std::string file = row.link_to.empty() ? row.name : row.link_to;
    const auto fitted = fitted_files.find(file);
    if (loaded.value && fitted != fitted_files.end() && fitted->second.first == *loaded.value) {
      row.tz = result.rows[fitted->second.second].tz;
      row.posix = result.rows[fitted->second.second].posix;
    } else if (loaded.value) {
      // fit_rules() gives only texts its parsers read back without a
      // problem, so each value reads whole here as this grammar.
      row.tz = timelib::fit_rules(*loaded.value, result.range.first, result.range.last, timelib::zone_kind::tz);
      row.posix = timelib::fit_rules(*loaded.value, result.range.first, result.range.last, timelib::zone_kind::posix);
      fitted_files.insert_or_assign(file, std::pair{*loaded.value, result.rows.size()});
    }
    row.problems = std::move(loaded.problems);
    result.rows.push_back(std::move(row));
  }
  shown.step(total, total, "");
  return result;
}

std::string all_zones_text(const all_zones_result& result) {
  std::string text = "Zone directory " + quoted(result.directory) +
                     (result.version.empty() ? "" : ", release " + timelib::shown_bytes(result.version)) + ", " +
                     std::to_string(result.rows.size()) + " zone names, years " + std::to_string(result.range.first) +
                     " to " + std::to_string(result.range.last) + "\n";
  for (const timelib::problem& problem : result.problems) text += "  " + problem.message + "\n";
  std::size_t name_width = 4;
  std::size_t tz_width = 8;
  for (const zone_row& row : result.rows) {
    name_width = std::max(name_width, timelib::shown_bytes(row.name).size());
    tz_width = std::max(tz_width, fit_text_or_none(row.tz).size());
  }
  text += "\n" + padded("ZONE", name_width + 2) + padded("TZ VALUE", tz_width + 2) + padded("EXACT", 11) +
          "POSIX TZ STRING (EXACT)\n";
  for (const zone_row& row : result.rows) {
    std::string line = padded(timelib::shown_bytes(row.name), name_width + 2);
    if (!row.problems.empty() && !row.tz && !row.posix) {
      line += row.problems.front().message;
    } else {
      line += padded(fit_text_or_none(row.tz), tz_width + 2) + padded(compact_years(row.tz), 10) + " " +
              fit_text_or_none(row.posix) + " (" + compact_years(row.posix) + ")";
    }
    text += line + "\n";
  }
  return text;
}

std::string all_zones_csv(const all_zones_result& result) {
  std::string text = "name,link_to,tz,tz_exact_years,posix,posix_exact_years,version\r\n";
  for (const zone_row& row : result.rows) {
    const auto shown = [](const std::string& bytes) { return csv_field(timelib::shown_bytes(bytes)); };
    text += shown(row.name) + "," + shown(row.link_to) + "," + (row.tz ? shown(row.tz->text) : "") + "," +
            csv_field(compact_years(row.tz)) + "," + (row.posix ? shown(row.posix->text) : "") + "," +
            csv_field(compact_years(row.posix)) + "," + shown(result.version) + "\r\n";
  }
  return text;
}

void all_zones_json(const all_zones_result& result, json_writer& json) {
  json.begin_object();
  json.string_field(field::directory, result.directory);
  json.string_or_null_field(field::version,
                            result.version.empty() ? std::nullopt : std::optional<std::string>(result.version));
  json.number_field(field::from, result.range.first);
  json.number_field(field::to, result.range.last);
  json.key(field::problems);
  json.begin_array();
  for (const timelib::problem& problem : result.problems) write_problem(problem, false, json);
  json.end_array();
  json.key(field::zones);
  json.begin_array();
  for (const zone_row& row : result.rows) {
    json.begin_object();
    json.string_field(field::name, row.name);
    json.string_or_null_field(field::link_to,
                              row.link_to.empty() ? std::nullopt : std::optional<std::string>(row.link_to));
    const bool tz = row.tz.has_value();
    const bool posix = row.posix.has_value();
    json.string_or_null_field(field::tz, tz ? std::optional<std::string>(row.tz->text) : std::nullopt);
    write_year_runs(field::exact_years, tz ? row.tz->exact : std::vector<timelib::year_range>{}, json);
    json.string_or_null_field(field::posix_string, posix ? std::optional<std::string>(row.posix->text) : std::nullopt);
    write_year_runs(field::posix_exact_years, posix ? row.posix->exact : std::vector<timelib::year_range>{}, json);
    json.key(field::problems);
    json.begin_array();
    for (const timelib::problem& problem : row.problems) write_problem(problem, counts_in_file(problem.code), json);
    json.end_array();
    json.end_object();
  }
  json.end_array();
  json.end_object();
}

int all_zones_status(const all_zones_result& result) {
  return result.problems.empty() ? status_fine : status_problem;
}

}  // namespace tzcheck
