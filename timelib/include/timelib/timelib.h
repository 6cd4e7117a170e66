// SPDX-License-Identifier: MIT
// timelib: a small time library with its own reading of TZ.
//
// The library keeps one set of time-zone rules for the whole process, read
// from the TZ environment variable by tzset(), and converts 32-bit calendar
// times to broken-down universal and local time under those rules. It never
// consults the host's zone database or the host's reading of TZ.
//
// TZ grammar, read left to right; every part after the first may be missing:
//
//   TZ     = std offset dst rule
//   std    = exactly three characters, whatever they are
//   offset = [+|-]hh[:[+|-]mm[:[+|-]ss]]   hours west of universal time
//   dst    = up to three characters, whatever they are
//   rule   = ,sm,sw,sd,st,em,ew,ed,et,shift
//
// The nine rule numbers give the start and the end of daylight time: month
// (1..12), week (1..4 counts Sundays from the month's start, -1..-4 from its
// end, 0 makes the day a day of the month), day (0..6 days after that Sunday,
// or 1..31 with week 0), time (seconds after midnight), and the shift in
// seconds. White space may follow each comma. For example
//
//   CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600
//
// is one hour east of universal time, with daylight time one hour ahead from
// the last Sunday in March at 02:00 to the last Sunday in October at 03:00.
//
// An unset or empty TZ sets the names "EST" and "EDT" and five hours west,
// and leaves the daylight-saving dates as they are: the built-in ones (the
// first Sunday in April at 01:00 to the last Sunday in October at 02:00)
// unless an earlier tzset() stored a rule of its own. A rule that fails any
// test is dropped whole: the names and offset before it still take effect,
// and the rule fields keep what they held before.
//
// Nothing here is thread-safe: the settings and the two result buffers are
// process-wide and unguarded. timelib/zone.h holds the same rules as a value
// that any thread may use, with 64-bit time and an account of what it made
// of its TZ value; tzset() reads TZ with the same reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/daylight_state.h"

namespace timelib {

// Seconds since 1970-01-01 00:00:00 UTC, 32 bits wide; -1 means "no time".
using time_t = std::int32_t;
static_assert(sizeof(time_t) == 4);

// Daylight-saving states, the values of tm::tm_isdst (dst_no_zone,
// dst_standard, dst_start_window, dst_in_force, dst_end_window and the
// input marker dst_from_clock): timelib/daylight_state.h. A value above 0
// means daylight time is in force.

// The years whose clock readings time() and local_tm_to_time() convert:
// first_clock_year and last_clock_year in timelib/zone_clock.h.

// Broken-down time.
struct tm {
  std::int32_t tm_sec;    // [0, 59]
  std::int32_t tm_min;    // [0, 59]
  std::int32_t tm_hour;   // [0, 23]
  std::int32_t tm_mday;   // [1, 31]
  std::int32_t tm_mon;    // [0, 11]
  std::int32_t tm_year;   // years since 1900, [70, 138]
  std::int32_t tm_wday;   // [0, 6], Sunday first
  std::int32_t tm_yday;   // [0, 365]
  std::int32_t tm_isdst;  // one of the dst_* states
};

// One set of time-zone rules. The nine fields from dst_start_month to
// dst_shift are the daylight-saving rule; they change only all together.
struct tz_rules {
  std::int32_t utc_offset_minutes;  // universal time = local standard time + this
  const char* std_name;             // at most three characters
  const char* dst_name;             // empty: the zone has no daylight time
  std::int32_t dst_start_month;     // [1, 12]
  std::int32_t dst_end_month;       // [1, 12]
  std::int32_t dst_start_week;      // [-4, 4]
  std::int32_t dst_end_week;        // [-4, 4]
  std::int32_t dst_start_day;       // [0, 6], or [1, 31] when the week is 0
  std::int32_t dst_end_day;         // as dst_start_day
  std::int32_t dst_start_time;      // standard-time seconds after midnight
  std::int32_t dst_end_time;        // daylight-time seconds after midnight
  std::int32_t dst_shift;           // seconds daylight time is ahead
  const char* utc_name;             // "UTC"; never changed, never read
};

// The rules used before the first tzset(): EST5EDT, first Sunday in April at
// 01:00 to last Sunday in October at 02:00, one hour ahead.
extern const tz_rules builtin_tz_rules;

// The rules that tzset() writes. Holds the built-in values from program load;
// its names live in 4-byte buffers of its own.
extern tz_rules working_tz_rules;

// The rules in force: builtin_tz_rules until the first tzset(), which points
// it at working_tz_rules for good.
extern const tz_rules* active_tz_rules;

// Seconds west of universal time of standard time, to the second. Written
// only by tzset(); conversions use utc_offset_minutes instead.
extern std::int32_t timezone;

// 1 when the zone has a daylight-time name, else 0. Written only by tzset().
extern std::int32_t daylight;

// The standard and the daylight-time name. Callers read, never own, them.
extern const char* tzname[2];

// The process environment as it stood when the program started: pointers to
// the NAME=value strings in place, in the order the system gave them. Filled
// before main() runs; later changes to the process environment are not seen.
struct environment_list {
  const char* const* entries;
  std::size_t count;
};
extern environment_list environment_table;

// The value of the first environment_table entry named `name` (exact, case
// sensitive), or null when there is none or `name` is null.
const char* getenv(const char* name);

// Reads TZ and sets active_tz_rules, working_tz_rules, timezone, daylight and
// tzname. Malformed input is never reported: see the grammar above for what
// each kind of flaw leaves behind.
void tzset();

// Universal time of *value in the shared record tm_buffer, tm_isdst 0.
// Null for a null pointer, for -1 and for any other negative value, or when
// the record can't be obtained from the heap (the next call asks again).
tm* gmtime(const time_t* value);

// Local time of *value under the active rules, in the same shared record that
// gmtime() fills, so each call overwrites the other's result. tm_isdst is
// dst_no_zone when TZ names no daylight time, else dst_standard,
// dst_start_window or dst_in_force. Null for a null pointer, for -1, when the
// local standard time falls before 1970-01-01 00:00:00 or after the last
// second a time_t can hold, or when the record can't be obtained from the
// heap (the next call asks again). In a zone east of universal time a small
// negative value other than -1 still has a local time.
tm* localtime(const time_t* value);

// The current calendar time. The machine's clock is read as the wall clock of
// the zone the machine is set to, and that reading is then interpreted under
// the active rules, as local_tm_to_time() does: it is universal time when TZ
// describes the same zone as the machine. -1 when the clock can't be read or
// its reading can't be converted (a year outside 1970 to 2037, or a moment
// before the epoch). The result is also stored through a non-null pointer.
time_t time(time_t* destination);

// The calendar time of a local date and time under the active rules; the
// inverse of localtime() for every reading the clock shows once.
//
// tm_mon is first brought into [0, 11], whole years carried into tm_year,
// and both are written back; the day, hour, minute and second may be out of
// range and simply count on (day 32 of January is 1 February). Then every
// field is rewritten with the normalised reading and its state:
//   dst_no_zone      TZ names no daylight time;
//   dst_standard     standard time;
//   dst_start_window a reading the clock skips; the record shows it moved on
//                    by dst_shift, and the result is taken as standard time;
//   dst_in_force     daylight time;
//   dst_end_window   a reading the clock shows twice.
// For a doubled reading the tm_isdst passed in decides: dst_standard takes
// the later, standard-time instant and leaves dst_standard; dst_from_clock
// takes the earlier, daylight-time instant and leaves dst_in_force; any other
// value takes the daylight-time instant and leaves dst_end_window.
//
// -1 for a null pointer, a year outside 1970 to 2037, a result before the
// epoch, or fields so far out of range that the sum leaves time_t.
time_t local_tm_to_time(tm* reading);

// The fixed 26-byte text form of a broken-down time:
//   "Mon Apr 14 09:05:07 1997\n"
// weekday and month names, day of month with a blank for a leading zero,
// hours, minutes and seconds as two digits each, the year as four digits
// (leading zeros below 1000), a line feed and a zero byte. No field is
// checked: every value takes exactly its positions, so a year of 10000 shows
// as ":000". A weekday outside [0, 6] or a month outside [0, 11] has no name
// and shows as "???".
//
// Returns the one shared text buffer, overwritten by every call; null for a
// null argument, or when the buffer can't be obtained from the heap (the next
// call asks again).
char* asctime(const tm* value);

}  // namespace timelib
