// SPDX-License-Identifier: MIT
// What the local_times program should show under one C library, as this
// library predicts it: for each TZ string of a list (one a line), the
// string's own changes of time from 2026 to 2037 and the library's, each a
// second before, at and after. Writes the program's input and the lines it
// must write:
//   predict_local_times LIBRARY STRINGS INPUT EXPECTED
// A string whose reading the library can't predict is left out, and counted
// on standard error with the reason.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "timelib/c_library.h"
#include "timelib/civil.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t first_year = 2026;
constexpr std::int64_t last_year = 2037;

// The instants to look at: every change of `zone` in the years, and the
// turns of the years themselves.
void add_changes(const timelib::zone& zone, std::set<std::int64_t>& instants) {
  sys_seconds at{seconds{timelib::civil::seconds_from_civil(first_year, 1, 1, 0) - 1}};
  const sys_seconds stop{seconds{timelib::civil::seconds_from_civil(last_year + 1, 1, 1, 0)}};
  while (const std::optional<timelib::transition> change = zone.next_transition(at)) {
    if (change->at >= stop) break;
    instants.insert(change->at.time_since_epoch().count());
    at = change->at;
  }
}

std::string line_of(std::int64_t instant, const timelib::local_time_info& local) {
  return std::to_string(instant) + " " + std::to_string(local.offset.count()) + " " +
         (local.state == timelib::daylight_state::start_window || local.state == timelib::daylight_state::in_force
              ? "1"
              : "0") +
         " " + std::string(local.name.view());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: predict_local_times LIBRARY STRINGS INPUT EXPECTED\n";
    return 2;
  }
  const std::optional<timelib::c_library> library = timelib::c_library_named(argv[1]);
  if (!library) {
    std::cerr << "predict_local_times: no such library: " << argv[1] << "\n";
    return 2;
  }
  std::ifstream strings(argv[2]);
  std::ofstream input(argv[3]);
  std::ofstream expected(argv[4]);
  // Before each string the program sets universal time, which is what newlib
  // keeps of the previous value where it can't read the new one.
  timelib::c_library_zone before;
  before.standard_name = "UTC";
  int predicted = 0;
  int unknown = 0;
  std::string tz;
  while (std::getline(strings, tz)) {
    if (tz.empty()) continue;
    const timelib::c_library_reading reading = timelib::read_with(*library, tz, before, first_year, last_year);
    const timelib::parsed_zone as_posix = timelib::parse_posix_zone(tz);
    std::optional<timelib::zone> file;
    if (reading.outcome == timelib::c_library_outcome::zone_file) {
      const timelib::loaded_zone loaded = timelib::load_zone(tz);
      if (loaded.value) file = *loaded.value;
    }
    if (reading.outcome == timelib::c_library_outcome::unknown) {
      std::cerr << argv[1] << ": not predicted: " << tz << ": " << reading.problems.back().message << "\n";
      ++unknown;
      continue;
    }
    std::set<std::int64_t> instants;
    for (std::int64_t year = first_year; year <= last_year + 1; ++year)
      instants.insert(timelib::civil::seconds_from_civil(year, 1, 1, 0));
    add_changes(as_posix.value, instants);
    if (file) add_changes(*file, instants);
    if (reading.outcome == timelib::c_library_outcome::rules && reading.zone.has_daylight_time) {
      for (std::int64_t year = first_year; year <= last_year; ++year) {
        const auto [start, end] = timelib::c_library_changes(reading.zone, year);
        instants.insert(start.time_since_epoch().count());
        instants.insert(end.time_since_epoch().count());
      }
    }
    input << "Z UTC0\nZ " << tz << "\n";
    for (const std::int64_t change : instants) {
      for (const std::int64_t instant : {change - 1, change, change + 1}) {
        const sys_seconds at{seconds{instant}};
        timelib::local_time_info local;
        if (reading.outcome == timelib::c_library_outcome::zone_file) {
          // Without the zone file, universal time with an empty name.
          local = file ? file->to_local(at) : timelib::local_time_info{};
        } else if (reading.as_written()) {
          local = as_posix.value.to_local(at);
        } else {
          local = timelib::c_library_local_time(*library, reading.zone, at);
        }
        input << instant << "\n";
        expected << line_of(instant, local) << "\n";
      }
    }
    ++predicted;
  }
  std::cerr << argv[1] << ": " << predicted << " strings predicted, " << unknown << " not\n";
  return 0;
}
