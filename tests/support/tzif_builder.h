// SPDX-License-Identifier: MIT
// Zone files made by hand, for tests that need a file with exactly the
// records they name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnel_test {

struct tzif_type_entry {
  std::int32_t offset;  // seconds east
  bool daylight;
  std::string name;
};

struct tzif_leap_entry {
  std::int64_t at;
  std::int32_t correction;
};

struct tzif_contents {
  std::vector<tzif_type_entry> types;  // type 0 holds before the first transition
  std::vector<std::int64_t> transitions;
  std::vector<std::uint8_t> transition_types;
  std::vector<tzif_leap_entry> leaps;
  std::string footer;  // the closing TZ string, without its line feeds
  char version = '2';
};

// A file of version 2 or later: a version 1 block with one type of offset 0
// and nothing else, which readers of later versions skip, then the block of
// 64-bit data and the footer.
std::string tzif_file(const tzif_contents& contents);

// A zone file in which no two years from first_year to last_year follow the
// same rule: "CET" (+01) and "CEST" (+02), daylight time starting on
// 1 March plus year % 28 days at 01:00 plus `year` seconds of standard time
// (a start time of its own for each of the years 1 to 9999, 01:00:01 to
// 03:46:39), ending on 25 October at 03:00 of daylight time; standard time
// after, as the footer says ("CET-1"). A fitted rule can be exact in one
// year at most, and in the last year at best.
tzif_contents yearly_rule_zone(std::int64_t first_year, std::int64_t last_year);

// The instant daylight time starts in `year` of yearly_rule_zone(), in
// seconds since 1970-01-01 UTC.
std::int64_t yearly_rule_start(std::int64_t year);

}  // namespace varnel_test
