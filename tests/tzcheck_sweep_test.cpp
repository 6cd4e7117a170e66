// SPDX-License-Identifier: MIT
// tzcheck for every zone of the machine, held against zdump -v (Debian's
// libc-bin, the C library's own reading of the zone files) and against the
// zone files as the library reads them:
//
// - `transitions`: every change of time from 1900 to 2037, to the second,
//   with the offsets, daylight flags and names either side, as zdump lists
//   them;
// - `from` and `posix`: the value and the string, read back through the
//   library, their changes against zdump's from 1970 to 2037, the same in
//   exactly the years they are called exact;
// - `from --all`: every row's value and string read back through the
//   library and walked change by change against the zone file, from 1900 to
//   2037, the same in exactly the years the row calls exact.

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/csv.h"
#include "tests/support/host_tz.h"
#include "tests/support/run_program.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using varnel_test::csv_fields;
using varnel_test::program_result;
using varnel_test::run_program;
using varnel_test::standard_output_kind;
using varnel_test::utc_instant;

const std::string zone_directory = "/usr/share/zoneinfo";

// One change of time, as either side lists it.
struct change {
  std::int64_t at;
  std::int64_t year;  // of the clock reading it reaches: the local time just before it, a second on
  std::int64_t before_offset;
  bool before_daylight;
  std::string before_name;
  std::int64_t after_offset;
  bool after_daylight;
  std::string after_name;
  bool operator==(const change&) const = default;
};
void PrintTo(const change& c, std::ostream* out) {
  *out << c.at << " (" << c.year << ") " << c.before_offset << (c.before_daylight ? "d " : " ") << c.before_name
       << " -> " << c.after_offset << (c.after_daylight ? "d " : " ") << c.after_name;
}

std::int64_t year_of(std::int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm fields {};
  ::gmtime_r(&t, &fields);
  return fields.tm_year + 1900;
}

std::vector<std::string> zone_names() {
  std::vector<std::string> names;
  for (const timelib::zone_entry& entry : timelib::list_zones(zone_directory).entries) names.push_back(entry.name);
  return names;
}

int month_number(const std::string& name) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (name == months[i]) return i + 1;
  }
  return 0;
}

// zdump -v prints each change as two lines, a second before it and at it:
//   Europe/Berlin  Sun Mar 29 00:59:59 2026 UT = Sun Mar 29 01:59:59 2026 CET isdst=0 gmtoff=3600
std::vector<change> zdump_changes(const std::string& name, std::int64_t first_year, std::int64_t last_year) {
  const program_result run = run_program(
      "/usr/bin/zdump", {"-v", "-c", std::to_string(first_year) + "," + std::to_string(last_year + 1), name},
      {"PATH=/usr/bin:/bin", "TZDIR=" + zone_directory}, standard_output_kind::pipe);
  static const std::regex line_pattern(
      R"(\w{3} (\w{3}) +(\d+) (\d\d):(\d\d):(\d\d) (\d+) UT = \w{3} (\w{3}) +(\d+) (\d\d):(\d\d):(\d\d) (\d+) (\S+) isdst=(\d) gmtoff=(-?\d+))");
  struct line {
    std::int64_t at;
    std::int64_t local;
    std::string name;
    bool daylight;
    std::int64_t offset;
  };
  std::vector<line> lines;
  std::istringstream text(run.output);
  for (std::string row; std::getline(text, row);) {
    std::smatch m;
    if (!std::regex_search(row, m, line_pattern)) continue;
    const auto instant = [&](std::size_t at) {
      return utc_instant(std::stoll(m[at + 5]), month_number(m[at]), std::stoi(m[at + 1]), std::stoi(m[at + 2]),
                         std::stoi(m[at + 3]), std::stoi(m[at + 4]));
    };
    lines.push_back({instant(1), instant(7), m[13], m[14] == "1", std::stoll(m[15])});
  }
  std::vector<change> changes;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i + 1].at != lines[i].at + 1) continue;
    const line& before = lines[i];
    const line& after = lines[i + 1];
    changes.push_back({after.at, year_of(before.local + 1), before.offset, before.daylight, before.name, after.offset,
                       after.daylight, after.name});
    ++i;
  }
  return changes;
}

std::vector<std::string> environment() {
  return {"PATH=/usr/bin:/bin",           "LC_ALL=C",
          "TZDIR=" + zone_directory,      std::string("LD_PRELOAD=") + VARNEL_FIXED_CLOCK,
          "VARNEL_TEST_CLOCK=1782907200", "ASAN_OPTIONS=verify_asan_link_order=0"};
}

program_result tzcheck(const std::vector<std::string>& arguments) {
  return run_program(TZCHECK_BINARY, arguments, environment(), standard_output_kind::pipe);
}

std::int64_t local_seconds_of(const std::string& iso) {
  return utc_instant(std::stoll(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)),
                     std::stoi(iso.substr(11, 2)), std::stoi(iso.substr(14, 2)), std::stoi(iso.substr(17, 2)));
}

// The changes of a tzcheck --json report, as it writes them.
std::vector<change> tzcheck_changes(const std::string& json) {
  static const std::regex pattern(
      R"re("at": (-?\d+),\s+"utc": "[^"]*",\s+"before": \{\s+"local": "([^"]+)",\s+"utc_offset": (-?\d+),\s+"daylight": (true|false),\s+"name": "([^"]*)"\s+\},\s+"after": \{\s+"local": "[^"]+",\s+"utc_offset": (-?\d+),\s+"daylight": (true|false),\s+"name": "([^"]*)")re");
  std::vector<change> changes;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    changes.push_back({std::stoll(m[1]), year_of(local_seconds_of(m[2]) + 1), std::stoll(m[3]), m[4] == "true", m[5],
                       std::stoll(m[6]), m[7] == "true", m[8]});
  }
  return changes;
}

std::vector<change> between(const std::vector<change>& changes, std::int64_t from, std::int64_t to) {
  std::vector<change> kept;
  for (const change& c : changes) {
    if (c.at >= from && c.at < to) kept.push_back(c);
  }
  return kept;
}

TEST(TransitionsEveryZone, ListsEveryChangeZdumpLists) {
  const std::vector<std::string> names = zone_names();
  ASSERT_GT(names.size(), 300u);
  const std::int64_t from = utc_instant(1900);
  const std::int64_t to = utc_instant(2038);
  std::size_t compared = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<change> expected = between(zdump_changes(name, 1900, 2037), from, to);
    // ":" makes it a zone name even where the name reads as a value too (CET, EST5EDT).
    const program_result run = tzcheck({"transitions", "--json", "--from", "1899", "--to", "2038", ":" + name});
    ASSERT_EQ(run.exit_status, 0) << run.output;
    const std::vector<change> found = between(tzcheck_changes(run.output), from, to);
    EXPECT_EQ(found, expected);
    compared += expected.size();
  }
  std::printf("transitions, 1900 to 2037: %zu changes of %zu zones as zdump lists them\n", compared, names.size());
}

// ---- the years a rule holds, by the changes of both ------------------------------------------

// A zone's offset and daylight flag over time: what holds before its first
// change, then after each.
struct timeline {
  std::int64_t offset;
  bool daylight;
  std::vector<change> changes;  // in time order
};

// The years of the reference's local time in which the other zone shows
// another offset or flag at some instant: both walked change by change,
// each stretch between two changes of either compared once and put in the
// local years its ends fall in.
std::set<std::int64_t> years_differing(const timeline& reference, const timeline& other, std::int64_t from,
                                       std::int64_t to) {
  std::set<std::int64_t> points{from, to};
  for (const timeline* zone : {&reference, &other}) {
    for (const change& c : zone->changes) {
      if (c.at > from && c.at < to) points.insert(c.at);
    }
  }
  const auto state_at = [](const timeline& zone, std::int64_t instant) {
    std::pair<std::int64_t, bool> state{zone.offset, zone.daylight};
    for (const change& c : zone.changes) {
      if (c.at > instant) break;
      state = {c.after_offset, c.after_daylight};
    }
    return state;
  };
  std::set<std::int64_t> years;
  for (auto point = points.begin(); std::next(point) != points.end(); ++point) {
    const std::int64_t start = *point;
    const std::int64_t end = *std::next(point);
    const auto shown = state_at(reference, start);
    if (shown == state_at(other, start)) continue;
    for (std::int64_t year = year_of(start + shown.first); year <= year_of(end - 1 + shown.first); ++year) {
      years.insert(year);
    }
  }
  return years;
}

std::set<std::int64_t> all_but(std::int64_t first_year, std::int64_t last_year, const std::set<std::int64_t>& out) {
  std::set<std::int64_t> years;
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    if (!out.contains(year)) years.insert(year);
  }
  return years;
}

// The instant the reference's local time reaches the start of a year.
std::int64_t local_year_start(const timeline& zone, std::int64_t year) {
  const std::int64_t local = utc_instant(year);
  std::int64_t offset = zone.offset;
  for (const change& c : zone.changes) {
    if (c.at + c.before_offset > local && c.at + c.after_offset > local) break;
    offset = c.after_offset;
  }
  return local - offset;
}

std::set<std::int64_t> years_in(const std::vector<std::pair<std::int64_t, std::int64_t>>& runs) {
  std::set<std::int64_t> years;
  for (const auto& [first, last] : runs) {
    for (std::int64_t year = first; year <= last; ++year) years.insert(year);
  }
  return years;
}

// The state of the C library's local time under the zone file at an instant.
std::pair<std::int64_t, bool> c_library_state(const std::string& name, std::int64_t instant) {
  const varnel_test::scoped_host_tz tz((":" + zone_directory + "/" + name).c_str());
  const time_t t = static_cast<time_t>(instant);
  struct tm fields {};
  ::localtime_r(&t, &fields);
  return {fields.tm_gmtoff, fields.tm_isdst > 0};
}

std::vector<change> library_changes(const timelib::zone& zone, std::int64_t from, std::int64_t to) {
  std::vector<change> changes;
  for (auto next = zone.next_transition(std::chrono::sys_seconds{std::chrono::seconds{from}});
       next && next->at.time_since_epoch().count() < to; next = zone.next_transition(next->at)) {
    changes.push_back({next->at.time_since_epoch().count(), year_of(next->before.time.time_since_epoch().count() + 1),
                       next->before.offset.count(), timelib::is_daylight(next->before.state),
                       std::string(next->before.name.view()), next->after.offset.count(),
                       timelib::is_daylight(next->after.state), std::string(next->after.name.view())});
  }
  return changes;
}

timeline library_timeline(const timelib::zone& zone, std::int64_t from, std::int64_t to) {
  const timelib::local_time_info start = zone.to_local(std::chrono::sys_seconds{std::chrono::seconds{from}});
  return {start.offset.count(), timelib::is_daylight(start.state), library_changes(zone, from, to)};
}

TEST(FromEveryZone, TheValueAndTheStringAreExactInExactlyTheYearsZdumpAgrees) {
  constexpr std::int64_t first_year = 1970;
  constexpr std::int64_t last_year = 2037;
  const std::vector<std::string> names = zone_names();
  static const std::regex text_pattern(R"re("(tz|posix)": "([^"]*)")re");
  static const std::regex run_pattern(R"re("first": (\d+),\s+"last": (\d+))re");
  const std::int64_t start = utc_instant(first_year - 1);
  std::size_t exact[2] = {0, 0};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto [zone_offset, zone_daylight] = c_library_state(name, start);
    const timeline zone{zone_offset, zone_daylight, zdump_changes(name, first_year - 1, last_year + 1)};
    const std::int64_t from = local_year_start(zone, first_year);
    const std::int64_t to = local_year_start(zone, last_year + 1);
    for (const char* command : {"from", "posix"}) {
      SCOPED_TRACE(command);
      const bool posix = std::string(command) == "posix";
      const program_result run = tzcheck(
          {command, "--json", "--from", std::to_string(first_year), "--to", std::to_string(last_year), ":" + name});
      std::smatch text;
      if (!std::regex_search(run.output, text, text_pattern)) continue;  // none exact in any year
      std::vector<std::pair<std::int64_t, std::int64_t>> runs;
      const std::string tail = run.output.substr(static_cast<std::size_t>(text.position(0)));
      const std::string exact_part = tail.substr(0, tail.find("\"exact_count\""));
      for (auto it = std::sregex_iterator(exact_part.begin(), exact_part.end(), run_pattern);
           it != std::sregex_iterator(); ++it) {
        runs.emplace_back(std::stoll((*it)[1]), std::stoll((*it)[2]));
      }
      // The value read back as a program on the library reads it: whole,
      // with its changes walked one by one.
      const std::string value = text[2];
      const timelib::parsed_zone read = posix ? timelib::parse_posix_zone(value) : timelib::parse_zone(value);
      EXPECT_TRUE(read.problems.empty()) << value;
      const timeline other = library_timeline(read.value, start, utc_instant(last_year + 2));
      const std::set<std::int64_t> claimed = years_in(runs);
      EXPECT_EQ(all_but(first_year, last_year, years_differing(zone, other, from, to)), claimed) << value;
      if (claimed.size() == last_year - first_year + 1) ++exact[posix ? 1 : 0];
    }
  }
  std::printf("from and posix, %lld to %lld: %zu and %zu of %zu zones exact in every year, as zdump agrees\n",
              static_cast<long long>(first_year), static_cast<long long>(last_year), exact[0], exact[1], names.size());
}

// ---- from --all, row by row through the library ------------------------------------------------

// "1981 1984-1987 1996-2037", or "none".
std::set<std::int64_t> years_of_text(const std::string& text) {
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (word == "none") continue;
    const std::size_t dash = word.find('-');
    runs.emplace_back(std::stoll(word.substr(0, dash)),
                      std::stoll(dash == std::string::npos ? word : word.substr(dash + 1)));
  }
  return years_in(runs);
}

TEST(FromAllZones, EveryRowReadsBackAndIsExactInExactlyTheYearsItSays) {
  constexpr std::int64_t first_year = 1900;
  constexpr std::int64_t last_year = 2037;
  const program_result run =
      tzcheck({"from", "--all", "--csv", "--from", std::to_string(first_year), "--to", std::to_string(last_year)});
  ASSERT_EQ(run.exit_status, 0);
  std::istringstream lines(run.output);
  std::string line;
  std::getline(lines, line);  // the header
  std::size_t rows = 0;
  std::size_t values = 0;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = csv_fields(line);
    ASSERT_EQ(fields.size(), 7u) << line;
    SCOPED_TRACE(fields[0]);
    ++rows;
    const timelib::loaded_zone zone = timelib::load_zone(fields[0], zone_directory);
    ASSERT_TRUE(zone.value);
    const std::int64_t start = utc_instant(first_year - 1);
    const std::int64_t end = utc_instant(last_year + 2);
    const timeline reference = library_timeline(*zone.value, start, end);
    const std::int64_t from = local_year_start(reference, first_year);
    const std::int64_t to = local_year_start(reference, last_year + 1);
    for (const bool posix : {false, true}) {
      const std::string& text = fields[posix ? 4 : 2];
      const std::set<std::int64_t> claimed = years_of_text(fields[posix ? 5 : 3]);
      if (text.empty()) {
        EXPECT_TRUE(claimed.empty());
        continue;
      }
      const timelib::parsed_zone value = posix ? timelib::parse_posix_zone(text) : timelib::parse_zone(text);
      EXPECT_TRUE(value.problems.empty()) << text;
      EXPECT_EQ(all_but(first_year, last_year,
                        years_differing(reference, library_timeline(value.value, start, end), from, to)),
                claimed)
          << text;
      ++values;
    }
  }
  EXPECT_EQ(rows, zone_names().size());
  std::printf("from --all, %lld to %lld: %zu values and strings of %zu zones read back and checked\n",
              static_cast<long long>(first_year), static_cast<long long>(last_year), values, rows);
}

}  // namespace
