// SPDX-License-Identifier: MIT
// The POSIX TZ string at the end of a zone file: the rules that hold after
// the file's last transition. The clock needs only the offsets; the names are
// kept, as spans of the text, for tools that show what a zone is called.
#pragma once

#include <cstddef>
#include <cstdint>

namespace timelib::posix_tz {

// The three ways a rule names the day of a change.
enum class rule_day_form {
  julian_no_leap,  // Jn: n in [1, 365], February 29 never counted
  zero_based,      // n: n in [0, 365], February 29 counted
  month_week_day,  // Mm.w.d: weekday d of week w (5 = last) of month m
};

struct rule_date {
  rule_day_form form;
  std::int32_t month;
  std::int32_t week;
  std::int32_t day;
  std::int32_t time_of_day;  // seconds, in the local time in force before the change
};

// A zone name as written, without the "<" and ">" that quote it; it points
// into the text that was parsed.
struct zone_name {
  const unsigned char* data;
  std::size_t length;
};

struct posix_zone {
  std::int32_t standard_offset_east;
  bool has_daylight_time;
  std::int32_t daylight_offset_east;
  rule_date daylight_start;
  rule_date daylight_end;
  zone_name standard_name;
  zone_name daylight_name;  // empty without daylight time
};

// std offset [dst [offset] [,start[/time],end[/time]]] in [begin, end).
// False when the text breaks the grammar or a value is out of its range.
bool parse_posix_zone(const unsigned char* begin, const unsigned char* end, posix_zone& zone);

// Offset east of universal time at `instant` (seconds since 1970, no leap
// seconds) under `zone`.
std::int32_t posix_zone_offset_at(const posix_zone& zone, std::int64_t instant);

// Whether daylight time is in force at `instant`; false without daylight time.
bool posix_zone_daylight_at(const posix_zone& zone, std::int64_t instant);

// The first instant after `instant` at which daylight time starts or ends,
// in `change`. False, with `change` untouched, for a zone without daylight
// time, or for an instant so far out (past 2^62 s) that the change can't be
// counted in 64 bits. A change may leave the state as it was: a zone in
// daylight time all year still names its start and end.
bool posix_zone_next_change(const posix_zone& zone, std::int64_t instant, std::int64_t& change);

}  // namespace timelib::posix_tz
