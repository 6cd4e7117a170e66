// SPDX-License-Identifier: MIT
// timelib/c_library.h: how the C libraries that devices run read a POSIX TZ
// string, and the local time each then shows.
//
// A string can be right and still be misread where it is used: a device
// sets TZ and calls its own C library's tzset() and localtime_r(). Each
// library's reading, as measured on glibc 2.36 and musl 1.2.3 natively and
// on newlib 3.3.0, newlib-nano and picolibc 1.8 on a Cortex-M3, is one row
// of the table below; read_with() applies it to a string:
//
//   timelib::read_with(timelib::c_library::newlib, "<+03>-3")
//   // not as written: {"<", 3 h west, daylight ">" 3 h east, M3.2.0/2 to M11.1.0/2},
//   //   problems {0, 5, libc_quoted_name, ...}
//   timelib::read_with(timelib::c_library::glibc, "<+03>-3").as_written()   // true
//
// The year of a change: every library here works out the changes of the
// year of universal time an instant falls in, not of its local year, so a
// change that falls in another year of universal time (a rule at the turn
// of the year, "EST5EDT,0/0,J365/25") is reached a year off. The reading
// says so, and c_library_local_time() shows what the library shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "timelib/zone.h"

namespace timelib {

enum class c_library : std::uint8_t { glibc, musl, newlib, newlib_nano, picolibc };

// ---- each library's reading, in one table -------------------------------------------

// What a library does with a value it can't read as a POSIX TZ string.
enum class c_library_fallback : std::uint8_t {
  zone_file,       // reads a zone file of that name (when the device has one), else universal time
  universal_time,  // universal time, with empty names
  keeps_previous,  // keeps the previous value's offsets and rule, taking the name it read
};

// Where a library's unquoted name ends.
enum class c_library_names : std::uint8_t {
  letters,        // at the first byte that is not a letter, as POSIX says
  up_to_a_digit,  // at the first digit, sign or comma: "<" and "Europe/Ber" are names
};

// What a name longer than the library keeps does.
enum class c_library_long_name : std::uint8_t {
  kept,     // whole, of any length
  cut,      // its first bytes are kept, and reading goes on after the whole name
  split,    // its first bytes are kept, and reading goes on right after them, inside the name
  refused,  // the whole value is refused: the library falls back
};

// The rule a library gives a daylight name without one.
enum class c_library_missing_rule : std::uint8_t {
  us_rule,       // M3.2.0/2,M11.1.0/2, as POSIX strings read
  zero_dates,    // both changes on 1 January at 00:00: daylight time all year but an hour
  machine_file,  // from the machine's posixrules zone file, which this table can't predict
};

struct c_library_traits {
  c_library library;
  std::string_view name;      // "newlib-nano", as --libc takes it
  std::string_view measured;  // the version the row was measured on
  bool quoted_names;          // reads "<+03>"
  std::uint8_t shortest_name;
  std::uint8_t longest_name;  // 0: no limit
  c_library_names names;
  c_library_long_name long_name;
  c_library_fallback fallback;
  c_library_missing_rule missing_rule;
  bool negative_time_at_new_year;  // a change time below 0 falls on 1 January at 00:00 universal time
  bool same_offsets_no_daylight;   // a daylight offset equal to the standard one shows standard time only
  bool leap_year_starts_late;      // the first second of a leap year counts in the year before
};

std::span<const c_library_traits> c_libraries() noexcept;
const c_library_traits& traits_of(c_library library) noexcept;
// By its name as traits give it; none for another.
std::optional<c_library> c_library_named(std::string_view name) noexcept;

// ---- a library's reading of a value ---------------------------------------------------

// One change as a library keeps it.
struct c_library_change {
  posix_date date;
  bool at_new_year;  // falls on 1 January at 00:00 universal time, whatever `date` says
  bool operator==(const c_library_change&) const = default;
};

// A zone as a library keeps it after tzset(). Offsets east of universal
// time, in seconds; a library with no limit on hours can hold far more
// than a day.
struct c_library_zone {
  std::string standard_name;
  std::int64_t standard_offset = 0;
  bool has_daylight_time = false;
  std::string daylight_name;
  std::int64_t daylight_offset = 0;
  c_library_change start{};
  c_library_change end{};
  bool operator==(const c_library_zone&) const = default;
};

enum class c_library_outcome : std::uint8_t {
  rules,      // `zone` holds what the library shows
  zone_file,  // the library reads the zone file named by the value (its local time is that file's)
  unknown,    // the library's reading can't be told from here; the problems say why
};

struct c_library_reading {
  c_library library;
  c_library_outcome outcome;
  c_library_zone zone;            // for rules
  std::vector<problem> problems;  // empty when the library reads the string as written
  bool as_written() const noexcept { return problems.empty(); }
};

// How `library` reads TZ set to `tz` after `before` was in force (what
// newlib keeps from it; by default universal time without a name). A string that
// is not a POSIX TZ string carries the POSIX reader's problems beside the
// library's, whatever the library makes of it. The years say
// where a change at the turn of the year matters: a rule whose changes in
// any of them fall in another year of universal time is not as written.
c_library_reading read_with(c_library library, std::string_view tz, const c_library_zone& before = {},
                            std::int64_t first_year = 1970, std::int64_t last_year = 2100);

// The local time `library` shows at `instant` for a zone as it keeps it:
// the offset, the daylight flag and the name, as localtime_r() gives them.
local_time_info c_library_local_time(c_library library, const c_library_zone& zone,
                                     std::chrono::sys_seconds instant) noexcept;

// The instants at which a library starts and ends daylight time in `year`
// of universal time, as it works them out: {start, end}.
std::pair<std::chrono::sys_seconds, std::chrono::sys_seconds> c_library_changes(const c_library_zone& zone,
                                                                                std::int64_t year) noexcept;

// A zone as a library keeps it, in words: "\"<\" 3:00 west; daylight \">\" 3:00 east
// from M3.2.0/2 to M11.1.0/2".
std::string c_library_zone_text(const c_library_zone& zone);

}  // namespace timelib
