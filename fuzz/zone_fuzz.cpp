// SPDX-License-Identifier: MIT
// Fuzzes the zone value: any bytes as a TZ value for parse_zone(), then the
// properties that must hold for whatever rule comes out.
//
//   - every problem lies within the value and they come in byte order;
//   - lookup(to_local(t).time) holds t, and to_sys() of a unique local time
//     gives t back;
//   - the transition after t lies after it, and the one at or before that
//     transition is that transition; likewise the other way round, and
//     daylight time differs on the two sides of each;
//   - at the ends of the 64-bit range every conversion answers and holds
//     together as far as the range lets it, and the date texts are those
//     of an independent calendar;
//   - tzset() with the same value, from the library's state at load, makes
//     localtime() agree with to_local() at every 32-bit instant tried;
//   - tz_text() reads back to an equal zone, and posix_text() to a zone that
//     agrees at every instant of 1960 to 2040 and of a century the input
//     chooses (fuzz/zone_properties.h has these in full).
//
// Input: two bytes giving the value's length, the value, then instants as
// 32-bit numbers, each used as a 32-bit time_t and, scaled, as a 64-bit
// instant far from 1970 (the years 1 to 9999 and beyond).

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/zone_properties.h"
#include "tests/support/library_settings.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using varnel_fuzz::check_conversions;
using varnel_fuzz::check_transitions;
using varnel_fuzz::require;

constexpr int max_instants = 16;

// The library as the process loaded it, so each run's tzset() reads against
// the built-in rules, as parse_zone() does against a default zone.
const varnel_test::library_settings at_load = varnel_test::capture_library_settings();

// What localtime() left, against the zone: the same local time and state.
void check_classic(const timelib::zone& zone, timelib::time_t t) {
  const timelib::tm* classic = timelib::localtime(&t);
  if (classic == nullptr) return;
  const timelib::local_time_info local = zone.to_local(sys_seconds{seconds{t}});
  const std::int64_t reading = local.time.time_since_epoch().count();
  const std::int64_t days = reading >= 0 ? reading / 86400 : (reading - 86399) / 86400;
  const std::int64_t second_of_day = reading - days * 86400;
  require(static_cast<std::int32_t>(local.state) == classic->tm_isdst, "localtime's state is the zone's");
  require(classic->tm_hour * 3600 + classic->tm_min * 60 + classic->tm_sec == second_of_day,
          "localtime's time of day is the zone's");
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  require(static_cast<int>(date.year()) == classic->tm_year + 1900 &&
              static_cast<unsigned>(date.month()) == static_cast<unsigned>(classic->tm_mon + 1) &&
              static_cast<unsigned>(date.day()) == static_cast<unsigned>(classic->tm_mday),
          "localtime's date is the zone's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader input{data, size, 0};
  const std::size_t wanted = varnel_fuzz::take_u16(input);
  const std::size_t length = wanted < size - input.used ? wanted : size - input.used;
  const std::string value(reinterpret_cast<const char*>(data + input.used), length);
  input.used += length;

  const timelib::parsed_zone parsed = timelib::parse_zone(value);
  varnel_fuzz::check_problems(parsed.problems, value.size());
  const timelib::zone& zone = parsed.value;

  // The environment holds C strings: tzset() sees the value up to its first
  // zero byte, as parse_zone() reads it.
  const std::string entry = "TZ=" + std::string(value.c_str());
  const char* environment[] = {entry.c_str(), nullptr};
  varnel_test::restore_library_settings(at_load);
  timelib::fill_environment_table(environment);
  timelib::tzset();

  std::uint32_t window = 0;
  for (int i = 0; i < max_instants && !varnel_fuzz::exhausted(input); ++i) {
    const std::int32_t raw = varnel_fuzz::take_i32(input);
    if (i == 0) window = static_cast<std::uint32_t>(raw);
    check_classic(zone, raw);
    check_conversions(zone, raw);
    check_transitions(zone, raw);
    // The same number in minutes reaches some 4000 years either way, and in
    // hours (times a little more) past the years 1 to 9999.
    check_conversions(zone, std::int64_t{raw} * 60);
    check_transitions(zone, std::int64_t{raw} * 60);
    check_conversions(zone, std::int64_t{raw} * 3600 * 5);
  }
  timelib::fill_environment_table(nullptr);

  varnel_fuzz::check_extremes(zone);
  varnel_fuzz::check_text_round_trips(zone, 1960, 2040);
  const std::int64_t first_year = varnel_fuzz::century_from(window);
  varnel_fuzz::check_text_round_trips(zone, first_year, first_year + 99);
  return 0;
}
