// SPDX-License-Identifier: MIT
// Fuzzes tzset() with any TZ text against an independent reading of the
// grammar, then converts a few instants under what it set.
//
// Input: TZ values separated by zero bytes, at most four. Each value in turn
// becomes the environment's TZ entry, "TZ=<value>" in a heap block of exactly
// its size and zero byte (so AddressSanitizer sees any read past the value),
// after a few entries whose names only resemble TZ, and tzset() reads it. An
// embedded zero byte thus ends one value and starts the next, which checks
// that what one call stores survives the next; an empty value between two
// zero bytes is an empty TZ. After the values, TZ is unset and tzset() runs
// once more. Every run starts from the library's state at load.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/asctime_model.h"
#include "fuzz/civil_calendar.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/localtime_check.h"
#include "fuzz/rule_days.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

using varnel_fuzz::require;

// The nine rule fields in TZ order: start month, week, day, time, end month,
// week, day, time, shift.
using rule_fields = std::array<std::int32_t, 9>;

rule_fields rule_of(const timelib::tz_rules& rules) {
  return {rules.dst_start_month, rules.dst_start_week, rules.dst_start_day, rules.dst_start_time, rules.dst_end_month,
          rules.dst_end_week,    rules.dst_end_day,    rules.dst_end_time,  rules.dst_shift};
}

bool side_passes(std::int32_t month, std::int32_t week, std::int32_t day) {
  if (month < 1 || month > 12 || week < -4 || week > 4) return false;
  return week == 0 ? day >= 1 && day <= 31 : day >= 0 && day <= 6;
}

bool rule_passes(const rule_fields& rule) {
  return side_passes(rule[0], rule[1], rule[2]) && side_passes(rule[4], rule[5], rule[6]);
}

// Everything tzset() writes.
struct settings {
  std::array<char, 4> std_name;
  std::array<char, 4> dst_name;
  std::int32_t offset_minutes;
  std::int32_t timezone;
  std::int32_t daylight;
  rule_fields rule;
  const char* tzname[2];
};

std::array<char, 4> name_buffer(const char* name) {
  std::array<char, 4> buffer{};
  std::memcpy(buffer.data(), name, buffer.size());
  return buffer;
}

settings current_settings() {
  return {name_buffer(timelib::working_std_name),
          name_buffer(timelib::working_dst_name),
          timelib::working_tz_rules.utc_offset_minutes,
          timelib::timezone,
          timelib::daylight,
          rule_of(timelib::working_tz_rules),
          {timelib::tzname[0], timelib::tzname[1]}};
}

// The library as the process loaded it, taken before the first tzset(),
// and the empty name tzname[1] points at when TZ names no daylight time.
struct load_state {
  timelib::tz_rules working;
  settings values;
  const char* empty_dst_name;
};

void restore(const load_state& load) {
  timelib::active_tz_rules = &timelib::builtin_tz_rules;
  timelib::working_tz_rules = load.working;
  std::memcpy(timelib::working_std_name, load.values.std_name.data(), 4);
  std::memcpy(timelib::working_dst_name, load.values.dst_name.data(), 4);
  std::memcpy(timelib::working_utc_name, "UTC", 4);
  timelib::timezone = load.values.timezone;
  timelib::daylight = load.values.daylight;
  timelib::tzname[0] = load.values.tzname[0];
  timelib::tzname[1] = load.values.tzname[1];
}

load_state capture_load_state() {
  load_state load{timelib::working_tz_rules, current_settings(), nullptr};
  const char* const entries[] = {"TZ=ABC", nullptr};
  timelib::fill_environment_table(entries);
  timelib::tzset();
  load.empty_dst_name = timelib::tzname[1];
  require(load.empty_dst_name[0] == '\0', "a zone without daylight time has an empty tzname[1]");
  restore(load);
  return load;
}

// ---- the grammar, read independently --------------------------------------

// The 32-bit two's complement value of v modulo 2^32.
std::int32_t wrap32(std::int64_t v) {
  std::int64_t low = varnel_fuzz::floor_mod(v, std::int64_t{1} << 32);
  if (low > INT32_MAX) low -= std::int64_t{1} << 32;
  return static_cast<std::int32_t>(low);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// [+|-]digits at text[at], digits counted modulo 2^32; an absent number is 0.
std::int32_t read_number(const char* text, std::size_t& at) {
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  std::int64_t magnitude = 0;
  while (text[at] >= '0' && text[at] <= '9') {
    magnitude = (magnitude * 10 + (text[at] - '0')) % (std::int64_t{1} << 32);
    ++at;
  }
  return wrap32(negative ? -magnitude : magnitude);
}

// ,{space}number; false, reading nothing, when there is no comma.
bool read_field(const char* text, std::size_t& at, std::int32_t& value) {
  value = 0;
  if (text[at] != ',') return false;
  ++at;
  while (is_space(text[at])) ++at;
  value = read_number(text, at);
  return true;
}

settings after_tzset(const settings& before, const char* value, std::size_t length, const load_state& load) {
  settings after = before;
  if (length == 0) {
    after.std_name = {'E', 'S', 'T', '\0'};
    after.dst_name = {'E', 'D', 'T', '\0'};
    after.offset_minutes = 300;
    after.timezone = 18000;
    after.daylight = 1;
    return after;
  }
  if (length < 3) return after;

  after.std_name = {value[0], value[1], value[2], '\0'};
  after.tzname[0] = timelib::working_std_name;

  std::size_t at = 3;
  const std::int32_t hours = read_number(value, at);
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  if (value[at] == ':') minutes = read_number(value, ++at);
  if (value[at] == ':') seconds = read_number(value, ++at);
  // Minutes take the seconds as (seconds + 30) / 60, the sum in 32 bits and
  // the quotient truncated; the seconds value keeps them exact.
  const std::int64_t rounded = wrap32(std::int64_t{seconds} + 30) / 60;
  after.offset_minutes = wrap32(60 * std::int64_t{hours} + minutes + rounded);
  after.timezone = wrap32(3600 * std::int64_t{hours} + 60 * std::int64_t{minutes} + seconds);

  if (at == length) {
    after.dst_name = {'\0', '\0', '\0', '\0'};
    after.daylight = 0;
    after.tzname[1] = load.empty_dst_name;
    return after;
  }
  after.dst_name = {'\0', '\0', '\0', '\0'};
  for (std::size_t i = 0; i < 3 && at < length; ++i) after.dst_name[i] = value[at++];
  after.daylight = 1;
  after.tzname[1] = timelib::working_dst_name;

  rule_fields rule{};
  bool all_present = true;
  for (std::int32_t& field : rule) all_present = all_present && read_field(value, at, field);
  if (all_present && at == length && rule_passes(rule)) after.rule = rule;
  return after;
}

// ---- checks ------------------------------------------------------------------

bool holds_short_name(const char* buffer) {
  return std::memchr(buffer, '\0', 4) != nullptr;
}

void check_settings(const settings& before, const settings& expected, const load_state& load) {
  require(timelib::active_tz_rules == &timelib::working_tz_rules, "tzset makes the working record active");
  const timelib::tz_rules& working = timelib::working_tz_rules;
  require(working.std_name == timelib::working_std_name && working.dst_name == timelib::working_dst_name &&
              working.utc_name == timelib::working_utc_name,
          "the working record keeps its own name buffers");
  require(holds_short_name(timelib::working_std_name) && holds_short_name(timelib::working_dst_name) &&
              holds_short_name(timelib::working_utc_name),
          "each name buffer holds at most three characters and a zero byte");
  require(std::memcmp(timelib::working_utc_name, "UTC", 4) == 0, "the universal name stays UTC");

  const settings after = current_settings();
  require(after.rule == before.rule || rule_passes(after.rule),
          "the rule fields stay or change together to a rule that passes");
  const char* const tzname0_places[] = {load.values.tzname[0], timelib::builtin_tz_rules.std_name,
                                        timelib::working_std_name};
  const char* const tzname1_places[] = {load.values.tzname[1], timelib::builtin_tz_rules.dst_name,
                                        timelib::working_dst_name, load.empty_dst_name};
  bool tzname0_allowed = false;
  for (const char* place : tzname0_places) tzname0_allowed = tzname0_allowed || after.tzname[0] == place;
  bool tzname1_allowed = false;
  for (const char* place : tzname1_places) tzname1_allowed = tzname1_allowed || after.tzname[1] == place;
  require(tzname0_allowed && tzname1_allowed, "tzname points at one of its allowed places");

  // Names compare as strings: bytes after a name's zero byte are not part of it.
  require(std::strcmp(after.std_name.data(), expected.std_name.data()) == 0, "standard name as the grammar reads it");
  require(std::strcmp(after.dst_name.data(), expected.dst_name.data()) == 0, "daylight name as the grammar reads it");
  require(after.offset_minutes == expected.offset_minutes && after.timezone == expected.timezone,
          "offset as the grammar reads it");
  require(after.daylight == expected.daylight, "daylight as the grammar reads it");
  require(after.rule == expected.rule, "rule as the grammar reads it");
  require(after.tzname[0] == expected.tzname[0] && after.tzname[1] == expected.tzname[1],
          "tzname as the grammar reads it");
}

void check_text(const timelib::tm& value) {
  const timelib::tm copy = value;
  const char* text = timelib::asctime(&copy);
  require(text != nullptr && std::strlen(text) == 25, "asctime of a reading is 25 characters");
  const varnel_fuzz::asctime_text expected = varnel_fuzz::expected_asctime(copy);
  require(std::memcmp(text, expected.data(), expected.size()) == 0, "asctime of a reading equals the model");
}

void check_instant(const timelib::tz_rules& rules, std::int64_t instant) {
  if (instant < INT32_MIN || instant > INT32_MAX) return;
  const auto t = static_cast<timelib::time_t>(instant);
  if (const timelib::tm* universal = varnel_fuzz::checked_gmtime(t)) check_text(*universal);
  if (const timelib::tm* local = varnel_fuzz::checked_localtime(rules, t)) check_text(*local);
}

void check_conversions(const timelib::tz_rules& rules) {
  for (const std::int64_t t : {0, 1, 1000000000, INT32_MAX, -1, -2, INT32_MIN}) check_instant(rules, t);
  const std::int64_t offset = varnel_fuzz::expected_offset(rules);
  const std::int64_t shift = rules.dst_shift;
  for (const std::int64_t year : {1970, 1997, 2037}) {
    const varnel_fuzz::change_days days = varnel_fuzz::change_days_of(rules, year);
    const std::int64_t year_start = varnel_fuzz::days_before_year(year) * varnel_fuzz::seconds_per_day;
    const std::int64_t start = year_start + days.start * varnel_fuzz::seconds_per_day + rules.dst_start_time + offset;
    const std::int64_t end = year_start + days.end * varnel_fuzz::seconds_per_day + rules.dst_end_time - shift + offset;
    for (const std::int64_t change : {start, end}) {
      for (const std::int64_t t : {change - 1, change, change + shift - 1, change + shift}) check_instant(rules, t);
    }
  }
}

// Sets the environment to the look-alike entries and `tz_entry` (none when
// null), runs tzset() and checks what it did against the grammar's reading
// of `value`.
void set_and_check(const char* tz_entry, const char* value, std::size_t length, const load_state& load) {
  const char* const entries[] = {"T=UTC0", "TZZ=JST-9", "tz=CET-1", tz_entry, nullptr};
  timelib::fill_environment_table(entries);
  const settings before = current_settings();
  const settings expected = after_tzset(before, value, length, load);
  timelib::tzset();
  check_settings(before, expected, load);
  check_conversions(timelib::working_tz_rules);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const load_state load = capture_load_state();
  restore(load);

  constexpr int max_values = 4;
  char* blocks[max_values] = {};
  std::size_t next = 0;
  for (int i = 0; i < max_values && next <= size; ++i) {
    const void* zero = next < size ? std::memchr(data + next, 0, size - next) : nullptr;
    const std::size_t length = zero != nullptr
                                   ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - (data + next))
                                   : size - next;
    char* entry = static_cast<char*>(std::malloc(3 + length + 1));
    require(entry != nullptr, "memory for the TZ entry");
    blocks[i] = entry;
    std::memcpy(entry, "TZ=", 3);
    if (length > 0) std::memcpy(entry + 3, data + next, length);
    entry[3 + length] = '\0';
    next += length + 1;
    set_and_check(entry, entry + 3, length, load);
  }
  set_and_check(nullptr, "", 0, load);  // unset reads as empty

  // The table must not outlive the strings it points at.
  const char* const no_entries[] = {nullptr};
  timelib::fill_environment_table(no_entries);
  for (char* block : blocks) std::free(block);
  return 0;
}
