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

#include "timelib/civil.h"
#include "timelib/classic/time_to_tm.h"  // IWYU pragma: export
#include "timelib/core/clock_reading.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/rules.h"
#include "timelib/timelib.h"
#include "timelib/zone_rules.h"

namespace timelib {

// ---- time-zone settings -------------------------------------------------

// The writable name buffers of working_tz_rules: three characters and a zero
// byte each. Only tzset() writes them.
extern char working_std_name[4];
extern char working_dst_name[4];
extern char working_utc_name[4];

// Calls visit(field of `record`, field of `settings`) for each of the nine
// rule fields: the one place the classic record's rule is paired with the
// reader's, so that a copy either way takes every field, and the right one.
// Either side may be const.
template <typename Record, typename Settings, typename Visit>
constexpr void for_each_rule_field(Record& record, Settings& settings, Visit visit) {
  visit(record.dst_start_month, settings.start.month);
  visit(record.dst_start_week, settings.start.week);
  visit(record.dst_start_day, settings.start.day);
  visit(record.dst_start_time, settings.start.time);
  visit(record.dst_end_month, settings.end.month);
  visit(record.dst_end_week, settings.end.week);
  visit(record.dst_end_day, settings.end.day);
  visit(record.dst_end_time, settings.end.time);
  visit(record.dst_shift, settings.shift);
}

// The rule of `from` into `to`: every rule field, and nothing else.
constexpr void copy_rule(const detail::tz_settings& from, tz_rules& to) {
  for_each_rule_field(to, from, [](std::int32_t& field, std::int32_t value) { field = value; });
}
constexpr void copy_rule(const tz_rules& from, detail::tz_settings& to) {
  for_each_rule_field(from, to, [](std::int32_t value, std::int32_t& field) { field = value; });
}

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
