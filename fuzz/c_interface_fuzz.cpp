// SPDX-License-Identifier: MIT
// Fuzzes the C interface against the zone value: any bytes as a value of
// either grammar, read by timelib_parse_tz() or timelib_parse_posix() into
// an array of any room, must give
//
//   - the count of the zone value's problems, and its first problems, as
//     many as there is room for, with the same bytes and codes; the array
//     past its room untouched;
//   - the zone value's local time, offset, state and name at every instant,
//     its instants for every local time either way, with the same kind, and
//     its changes either way, with the local times on both sides;
//   - the zone value's texts in both grammars;
//   - a date and time of day for every count of seconds, within their
//     ranges, that the calendar turns back into the same count.
//
// Input: a byte whose low bit chooses POSIX and whose next three bits give
// the room for problems (0 to 7), two bytes giving the value's length, the
// value, then instants as 64-bit numbers.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_check.h"
#include "timelib/core/civil.h"
#include "timelib/timelib_c.h"
#include "timelib/zone.h"

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;
using varnel_fuzz::require;

constexpr int max_instants = 8;
constexpr std::size_t max_room = 7;

std::int64_t count(sys_seconds t) {
  return t.time_since_epoch().count();
}

std::int64_t take_i64(varnel_fuzz::byte_reader& reader) {
  const std::uint64_t low = varnel_fuzz::take_u32(reader);
  const std::uint64_t high = varnel_fuzz::take_u32(reader);
  return static_cast<std::int64_t>(low | high << 32);
}

void check_reading(const timelib_local_time& got, const timelib::local_time_info& expected) {
  require(got.local == expected.time.time_since_epoch().count(), "the same local time");
  require(got.offset == expected.offset.count(), "the same offset");
  require(got.state == static_cast<int>(expected.state), "the same daylight state");
  require(std::string_view(got.name) == expected.name.view(), "the same name");
}

void check_problems(const timelib_problem (&problems)[max_room + 1], std::size_t room, std::size_t found,
                    const timelib::parsed_zone& parsed) {
  require(found == parsed.problems.size(), "as many problems as the zone value has");
  for (std::size_t i = 0; i < room && i < found; ++i) {
    const timelib::problem& expected = parsed.problems[i];
    require(problems[i].offset == expected.offset && problems[i].length == expected.length,
            "a problem concerns the same bytes");
    require(problems[i].code == static_cast<int>(expected.code), "a problem has the same code");
  }
  timelib_problem untouched;
  std::memset(&untouched, 0x5a, sizeof untouched);
  for (std::size_t i = room; i <= max_room; ++i) {
    require(std::memcmp(&problems[i], &untouched, sizeof untouched) == 0, "nothing is written past the room");
  }
}

void check_text(const timelib_zone& zone, int form, const std::optional<std::string>& expected) {
  char text[TIMELIB_TEXT_CAPACITY];
  std::size_t length = 0;
  const timelib_status status = timelib_zone_text(&zone, form, text, sizeof text, &length);
  if (!expected) {
    require(status == timelib_no_text && text[0] == '\0', "no text where the zone value has none");
    return;
  }
  require(status == timelib_ok && length == expected->size() && std::string_view(text) == *expected,
          "the zone value's text");
}

void check_split_time(std::int64_t t) {
  namespace civil = timelib::civil;
  timelib_civil_time time;
  require(timelib_split_time(t, &time) == timelib_ok, "split_time succeeds");
  require(time.month >= 1 && time.month <= 12 && time.day >= 1 && time.day <= 31, "a date in its ranges");
  require(time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
              time.second <= 59,
          "a time of day in its ranges");
  require(time.weekday >= 0 && time.weekday <= 6 && time.day_of_year >= 0 && time.day_of_year <= 365,
          "a weekday and a day of the year in their ranges");
  if (t > -(std::int64_t{1} << 62) && t < (std::int64_t{1} << 62)) {
    const std::int64_t days = civil::days_from_civil(time.year, time.month, time.day);
    require(days * civil::seconds_per_day + time.hour * 3600 + time.minute * 60 + time.second == t,
            "the date and time of day give the count back");
    require(civil::weekday_from_days(days) == time.weekday, "the weekday of that date");
  }
}

void check_instant(const timelib_zone& zone, const timelib::zone& value, std::int64_t t) {
  timelib_local_time local;
  require(timelib_to_local(&zone, t, &local) == timelib_ok, "to_local succeeds");
  check_reading(local, value.to_local(sys_seconds{seconds{t}}));

  const timelib::local_lookup found = value.lookup(local_seconds{seconds{t}});
  for (const int which : {timelib_earliest, timelib_latest}) {
    timelib_instant instant;
    require(timelib_to_sys(&zone, t, which, &instant) == timelib_ok, "to_sys succeeds");
    require(instant.kind == static_cast<int>(found.kind), "the same kind of local time");
    require(instant.instant == count(which == timelib_earliest ? found.earlier : found.later), "the same instant");
  }

  for (const bool next : {true, false}) {
    timelib_transition transition;
    const timelib_status status =
        next ? timelib_next_transition(&zone, t, &transition) : timelib_previous_transition(&zone, t, &transition);
    const sys_seconds from{seconds{t}};
    const std::optional<timelib::transition> expected =
        next ? value.next_transition(from) : value.previous_transition(from);
    require((status == timelib_ok) == expected.has_value(), "a change where the zone value has one");
    if (!expected) continue;
    require(transition.at == count(expected->at), "the same change");
    check_reading(transition.before, expected->before);
    check_reading(transition.after, expected->after);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader reader{data, size, 0};
  const std::uint8_t choice = varnel_fuzz::take_byte(reader);
  const bool posix = (choice & 1) != 0;
  const std::size_t room = (choice >> 1) & 7;
  const std::size_t wanted = varnel_fuzz::take_u16(reader);
  const std::size_t available = size - (reader.used < size ? reader.used : size);
  const std::size_t length = wanted < available ? wanted : available;
  const std::string value(reinterpret_cast<const char*>(data) + reader.used, length);
  reader.used += length;

  timelib_problem problems[max_room + 1];
  std::memset(problems, 0x5a, sizeof problems);
  timelib_zone zone;
  std::size_t found = 0;
  const timelib_status status = posix ? timelib_parse_posix(&zone, value.data(), value.size(), problems, room, &found)
                                      : timelib_parse_tz(&zone, value.data(), value.size(), problems, room, &found);
  require(status == timelib_ok, "parsing succeeds");
  const timelib::parsed_zone parsed = posix ? timelib::parse_posix_zone(value) : timelib::parse_zone(value);
  check_problems(problems, room, found, parsed);

  check_text(zone, timelib_tz_text, parsed.value.tz_text());
  check_text(zone, timelib_tz_text_names_cut, parsed.value.tz_text(timelib::name_fit::cut));
  check_text(zone, timelib_posix_text, parsed.value.posix_text());

  for (int i = 0; i < max_instants && !varnel_fuzz::exhausted(reader); ++i) {
    const std::int64_t t = take_i64(reader);
    check_instant(zone, parsed.value, t);
    check_split_time(t);
  }
  return 0;
}
