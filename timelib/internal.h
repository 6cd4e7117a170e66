// SPDX-License-Identifier: MIT
// Internal operations of timelib and the seams over the platform.
//
// Not part of the installed interface: the library's own sources, its tests,
// fuzzers and benchmarks use these to reach single steps of a conversion and
// to replace a platform call with a scripted one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "timelib/core/civil.h"
#include "timelib/core/clock_reading.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/rules.h"
#include "timelib/timelib.h"

namespace timelib {

// ---- time-zone settings -------------------------------------------------

// The writable name buffers of working_tz_rules: three characters and a zero
// byte each. Only tzset() writes them.
extern char working_std_name[4];
extern char working_dst_name[4];
extern char working_utc_name[4];

// Rebuilds environment_table from a null-terminated array of NAME=value
// strings, which must outlive the table; nothing is copied. Start-up calls it
// once with the process environment; tests call it with a fixture. If the
// list of pointers can't be allocated the table is left empty, so every
// lookup finds nothing.
void fill_environment_table(const char* const* strings);

// ---- the heap ------------------------------------------------------------

// Where tm_buffer and asctime_buffer come from; std::malloc unless a test
// puts a failing request here. A null answer leaves the buffer absent, and
// the next call that needs it asks again.
using heap_request = void* (*)(std::size_t size);
extern heap_request heap_allocate;

// ---- daylight-saving rules --------------------------------------------------

// Days of a common year before each month; entry 12 is the year's length.
// From March on a leap year adds one. The calendar's own table.
using civil::days_before_month;

// The start and the end of daylight time as days of one year (from 0). Not
// clamped to the year: a rule can name a day past the end of its month, and
// in December past the end of the year (up to 371), which then never equals
// a day of the year.
struct dst_change {
  std::int32_t start_day;
  std::int32_t end_day;
};

// The change days of `rules` in one year. The year is described by `leap`
// (1 or 0) and `year_base_day`, the day number (days since 1904-01-01) of
// 31 December of the year before.
//
// tzset() stores only rules whose month, week and day are in range. A record
// built another way may hold anything: a month outside [1, 12] is taken as
// the nearest month, as it indexes days_before_month; any week and day go
// into the formula as they are, its sums wrapping at 32 bits (a week of
// 10 names a day ten weeks on, past the month and perhaps the year).
dst_change dst_change_days(const tz_rules& rules, std::int32_t leap, std::int32_t year_base_day);

// The same for a year given by the weekday of its 1 January (Sunday = 0),
// which a conversion has at hand.
inline dst_change dst_change_days_of_year(const tz_rules& rules, std::int32_t leap, std::int32_t first_weekday) {
  // Only the month indexes a table; see dst_change_days(). One unsigned
  // comparison lets the months tzset() stores through unchanged.
  const auto in_table = [](std::int32_t month) {
    return static_cast<std::uint32_t>(month) - 1u < 12u ? month : std::clamp(month, 1, 12);
  };
  const std::int32_t start_month = in_table(rules.dst_start_month);
  const std::int32_t end_month = in_table(rules.dst_end_month);
  return {
      rules::change_day(start_month, rules.dst_start_week, rules.dst_start_day, leap, first_weekday),
      rules::change_day(end_month, rules.dst_end_week, rules.dst_end_day, leap, first_weekday),
  };
}

// The daylight-saving state of `day_of_year` at `seconds` after its midnight
// on the standard-time scale under `rules`: dst_standard, dst_start_window,
// dst_in_force, or, only when report_end_window is true, dst_end_window. The
// rule's times and shift may hold any 32-bit value; they are compared exactly.
inline std::int32_t classify_dst(const tz_rules& rules, std::int32_t start_day, std::int32_t end_day,
                                 std::int32_t day_of_year, std::int32_t seconds, bool report_end_window) {
  return rules::classify(start_day, end_day, day_of_year, seconds,
                         {rules.dst_start_time, rules.dst_end_time, rules.dst_shift}, report_end_window);
}

// ---- calendar conversion ------------------------------------------------------

// The offset used by local conversions when utc_offset_minutes lies outside
// one day either way: five hours west. The rule engine's, re-exported.
using detail::fallback_utc_offset;

// The seconds west of universal time that local conversions under `rules`
// use: utc_offset_minutes * 60 within [-1440, 1440] minutes, else the fallback.
inline std::int32_t local_utc_offset(const tz_rules& rules) {
  return detail::conversion_offset_west(rules.utc_offset_minutes);
}

// The record that gmtime() and localtime() fill; null until first needed.
extern tm* tm_buffer;

// Converts *value minus `offset` seconds into `out` under `rules`. apply_dst
// makes the daylight-saving decision of a local conversion; clock_reading
// says the value is a local clock reading rather than an instant, which
// reports the doubled hour as dst_end_window and moves only a skipped
// reading. Returns null, with `out` untouched, for a null pointer, -1, or a
// value minus offset outside [0, 2147483647].
inline tm* time_to_tm(const tz_rules& rules, const time_t* value, tm* out, std::int32_t offset, bool apply_dst,
                      bool clock_reading);

// local_tm_to_time() of timelib.h under `rules`, which it reads and nothing else.
time_t local_tm_to_time(const tz_rules& rules, tm* reading);

// ---- clock reading -------------------------------------------------------------

// What time() makes of a clock reading under `rules`: the reading is local
// time, converted as local_tm_to_time() converts a reading marked
// dst_from_clock. -1 when it can't be.
time_t clock_time(const tz_rules& rules, const clock_reading& reading);

// ---- text form -----------------------------------------------------------------

// The weekday names, then the month names, four characters each.
inline constexpr char asctime_names[] = "Sun Mon Tue Wed Thu Fri Sat Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";
static_assert(sizeof asctime_names == 19 * 4 + 1);

// The 26-byte text that asctime() fills; null until first needed.
extern char* asctime_buffer;

}  // namespace timelib

// The conversion itself, inline.
#include "timelib/time_to_tm.h"  // IWYU pragma: export
