// SPDX-License-Identifier: MIT
// Time-zone settings: the rule records, the public globals, the environment
// table and tzset() with its TZ grammar.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "timelib/classic/internal.h"
#include "timelib/core/builtin_rules.h"
#include "timelib/core/tz_reader.h"
#include "timelib/timelib.h"

extern "C" char** environ;

namespace timelib {

char working_std_name[4] = {builtin::standard_name[0], builtin::standard_name[1], builtin::standard_name[2], '\0'};
char working_dst_name[4] = {builtin::daylight_name[0], builtin::daylight_name[1], builtin::daylight_name[2], '\0'};
char working_utc_name[4] = "UTC";

namespace {

// The built-in rules with the given name buffers.
constexpr tz_rules builtin_rules_named(const char* std_name, const char* dst_name, const char* utc_name) {
  return {
      .utc_offset_minutes = builtin::utc_offset_minutes,
      .std_name = std_name,
      .dst_name = dst_name,
      .dst_start_month = builtin::start.month,
      .dst_end_month = builtin::end.month,
      .dst_start_week = builtin::start.week,
      .dst_end_week = builtin::end.week,
      .dst_start_day = builtin::start.day,
      .dst_end_day = builtin::end.day,
      .dst_start_time = builtin::start.time,
      .dst_end_time = builtin::end.time,
      .dst_shift = builtin::shift,
      .utc_name = utc_name,
  };
}

}  // namespace

const tz_rules builtin_tz_rules = builtin_rules_named(builtin::standard_name, builtin::daylight_name, "UTC");

// Holds the built-in values from load on without copying them at run time,
// so a process that never calls tzset() has nothing to set up.
tz_rules working_tz_rules = builtin_rules_named(working_std_name, working_dst_name, working_utc_name);

const tz_rules* active_tz_rules = &builtin_tz_rules;

std::int32_t timezone = builtin::utc_offset_seconds;
std::int32_t daylight = 1;
const char* tzname[2] = {builtin::standard_name, builtin::daylight_name};

environment_list environment_table = {nullptr, 0};

namespace {

// The list that environment_table.entries points at, owned here so that a
// refill can release the previous one.
const char** environment_storage = nullptr;

// Runs before any C++ static initialiser of the program, so even a lookup
// made during static initialisation sees the whole environment.
__attribute__((constructor(101))) void capture_process_environment() {
  fill_environment_table(environ);
}

}  // namespace

void fill_environment_table(const char* const* strings) {
  std::size_t count = 0;
  while (strings != nullptr && strings[count] != nullptr) ++count;

  std::free(environment_storage);
  environment_table = {nullptr, 0};
  // One slot more than needed, so that an empty environment is not a request
  // for zero bytes, which may legitimately yield null.
  environment_storage = static_cast<const char**>(std::malloc((count + 1) * sizeof(const char*)));
  if (environment_storage == nullptr) return;

  for (std::size_t i = 0; i < count; ++i) environment_storage[i] = strings[i];
  environment_storage[count] = nullptr;
  environment_table = {environment_storage, count};
}

const char* getenv(const char* name) {
  if (name == nullptr) return nullptr;
  std::size_t length = 0;
  while (name[length] != '\0') ++length;

  for (std::size_t i = 0; i < environment_table.count; ++i) {
    const char* entry = environment_table.entries[i];
    // name holds no zero byte in its first `length` bytes, so a mismatch stops
    // the scan at the entry's own zero byte at the latest.
    std::size_t matched = 0;
    while (matched < length && entry[matched] == name[matched]) ++matched;
    if (matched == length && entry[length] == '=') return entry + length + 1;
  }
  return nullptr;
}

namespace {

const char no_dst_name[] = "";

// The settings tzset() reads against: what the working record and the
// globals hold now.
detail::tz_settings settings_in_force() {
  detail::tz_settings settings{};
  std::memcpy(settings.standard_name, working_std_name, sizeof settings.standard_name);
  std::memcpy(settings.daylight_name, working_dst_name, sizeof settings.daylight_name);
  settings.utc_offset_minutes = working_tz_rules.utc_offset_minutes;
  settings.utc_offset_seconds = timezone;
  copy_rule(working_tz_rules, settings);
  return settings;
}

void store_names_and_offset(const detail::tz_settings& settings) {
  std::memcpy(working_std_name, settings.standard_name, sizeof working_std_name);
  std::memcpy(working_dst_name, settings.daylight_name, sizeof working_dst_name);
  working_tz_rules.utc_offset_minutes = settings.utc_offset_minutes;
  timezone = settings.utc_offset_seconds;
}

}  // namespace

// The same reading as parse_zone(), against the settings in force, written
// back to the working record and the globals. No sink is given, so nothing
// is said about the value and no memory is needed.
void tzset() {
  active_tz_rules = &working_tz_rules;

  const char* const value = getenv("TZ");
  detail::tz_settings settings = settings_in_force();
  switch (tz_reader::read_tz(value != nullptr ? value : "", settings, nullptr)) {
    case tz_reader::outcome::unset:
      // The built-in names and offset; tzname and the rule stay as they are.
      store_names_and_offset(settings);
      daylight = 1;
      return;
    case tz_reader::outcome::too_short:
      return;
    case tz_reader::outcome::standard_only:
      store_names_and_offset(settings);
      tzname[0] = working_std_name;
      tzname[1] = no_dst_name;
      daylight = 0;
      return;
    case tz_reader::outcome::with_daylight:
      store_names_and_offset(settings);
      // The rule fields change only all together: the reader leaves them
      // as they were unless every test passed.
      copy_rule(settings, working_tz_rules);
      tzname[0] = working_std_name;
      tzname[1] = working_dst_name;
      daylight = 1;
      return;
  }
}

}  // namespace timelib
