// SPDX-License-Identifier: MIT
// The POSIX TZ grammar, as POSIX.1-2024 and the IANA zone files write it:
//
//   zone   = std offset [dst [offset] [,rule]]
//   name   = three or more letters, or "<" three or more letters, digits
//            and signs ">"
//   offset = [+|-]hh[:mm[:ss]]           hours 0 to 24, west of universal time
//   rule   = date[/time],date[/time]
//   date   = Jn | n | Mm.w.d             n 1 to 365, or 0 to 365 counting February 29;
//                                        month 1 to 12, week 1 to 5 (5 = last), weekday 0 to 6
//   time   = [+|-]hh[:mm[:ss]]           hours -167 to 167, 02:00 when left out
//
// A daylight name without a rule takes the US rule, M3.2.0,M11.1.0, as the
// C library applies it. The reader stops at the first byte that breaks the
// grammar and reports it; a name longer than the library keeps is cut and
// reported, and reading goes on. It obtains no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/core/problem_report.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// The part of the grammar a problem concerns, in problem_report::part.
enum class posix_part : std::uint8_t {
  standard_name,
  standard_offset,
  daylight_name,
  daylight_offset,
  start,
  end,
  hours,
  minutes,
  seconds,
  julian_day,
  zero_based_day,
  month,
  week,
  weekday,
};

// Reads `text` whole. True when it reads whole as a POSIX TZ string, with
// `rules` filled. Otherwise false, with the standard name and offset in
// `rules` as far as they were read (an offset not read is 0) and no
// daylight time; the sink, when there is one, has heard why.
bool read_posix(std::string_view text, posix_rules& rules, const problem_sink* sink) noexcept;

// The limits of the grammar.
inline constexpr std::int32_t posix_max_offset_hours = 24;
inline constexpr std::int32_t posix_max_time_hours = 167;
inline constexpr std::int32_t posix_default_change_time = 2 * 3600;
inline constexpr posix_date posix_default_start = {posix_day_form::month_week_day, 3, 2, 0, posix_default_change_time};
inline constexpr posix_date posix_default_end = {posix_day_form::month_week_day, 11, 1, 0, posix_default_change_time};

}  // namespace timelib::detail
