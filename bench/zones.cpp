// SPDX-License-Identifier: MIT
#include "bench/zones.h"

#include <date/tz.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "timelib/internal.h"
#include "timelib/timelib.h"

extern "C" char** environ;

namespace varnel_bench {

std::vector<const char*> environment_with(const char* tz_entry) {
  std::vector<const char*> list;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("TZ=")) list.push_back(*entry);
  }
  if (tz_entry != nullptr) list.push_back(tz_entry);
  list.push_back(nullptr);
  return list;
}

void use_timelib_zone(const zone_pair& zone) {
  // An unset TZ keeps whatever rule an earlier tzset() stored, so the
  // built-in rule is stored first: the benchmarks may run in any order.
  if (zone.timelib_entry == nullptr) use_timelib_zone(builtin_spelled_out_zone);
  // The table keeps the strings, not the list, which may go.
  timelib::fill_environment_table(environment_with(zone.timelib_entry).data());
  timelib::tzset();
}

void use_libc_zone(const zone_pair& zone) {
  setenv("TZ", zone.posix_value, 1);
  tzset();
}

const timelib::zone& german_zone_value() {
  static const timelib::zone parsed = [] {
    timelib::parsed_zone read = timelib::parse_zone(german_rules);
    if (!read.problems.empty()) {
      std::fprintf(stderr, "parse_zone(\"%s\"): %s\n", german_rules, read.problems.front().message.c_str());
      std::exit(1);
    }
    return read.value;
  }();
  return parsed;
}

const date::time_zone* german_date_zone() {
  static const date::time_zone* const found = date::locate_zone(german_zone_file);
  return found;
}

}  // namespace varnel_bench
