// Time-zone settings: the rule records, the public globals, the environment
// table and tzset() with its TZ grammar.

#include <cstdint>
#include <cstdlib>

#include "timelib/internal.h"
#include "timelib/timelib.h"

extern "C" char** environ;

namespace timelib {

char working_std_name[4] = "EST";
char working_dst_name[4] = "EDT";
char working_utc_name[4] = "UTC";

namespace {

// EST5EDT: five hours west, daylight time one hour ahead from the first
// Sunday in April at 01:00 to the last Sunday in October at 02:00.
constexpr tz_rules builtin_rules_named(const char* std_name, const char* dst_name, const char* utc_name) {
  return {
      .utc_offset_minutes = 300,
      .std_name = std_name,
      .dst_name = dst_name,
      .dst_start_month = 4,
      .dst_end_month = 10,
      .dst_start_week = 1,
      .dst_end_week = -1,
      .dst_start_day = 0,
      .dst_end_day = 0,
      .dst_start_time = 3600,
      .dst_end_time = 7200,
      .dst_shift = 3600,
      .utc_name = utc_name,
  };
}

}  // namespace

const tz_rules builtin_tz_rules = builtin_rules_named("EST", "EDT", "UTC");

// Holds the built-in values from load on without copying them at run time,
// so a process that never calls tzset() has nothing to set up.
tz_rules working_tz_rules = builtin_rules_named(working_std_name, working_dst_name, working_utc_name);

const tz_rules* active_tz_rules = &builtin_tz_rules;

std::int32_t timezone = 18000;
std::int32_t daylight = 1;
const char* tzname[2] = {"EST", "EDT"};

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

// Our own character tests: <cctype> is undefined for bytes above 127 in a
// plain char, and TZ may hold any byte.
constexpr bool is_tz_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// TZ numbers wrap at 32 bits by definition. Unsigned arithmetic gives the
// wrap without overflow; the conversion back is modular since C++20.
constexpr std::uint32_t bits(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}
constexpr std::int32_t wrapped(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

// number = [,{space}][+|-]{digit}
std::int32_t parse_tz_number(const char* text, const char** end, bool field_mode) {
  const char* cursor = text;
  if (field_mode) {
    if (*cursor != ',') return 0;
    ++cursor;
    while (is_tz_space(*cursor)) ++cursor;
  }

  bool negative = false;
  if (*cursor == '-') {
    negative = true;
    ++cursor;
  } else if (*cursor == '+') {
    ++cursor;
  }

  std::uint32_t value = 0;
  while (is_ascii_digit(*cursor)) {
    value = value * 10u + static_cast<std::uint32_t>(*cursor - '0');
    ++cursor;
  }
  *end = cursor;
  return wrapped(negative ? 0u - value : value);
}

namespace {

const char no_dst_name[] = "";

// Copies up to three characters and a zero byte; returns how many were copied.
std::size_t copy_zone_name(char (&buffer)[4], const char* text) {
  std::size_t copied = 0;
  while (copied < 3 && text[copied] != '\0') {
    buffer[copied] = text[copied];
    ++copied;
  }
  buffer[copied] = '\0';
  return copied;
}

// offset = [+|-]hh[:[+|-]mm[:[+|-]ss]]
//
// A sign belongs to its own component only: "-1:30" is -60 + 30 minutes. The
// minute value takes the seconds as (seconds + 30) / 60, truncated toward
// zero ("1:00:30" is 61 minutes, "0:00:-89" is 0, "0:00:-90" is -1), while
// `seconds` keeps them exact, so the two may disagree.
struct zone_offset {
  std::int32_t minutes;
  std::int32_t seconds;
};

const char* read_offset(const char* cursor, zone_offset& offset) {
  const std::int32_t hours = parse_tz_number(cursor, &cursor, false);
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  if (*cursor == ':') minutes = parse_tz_number(cursor + 1, &cursor, false);
  if (*cursor == ':') seconds = parse_tz_number(cursor + 1, &cursor, false);

  const std::int32_t rounded_minutes = wrapped(bits(seconds) + 30u) / 60;
  offset.minutes = wrapped(60u * bits(hours) + bits(minutes) + bits(rounded_minutes));
  offset.seconds = wrapped(3600u * bits(hours) + 60u * bits(minutes) + bits(seconds));
  return cursor;
}

// One change of time: its month, week, day and time of day.
struct change_rule {
  std::int32_t month;
  std::int32_t week;
  std::int32_t day;
  std::int32_t time;
};

struct dst_rule {
  change_rule start;
  change_rule end;
  std::int32_t shift;
};

// field = ,{space}[+|-]{digit}
// False when no comma introduced the field, that is, the field is missing.
bool read_field(const char*& cursor, std::int32_t& value) {
  const char* end = cursor;
  value = parse_tz_number(cursor, &end, true);
  const bool present = end != cursor;
  cursor = end;
  return present;
}

// side = ,month,week,day,time
bool read_change_rule(const char*& cursor, change_rule& side) {
  read_field(cursor, side.month);  // a missing month reads as 0 and fails
  if (side.month < 1 || side.month > 12) return false;
  if (!read_field(cursor, side.week) || side.week < -4 || side.week > 4) return false;
  if (!read_field(cursor, side.day)) return false;
  const bool day_of_month = side.week == 0;
  if (day_of_month ? side.day < 1 || side.day > 31 : side.day < 0 || side.day > 6) return false;
  return read_field(cursor, side.time);
}

// rule = side side ,shift <end of TZ>
bool read_rule(const char* cursor, dst_rule& rule) {
  return read_change_rule(cursor, rule.start) && read_change_rule(cursor, rule.end) && read_field(cursor, rule.shift) &&
         *cursor == '\0';
}

// The one place the rule fields change, so they change only all together.
void store_rule(const dst_rule& rule) {
  working_tz_rules.dst_start_month = rule.start.month;
  working_tz_rules.dst_start_week = rule.start.week;
  working_tz_rules.dst_start_day = rule.start.day;
  working_tz_rules.dst_start_time = rule.start.time;
  working_tz_rules.dst_end_month = rule.end.month;
  working_tz_rules.dst_end_week = rule.end.week;
  working_tz_rules.dst_end_day = rule.end.day;
  working_tz_rules.dst_end_time = rule.end.time;
  working_tz_rules.dst_shift = rule.shift;
}

// An unset or empty TZ restores the built-in names and offset, but not the
// rule fields: a rule stored by an earlier call stays in force.
void apply_unset_tz() {
  copy_zone_name(working_std_name, "EST");
  copy_zone_name(working_dst_name, "EDT");
  working_tz_rules.utc_offset_minutes = 300;
  timezone = 18000;
  daylight = 1;
}

}  // namespace

void tzset() {
  active_tz_rules = &working_tz_rules;

  const char* const value = getenv("TZ");
  if (value == nullptr || value[0] == '\0') {
    apply_unset_tz();
    return;
  }
  // One or two characters can't even name the zone: change nothing.
  if (value[1] == '\0' || value[2] == '\0') return;

  copy_zone_name(working_std_name, value);
  tzname[0] = working_std_name;

  // A name alone reads as an offset of 0 with no daylight time: an empty
  // offset consumes nothing and yields zero.
  zone_offset offset{};
  const char* cursor = read_offset(value + 3, offset);
  working_tz_rules.utc_offset_minutes = offset.minutes;
  timezone = offset.seconds;

  if (*cursor == '\0') {
    working_dst_name[0] = '\0';
    daylight = 0;
    tzname[1] = no_dst_name;
    return;
  }

  cursor += copy_zone_name(working_dst_name, cursor);
  tzname[1] = working_dst_name;
  daylight = 1;

  // Without a rule, or with one that fails a test, the rule fields keep what
  // they held: the built-in rule unless an earlier call stored another.
  dst_rule rule{};
  if (read_rule(cursor, rule)) store_rule(rule);
}

}  // namespace timelib
