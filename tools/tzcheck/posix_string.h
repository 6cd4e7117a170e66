// SPDX-License-Identifier: MIT
// The POSIX TZ string that says what a zone of this library's grammar says,
// for the C library and other tools:
//
//   CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600   ->   CET-1CDT,M3.5.0,M10.5.0/3
//
// Rules are read off the zone's own changes of time, year by year, and put
// in the POSIX form (Mm.w.d, Jn or n, and a time from 0 to 24 hours) that
// fits the most years; the string is then held against the zone. A rule
// such as "the Monday after the first Sunday" has no POSIX form in most
// years: the closest one is given, with the years where it differs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/zone.h"

namespace tzcheck {

// A zone name as POSIX writes it: three or more ASCII letters as they are,
// three or more letters, digits and signs in "<" and ">"; none otherwise.
std::optional<std::string> posix_name(std::string_view name);

// An offset in seconds west as POSIX writes it: "-1", "5:30", "-5:45:10";
// none beyond 24:59:59 either way.
std::optional<std::string> posix_offset(std::int64_t seconds_west);

struct posix_equivalent {
  std::optional<std::string> posix;   // none when no POSIX string comes close
  bool exact = false;                 // the same local time at every instant of the years checked
  std::vector<std::int64_t> differs;  // the years of the zone's local time where it differs
  std::vector<std::string> notes;     // what the string can't say: names put another way
  std::string reason;                 // why there is none
};

posix_equivalent posix_for_zone(const timelib::zone& zone, std::int64_t first_year, std::int64_t last_year);

}  // namespace tzcheck
