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
//     ranges, the same as an independent calendar's, that the one calendar
//     turns back into the same count;
//   - all of the above at the ends of the 64-bit range too;
//   - a zone object filled with the value's bytes, over and over, and the
//     mark a parse function leaves: every function refuses it with
//     timelib_not_a_zone, writing nothing, or answers within its ranges.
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
#include "fuzz/civil_calendar.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/zone_properties.h"
#include "timelib/c/stored_zone.h"
#include "timelib/civil.h"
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
  const varnel_fuzz::civil_time expected = varnel_fuzz::civil_from_any_seconds(t);
  require(time.year == expected.year && time.month == expected.month && time.day == expected.day,
          "the date of the independent calendar");
  require(time.hour == expected.hour && time.minute == expected.minute && time.second == expected.second,
          "the time of day of the independent calendar");
  require(time.weekday == expected.weekday && time.day_of_year == expected.day_of_year,
          "the weekday and the day of the year of the independent calendar");
  require(civil::seconds_from_civil(time.year, time.month, time.day,
                                    time.hour * 3600 + time.minute * 60 + time.second) == t,
          "the date and time of day give the count back");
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

// Nothing of a refused call's answer is written.
template <typename Record>
void fill(Record& record) {
  std::memset(&record, 0x5a, sizeof record);
}
template <typename Record>
bool untouched(const Record& record) {
  Record fill_pattern;
  fill(fill_pattern);
  return std::memcmp(&record, &fill_pattern, sizeof record) == 0;
}

bool local_in_range(const timelib_local_time& local) {
  return local.state >= timelib_no_daylight_time && local.state <= timelib_daylight_time &&
         std::memchr(local.name, '\0', sizeof local.name) != nullptr;
}

// A zone object of any bytes that carries the mark: refused, with nothing
// written, or answered within the ranges, by every function alike.
void check_any_object(const timelib_zone& zone, std::int64_t t) {
  timelib_local_time local;
  fill(local);
  const timelib_status status = timelib_to_local(&zone, t, &local);
  require(status == timelib_ok || status == timelib_not_a_zone, "a zone object is taken or refused");
  const bool taken = status == timelib_ok;
  require(taken ? local_in_range(local) : untouched(local), "to_local answers within its ranges or writes nothing");
  for (const int which : {timelib_earliest, timelib_latest}) {
    timelib_instant instant;
    fill(instant);
    require(timelib_to_sys(&zone, t, which, &instant) == status, "to_sys takes or refuses the object alike");
    require(taken ? instant.kind >= timelib_local_unique && instant.kind <= timelib_local_repeated : untouched(instant),
            "to_sys answers within its ranges or writes nothing");
  }
  for (const bool next : {true, false}) {
    timelib_transition change;
    fill(change);
    const timelib_status found =
        next ? timelib_next_transition(&zone, t, &change) : timelib_previous_transition(&zone, t, &change);
    require(taken ? found == timelib_ok || found == timelib_no_transition : found == timelib_not_a_zone,
            "a transition is found, or none, or the object refused alike");
    require(found != timelib_ok || (local_in_range(change.before) && local_in_range(change.after)),
            "a transition's local times are within their ranges");
    require(found != timelib_not_a_zone || untouched(change), "a refused object gets no transition written");
  }
  for (const int form : {timelib_tz_text, timelib_tz_text_names_cut, timelib_posix_text}) {
    char text[TIMELIB_TEXT_CAPACITY];
    std::size_t length = 0;
    const timelib_status written = timelib_zone_text(&zone, form, text, sizeof text, &length);
    require(taken ? written == timelib_ok || written == timelib_no_text : written == timelib_not_a_zone,
            "a text is written, or none, or the object refused alike");
    require(written != timelib_ok || std::strlen(text) == length, "a text of the length given");
  }
}

void check_any_bytes(const std::string& bytes, const timelib_zone& parsed, std::int64_t t) {
  timelib_zone zone;
  for (std::size_t i = 0; i < sizeof zone.opaque.bytes; ++i) {
    zone.opaque.bytes[i] = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[i % bytes.size()]);
  }
  std::memcpy(zone.opaque.bytes + timelib::c_interface::mark_offset, &timelib::c_interface::filled_mark,
              sizeof timelib::c_interface::filled_mark);
  check_any_object(zone, t);
  // The parsed zone with one byte before the mark changed, both chosen by
  // the instant: mostly rules some reader could store, or out of range.
  const auto chosen = static_cast<std::uint64_t>(t);
  timelib_zone changed = parsed;
  changed.opaque.bytes[chosen % timelib::c_interface::mark_offset] = static_cast<unsigned char>(chosen >> 32);
  check_any_object(changed, t);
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

  std::int64_t first = 0;
  for (int i = 0; i < max_instants && !varnel_fuzz::exhausted(reader); ++i) {
    const std::int64_t t = take_i64(reader);
    if (i == 0) first = t;
    check_instant(zone, parsed.value, t);
    check_split_time(t);
  }
  for (const std::int64_t t : varnel_fuzz::extreme_instants) {
    check_instant(zone, parsed.value, t);
    check_split_time(t);
  }
  check_any_bytes(value, zone, first);
  return 0;
}
