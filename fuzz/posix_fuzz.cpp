// SPDX-License-Identifier: MIT
// Fuzzes parse_posix_zone() with any bytes as a POSIX TZ string, then holds
// whatever zone comes out to the properties of every zone value
// (fuzz/zone_properties.h):
//
//   - every problem lies within the text and they come in byte order;
//   - a text read whole, or with no more wrong than a name cut to what the
//     library keeps, writes itself back with posix_text(), which reads back
//     whole to an equal zone; a text that stops early gives standard time
//     alone, without daylight time;
//   - tz_text() and tz_text(name_fit::cut), where there is one, read back
//     through parse_zone() to a zone that agrees at every instant of 1960 to
//     2040 and of a century the input chooses (the cut one in local time);
//   - lookup() finds each instant tried, and the transitions either side of
//     it are found again from each other; at the ends of the 64-bit range
//     every conversion answers and holds together as far as the range lets
//     it;
//   - each C library's reading (timelib/c_library.h) keeps its problems
//     within the text, and where it says a library reads the string as
//     written, the local time that library shows is the zone's at each
//     instant tried in the years the reading looked at.
//
// Input: two bytes giving the text's length, the text, then instants as
// 32-bit numbers, each used as it is, in minutes (some 4000 years either
// way) and in hours times five (past the years 1 to 9999).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/zone_properties.h"
#include "timelib/c_library.h"
#include "timelib/zone.h"

namespace {

using varnel_fuzz::require;

constexpr int max_instants = 16;

// A problem after which the reading went on: the name it cut is all that is
// wrong.
bool reads_on_after(const timelib::problem& problem) {
  return problem.code == timelib::problem_code::posix_name_too_long;
}

// The years each library's reading is checked over: where its claim of a
// string read as written holds.
constexpr std::int64_t library_first_year = 1990;
constexpr std::int64_t library_last_year = 2037;
constexpr std::int64_t library_first_instant = 631238400;  // 1990-01-02
constexpr std::int64_t library_last_instant = 2145830400;  // 2037-12-31

void check_library_readings(const std::string& text, const timelib::zone& zone,
                            const std::vector<std::int64_t>& instants) {
  for (const timelib::c_library_traits& library : timelib::c_libraries()) {
    const timelib::c_library_reading reading =
        timelib::read_with(library.library, text, {}, library_first_year, library_last_year);
    for (const timelib::problem& problem : reading.problems) {
      require(problem.offset <= text.size() && problem.length <= text.size() - problem.offset,
              "a library's problem lies within the text");
    }
    for (const std::int64_t instant : instants) {
      const std::chrono::sys_seconds at{std::chrono::seconds{instant}};
      const timelib::local_time_info shown = timelib::c_library_local_time(library.library, reading.zone, at);
      if (!reading.as_written() || instant < library_first_instant || instant > library_last_instant) continue;
      const timelib::local_time_info meant = zone.to_local(at);
      require(shown.offset == meant.offset && shown.name == meant.name,
              "a library that reads the string as written shows its local time");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader input{data, size, 0};
  const std::size_t wanted = varnel_fuzz::take_u16(input);
  const std::size_t length = wanted < size - input.used ? wanted : size - input.used;
  const std::string text(reinterpret_cast<const char*>(data + input.used), length);
  input.used += length;

  const timelib::parsed_zone parsed = timelib::parse_posix_zone(text);
  varnel_fuzz::check_problems(parsed.problems, text.size());
  const timelib::zone& zone = parsed.value;
  require(zone.kind() == timelib::zone_kind::posix, "a POSIX string gives a POSIX zone");
  require(zone.posix().has_value(), "a POSIX zone has its rules");

  bool whole = true;
  for (const timelib::problem& problem : parsed.problems) whole = whole && reads_on_after(problem);
  const std::optional<std::string> written = zone.posix_text();
  if (whole) {
    require(written.has_value(), "a string read whole writes itself back");
  } else {
    require(!zone.has_daylight_time(), "a string that stops early gives standard time alone");
  }
  if (written) {
    const timelib::parsed_zone back = timelib::parse_posix_zone(*written);
    require(back.problems.empty(), "posix_text() reads back whole");
    require(back.value == zone, "posix_text() reads back to an equal zone");
    require(back.value.posix_text() == written, "posix_text() of what it wrote is what it wrote");
  }

  std::uint32_t window = 0;
  std::vector<std::int64_t> instants;
  for (int i = 0; i < max_instants && !varnel_fuzz::exhausted(input); ++i) {
    const std::int32_t raw = varnel_fuzz::take_i32(input);
    if (i == 0) window = static_cast<std::uint32_t>(raw);
    for (const std::int64_t instant : {std::int64_t{raw}, std::int64_t{raw} * 60, std::int64_t{raw} * 3600 * 5}) {
      varnel_fuzz::check_conversions(zone, instant);
      varnel_fuzz::check_transitions(zone, instant);
    }
    instants.push_back(raw);
  }
  check_library_readings(text, zone, instants);
  varnel_fuzz::check_extremes(zone);
  varnel_fuzz::check_text_round_trips(zone, 1960, 2040);
  const std::int64_t first_year = varnel_fuzz::century_from(window);
  varnel_fuzz::check_text_round_trips(zone, first_year, first_year + 99);
  return 0;
}
