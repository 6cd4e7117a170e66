// SPDX-License-Identifier: MIT
// tzcheck from --all: every zone of the machine's database in one table,
// with the value of this library's grammar and the POSIX TZ string for
// each, and the years each is exact, every one checked against the zone
// file transition by transition.

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "timelib/agreement.h"
#include "timelib/c_library.h"
#include "timelib/describe.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/commands.h"
#include "tools/tzcheck/json_parts.h"
#include "tools/tzcheck/json_reader.h"
#include "tools/tzcheck/progress.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

// "1981 1984-1987 1996-2037"; "none".
std::string compact_years(const std::optional<timelib::rule_fit>& fit) {
  // No fit at all and a fit that is exact in no year both read "none"; the text printed beside it
  // tells them apart.
  if (!fit || fit->exact.empty()) return "none";
  std::string text;
  for (const timelib::year_range& run : fit->exact) {
    if (!text.empty()) text += ' ';
    text += std::to_string(run.first);
    // A run of one year is written once, so {1981, 1981} gives "1981" while {1984, 1987} gives
    // "1984-1987".
    if (run.last != run.first) text += "-" + std::to_string(run.last);
  }
  return text;
}

std::string fit_text_or_none(const std::optional<timelib::rule_fit>& fit) {
  return fit ? timelib::shown_bytes(fit->text) : "-";
}

// Text already at or past `width` comes back uncut and without a space after it, so callers ask
// for two columns more than their widest cell or add a space of their own.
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
  // Tested before the quoting below, so the apostrophe lands inside the quotes: "-5,3" becomes
  // "'-5,3" and is then written with a double quote at each end. An empty text has no front() to
  // look at and stays empty.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    text.insert(0, 1, '\'');
  }
  // Values of this library's grammar with a rule hold commas, as in
  // "CET-1CES,3,-1,0,7200,10,-1,0,10800,3600", so they take the quoted path; a plain name such as
  // "Europe/Berlin" returns here unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted_text = "\"";
  for (const char c : text) quoted_text += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted_text + "\"";
}

}  // namespace

// Gives one row per listed name, in the listing's order, also for a zone that doesn't load: its
// row has no fits, only its problems. hold_against() works on the rows and the range filled in
// here, so it has to run afterwards.
all_zones_result compute_all_zones(const command_line& line, const platform& system, progress& shown) {
  all_zones_result result;
  result.range = years_of(line, default_years(system));
  result.libc = line.libc;
  // For a device's C library, only the strings it reads as written.
  timelib::candidate_test device_reads;
  if (result.libc) {
    // Library and years are captured by value, so the test doesn't depend on `result`. It is
    // handed to the POSIX fit only; the fit in this library's grammar is the same with or without
    // a device's C library.
    device_reads = [library = *result.libc, range = result.range](const timelib::zone&, std::string_view text) {
      return timelib::read_with(library, text, {}, range.first, range.last).as_written();
    };
  }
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
    // Has to come before the row is built, because the next line moves the name out of the entry.
    shown.step(i, total, entry.name);
    zone_row row{std::move(entry.name), std::move(entry.link_to), std::nullopt, std::nullopt, {}};
    // A name the directory holds may start with ":" itself, which
    // load_zone() would leave off (":Tokyo" loading "Tokyo"): it leaves off
    // the colon given first instead, and a refusal counts in the name.
    timelib::loaded_zone loaded = system.load_zone(":" + row.name);
    for (timelib::problem& problem : loaded.problems) {
      // The loader saw one byte more than the name, so offset 3 in ":Tokyo" is offset 2 in
      // "Tokyo". Offset 0 is the added colon itself and stays 0, since taking one from an unsigned
      // zero would wrap to a huge number. Flaws of the zone file keep their offsets.
      if (!timelib::is_zone_file_flaw(problem.code) && problem.offset > 0) --problem.offset;
    }
    // A link is filed under its target, so whichever of the two names is listed first does the
    // fitting and the other finds it.
    const std::string file = row.link_to.empty() ? row.name : row.link_to;
    const auto fitted = fitted_files.find(file);
    // The name of the file alone isn't enough: the zone just loaded must also equal the one that
    // was fitted, otherwise this row is fitted afresh. The map holds a row's index and not a
    // pointer, because push_back() may move the rows in memory.
    if (loaded.value && fitted != fitted_files.end() && fitted->second.first == *loaded.value) {
      row.tz = result.rows[fitted->second.second].tz;
      row.posix = result.rows[fitted->second.second].posix;
    } else if (loaded.value) {
      // fit_rules() gives only texts its parsers read back without a
      // problem, so each value reads whole here as this grammar.
      row.tz = timelib::fit_rules(*loaded.value, result.range.first, result.range.last, timelib::zone_kind::tz);
      row.posix = timelib::fit_rules(*loaded.value, result.range.first, result.range.last, timelib::zone_kind::posix,
                                     device_reads);
      // The size before the push_back() below is the index this row is about to get, so with 5
      // rows stored it is 5. Pushing earlier, or skipping a push for some entry, would make later
      // names copy the wrong row's fits. Assigning, not just inserting, lets the latest zone read
      // for a file replace one that differed.
      fitted_files.insert_or_assign(file, std::pair{*loaded.value, result.rows.size()});
    }
    row.problems = std::move(loaded.problems);
    result.rows.push_back(std::move(row));
  }
  shown.step(total, total, "");
  return result;
}

// A table tzcheck wrote is far smaller: some 600 zones take some 300 KiB.
constexpr std::size_t earlier_table_limit = 64 * 1024 * 1024;

// Reads back the JSON table that all_zones_json() writes, as far as a comparison needs it: the
// release, and each zone's name and POSIX string. A failure is told in `error` and not thrown;
// `strings` may then hold the zones read before the flaw, so callers must look at `error` first.
earlier_table read_earlier_table(const std::string& path, const platform& system) {
  earlier_table table;
  table.path = path;
  std::string error;
  // The platform may come without a file reader, and calling an empty function would throw;
  // `error` then stays empty and the message below says so.
  const std::optional<std::string> bytes =
      system.read_file ? system.read_file(path, earlier_table_limit, error) : std::nullopt;
  if (!bytes) {
    table.error = "can't be read: " + (error.empty() ? std::string("no file reader") : error);
    return table;
  }
  const json_reading read = read_json(*bytes);
  if (!read.value) {
    table.error = "is not JSON: " + read.error + " at byte " + std::to_string(read.error_offset);
    return table;
  }
  const json_value* zones = read.value->member("zones");
  if (zones == nullptr || zones->type != json_value::kind::array) {
    table.error = "is no table of tzcheck from --all --json: it has no \"zones\" list";
    return table;
  }
  // The release only serves the heading of the comparison, so a table without one is still
  // accepted.
  if (const json_value* version = read.value->member("version")) table.version = bytes_of(*version).value_or("");
  for (const json_value& zone : zones->items) {
    const json_value* name = zone.member("name");
    const json_value* posix = zone.member("posix");
    const std::optional<std::string> name_bytes = name ? bytes_of(*name) : std::nullopt;
    if (!name_bytes) {
      table.error = "is no table of tzcheck from --all --json: a zone without its \"name\"";
      return table;
    }
    // A zone without a POSIX string is kept with an empty optional, which is not the same as a
    // name the table lacks: hold_against() reports the second as a change even when the zone has
    // no string now either.
    table.strings.emplace_back(*name_bytes, posix ? bytes_of(*posix) : std::nullopt);
  }
  return table;
}

// Matches the two tables by name, in two passes: first the names there are now, for new and
// differing strings, then the earlier names that are gone. `earlier` is taken by value because its
// strings are used up and it ends as a part of the result.
void hold_against(all_zones_result& result, earlier_table earlier, const platform& system) {
  // Building a map keeps the first of two entries with the same name, so a table that lists a name
  // twice counts with its first string.
  std::map<std::string, std::optional<std::string>> before(earlier.strings.begin(), earlier.strings.end());
  std::map<std::string, std::optional<std::string>> now;
  for (const zone_row& row : result.rows) {
    now.emplace(row.name, row.posix ? std::optional<std::string>(row.posix->text) : std::nullopt);
  }
  // Keyed by name so that the finds of both passes come out in one sorted order, whatever the
  // order of the rows.
  std::map<std::string, changed_zone> changes;
  for (const auto& [name, text] : now) {
    const auto found = before.find(name);
    // Comparing the optionals makes "no string then, no string now" equal, so only a real
    // difference in text, or a string gained or lost, gets past this line.
    if (found != before.end() && found->second == text) continue;
    changed_zone change{name, found == before.end() ? std::nullopt : found->second, text, std::nullopt};
    // Where a device still set to the earlier string goes wrong.
    if (change.earlier) {
      const timelib::parsed_zone string = timelib::parse_posix_zone(*change.earlier);
      const timelib::loaded_zone loaded = system.load_zone(":" + name);
      if (string.problems.empty() && loaded.value) {
        // A limit of no seconds: the walk stops at the first difference.
        const timelib::disagreement apart = timelib::measure_disagreement(
            *loaded.value, string.value, result.range.first, result.range.last, timelib::agreement::local_time, 0);
        if (apart.first) change.wrong_from = seconds_of(apart.first->from);
      }
    }
    changes.emplace(name, std::move(change));
  }
  for (const auto& [name, text] : before) {
    // A name that is gone has no zone to measure its earlier string against, so it carries no time
    // from which that string is wrong.
    if (!now.contains(name)) changes.emplace(name, changed_zone{name, text, std::nullopt, std::nullopt});
  }
  earlier.changes.clear();
  for (auto& [name, change] : changes) earlier.changes.push_back(std::move(change));
  // The strings have done their work once the changes are listed; `before` holds copies of its
  // own, so clearing them touches nothing still in use.
  earlier.strings.clear();
  result.against = std::move(earlier);
}

namespace {

std::string against_text(const earlier_table& earlier) {
  std::string text = "\nHeld against " + quoted(earlier.path) +
                     (earlier.version.empty() ? "" : ", release " + timelib::shown_bytes(earlier.version)) + ": ";
  if (earlier.changes.empty()) return text + "no zone's POSIX string changed\n";
  text += std::to_string(earlier.changes.size()) +
          (earlier.changes.size() == 1 ? " zone's POSIX string changed\n" : " zones' POSIX strings changed\n");
  for (const changed_zone& change : earlier.changes) {
    // A missing string is shown as a bare (none), outside the quoting that real strings get.
    const auto shown = [](const std::optional<std::string>& string, const char* none) {
      return string ? shell_quoted(*string) : std::string(none);
    };
    text += "  " + timelib::shown_bytes(change.name) + "  " + shown(change.earlier, "(none)") + " -> " +
            shown(change.now, "(none)");
    if (change.wrong_from) {
      text += "  the earlier string is wrong from " + timelib::date_time_text(*change.wrong_from) + " UTC";
    } else if (change.earlier && change.now) {
      text += "  the earlier string still gives its local time in these years";
    }
    text += "\n";
  }
  return text;
}

}  // namespace

std::string all_zones_text(const all_zones_result& result) {
  std::string text = "Zone directory " + quoted(result.directory) +
                     (result.version.empty() ? "" : ", release " + timelib::shown_bytes(result.version)) + ", " +
                     std::to_string(result.rows.size()) + " zone names, years " + std::to_string(result.range.first) +
                     " to " + std::to_string(result.range.last) + "\n";
  for (const timelib::problem& problem : result.problems) text += "  " + problem.message + "\n";
  if (result.libc) {
    const timelib::c_library_traits& traits = timelib::traits_of(*result.libc);
    text += "POSIX TZ strings only as " + std::string(traits.name) + " " + std::string(traits.measured) +
            " reads them as written\n";
  }
  // The starting widths are the lengths of the headings "ZONE" and "TZ VALUE", so a column is
  // never narrower than its heading. This pass must measure the same shown form that the rows
  // print below, or the columns would not line up.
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
    // A problem takes the place of the fits only when there are neither; a zone that has problems
    // and still got a fit shows the fit. Only the first message fits on the line.
    if (!row.problems.empty() && !row.tz && !row.posix) {
      line += row.problems.front().message;
    } else {
      // The years are padded to 10 and followed by a space of their own, which makes the 11 of the
      // heading. "2026-2037" lines up; "1981 1984-1987 1996-2037" has 24 characters and pushes the
      // POSIX string to the right, but the space still parts them.
      line += padded(fit_text_or_none(row.tz), tz_width + 2) + padded(compact_years(row.tz), 10) + " " +
              fit_text_or_none(row.posix) + " (" + compact_years(row.posix) + ")";
    }
    text += line + "\n";
  }
  if (result.against) text += against_text(*result.against);
  return text;
}

std::string all_zones_csv(const all_zones_result& result) {
  // Lines end in CR LF, as RFC 4180 has it. The release is repeated in each row because the format
  // has no place for facts about the whole table; problems and the comparison with an earlier
  // table are left out.
  std::string text = "name,link_to,tz,tz_exact_years,posix,posix_exact_years,version\r\n";
  for (const zone_row& row : result.rows) {
    const auto shown = [](const std::string& bytes) { return csv_field(timelib::shown_bytes(bytes)); };
    // A missing fit is an empty field here, not the "-" of the text table, which csv_field() would
    // turn into "'-".
    text += shown(row.name) + "," + shown(row.link_to) + "," + (row.tz ? shown(row.tz->text) : "") + "," +
            csv_field(compact_years(row.tz)) + "," + (row.posix ? shown(row.posix->text) : "") + "," +
            csv_field(compact_years(row.posix)) + "," + shown(result.version) + "\r\n";
  }
  return text;
}

// Absent values are written as null so that readers find the same keys each time; the exception is
// the C library, whose key is there only when one was asked for.
void all_zones_json(const all_zones_result& result, json_writer& json) {
  json.begin_object();
  json.string_field(field::directory, result.directory);
  json.string_or_null_field(field::version,
                            result.version.empty() ? std::nullopt : std::optional<std::string>(result.version));
  json.number_field(field::from, result.range.first);
  json.number_field(field::to, result.range.last);
  if (result.libc) {
    const timelib::c_library_traits& traits = timelib::traits_of(*result.libc);
    json.key(field::libc);
    json.begin_object();
    json.string_field(field::name, traits.name);
    json.string_field(field::library_version, traits.measured);
    json.end_object();
  }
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
    // Without a fit the list of years is empty, just as for a fit that is exact in no year; the
    // null string above it marks the first case.
    write_year_runs(field::exact_years, tz ? row.tz->exact : std::vector<timelib::year_range>{}, json);
    json.string_or_null_field(field::posix_string, posix ? std::optional<std::string>(row.posix->text) : std::nullopt);
    write_year_runs(field::posix_exact_years, posix ? row.posix->exact : std::vector<timelib::year_range>{}, json);
    json.key(field::problems);
    json.begin_array();
    for (const timelib::problem& problem : row.problems)
      write_problem(problem, timelib::is_zone_file_flaw(problem.code), json);
    json.end_array();
    json.end_object();
  }
  json.end_array();
  if (!result.against) {
    json.null_field(field::against);
  } else {
    json.key(field::against);
    json.begin_object();
    json.string_field(field::path, result.against->path);
    json.string_or_null_field(field::version, result.against->version.empty()
                                                  ? std::nullopt
                                                  : std::optional<std::string>(result.against->version));
    json.key(field::changed_zones);
    json.begin_array();
    for (const changed_zone& change : result.against->changes) {
      json.begin_object();
      json.string_field(field::name, change.name);
      json.string_or_null_field(field::earlier_posix, change.earlier);
      json.string_or_null_field(field::posix_string, change.now);
      if (change.wrong_from) {
        json.key(field::wrong_from);
        json.begin_object();
        json.number_field(field::at, *change.wrong_from);
        json.string_field(field::utc, utc_text(*change.wrong_from));
        json.end_object();
      } else {
        json.null_field(field::wrong_from);
      }
      json.end_object();
    }
    json.end_array();
    json.end_object();
  }
  json.end_object();
}

// Only problems with the directory itself and changes against an earlier table count. Problems in
// a single zone's row are shown but leave the status fine.
int all_zones_status(const all_zones_result& result) {
  const bool changed = result.against && !result.against->changes.empty();
  return result.problems.empty() && !changed ? status_fine : status_problem;
}

}  // namespace tzcheck
