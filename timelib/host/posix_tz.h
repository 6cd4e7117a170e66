// The POSIX TZ string at the end of a zone file: the rules that hold after
// the file's last transition. Only the offsets matter here, so the zone names
// are checked for their form and skipped.
#pragma once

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

struct posix_zone {
  std::int32_t standard_offset_east;
  bool has_daylight_time;
  std::int32_t daylight_offset_east;
  rule_date daylight_start;
  rule_date daylight_end;
};

// std offset [dst [offset] [,start[/time],end[/time]]] in [begin, end).
// False when the text breaks the grammar or a value is out of its range.
bool parse_posix_zone(const unsigned char* begin, const unsigned char* end, posix_zone& zone);

// Offset east of universal time at `instant` (seconds since 1970, no leap
// seconds) under `zone`.
std::int32_t posix_zone_offset_at(const posix_zone& zone, std::int64_t instant);

}  // namespace timelib::posix_tz
