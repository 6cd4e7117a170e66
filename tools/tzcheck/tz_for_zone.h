// SPDX-License-Identifier: MIT
// The value of this library's TZ grammar that gives a zone's local time:
//
//   Europe/Berlin   ->   CET-1CES,3,-1,0,7200,10,-1,0,10800,3600
//
// The zone's own changes of time in the years asked for are read off, and
// for each side of the rule the month, week and day that fit the most years
// are chosen, with the time they fall at. The value is then held against the
// zone at every change and every hour, so what it says is verified, not
// assumed. Names hold three bytes here: longer ones are cut, shorter ones
// filled with "_", and the notes say so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tzcheck/zone_source.h"

namespace tzcheck {

struct tz_equivalent {
  std::optional<std::string> tz;      // none when the grammar can't come close
  bool exact = false;                 // the same local time at every instant of the years
  std::vector<std::int64_t> differs;  // the years of the zone's local time where the value differs
  std::vector<std::string> notes;     // names cut or filled, times the value can't say
  std::string reason;                 // why there is no value
};

tz_equivalent tz_for_zone(const zone_source& zone, std::int64_t first_year, std::int64_t last_year);

// An offset in seconds west as the grammar writes it, each part with its own
// sign: "-1", "5", "-5:-30", "3:00:30".
std::string tz_offset(std::int64_t seconds_west);

}  // namespace tzcheck
