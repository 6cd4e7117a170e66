// SPDX-License-Identifier: MIT
// A year as twelve month grids, three across and Sundays first, as "cal -y"
// lays them out, each day marked with what daylight time does on it. It
// knows nothing of zones: the caller says what each day is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tzcheck {

enum class day_kind : std::uint8_t {
  standard,       // no daylight time that day
  daylight,       // daylight time all day
  start,          // daylight time starts
  end,            // daylight time ends
  start_and_end,  // both
};

// `days` holds one kind for each day of `year`, 1 January first. Without
// colour each day's number is followed by a mark ("*", ">", "<", "="), and a
// legend follows the grids; with colour the numbers are coloured (SGR
// escapes) and the legend shows the colours. The legend leaves out kinds
// the year doesn't have.
std::string calendar_text(std::int64_t year, const std::vector<day_kind>& days, bool colour);

}  // namespace tzcheck
