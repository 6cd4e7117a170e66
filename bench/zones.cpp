// SPDX-License-Identifier: MIT
#include "bench/zones.h"

#include <cctz/time_zone.h>
#include <date/tz.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone_database.h"

// Puts timelib or the C library into a given zone and hands out the German zone as several
// libraries hold it. A timelib zone travels as a rebuilt environment list into timelib's own
// table, a C library zone through setenv into the process environment. The German values are
// function-local statics, read on the first call and handed back unchanged after that. All but the
// date library's print to stderr and exit with 1 when reading fails.
extern "C" char** environ;

namespace varnel_bench {

std::vector<const char*> environment_with(const char* tz_entry) {
  std::vector<const char*> list;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The compared prefix includes the equals sign, so an entry such as TZDIR=... stays in the
    // list.
    if (!std::string_view(*entry).starts_with("TZ=")) list.push_back(*entry);
  }
  if (tz_entry != nullptr) list.push_back(tz_entry);
  list.push_back(nullptr);
  return list;
}

// The recursion goes one level deep at most, since builtin_spelled_out_zone has an entry of its
// own.
void use_timelib_zone(const zone_pair& zone) {
  // An unset TZ keeps whatever rule an earlier tzset() stored, so the
  // built-in rule is stored first: the benchmarks may run in any order.
  if (zone.timelib_entry == nullptr) use_timelib_zone(builtin_spelled_out_zone);
  // The table keeps the strings, not the list, which may go.
  timelib::fill_environment_table(environment_with(zone.timelib_entry).data());
  timelib::tzset();
}

void use_libc_zone(const zone_pair& zone) {
  use_libc_zone(zone.posix_value);
}

void use_libc_zone(const char* tz_value) {
  setenv("TZ", tz_value, 1);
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

namespace {

const timelib::zone& without_problems(const char* reader, const char* input, const timelib::zone* value,
                                      const std::vector<timelib::problem>& problems) {
  if (value == nullptr || !problems.empty()) {
    std::fprintf(stderr, "%s(\"%s\"): %s\n", reader, input,
                 problems.empty() ? "no zone" : problems.front().message.c_str());
    std::exit(1);
  }
  return *value;
}

}  // namespace

const timelib::zone& german_posix_zone_value() {
  // The whole result is static because the returned reference points into its value.
  static const timelib::parsed_zone read = timelib::parse_posix_zone(german_posix_rules);
  return without_problems("parse_posix_zone", german_posix_rules, &read.value, read.problems);
}

const timelib::zone& german_file_zone_value() {
  static const timelib::loaded_zone loaded = timelib::load_zone(german_zone_file);
  // Without a value a null pointer goes in, so without_problems exits even when the problem list
  // is empty.
  return without_problems("load_zone", german_zone_file, loaded.value ? &*loaded.value : nullptr, loaded.problems);
}

const cctz::time_zone& german_cctz_zone() {
  static const cctz::time_zone loaded = [] {
    cctz::time_zone zone;
    if (!cctz::load_time_zone(german_zone_file, &zone)) {
      std::fprintf(stderr, "cctz::load_time_zone(\"%s\") failed\n", german_zone_file);
      std::exit(1);
    }
    return zone;
  }();
  return loaded;
}

const date::time_zone* german_date_zone() {
  // locate_zone throws for a name it can't find; the static then stays unset and the next call
  // tries again.
  static const date::time_zone* const found = date::locate_zone(german_zone_file);
  return found;
}

}  // namespace varnel_bench
