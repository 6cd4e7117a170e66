// SPDX-License-Identifier: MIT
// A zone given as a table of transitions, as a zone file gives it: periods
// of one offset, daylight flag and name, each from its transition to the
// next, and past the last transition the rules of a POSIX TZ string. Built
// once by the zone-file reader and shared, immutable, by every copy of the
// zone value.
#pragma once

#include <cstdint>
#include <vector>

#include "timelib/core/rule_zone.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// What holds from one transition to the next.
struct period {
  std::int32_t offset;  // seconds east, the leap seconds elapsed taken away
  std::int32_t window;  // for a start of daylight time ahead of the time before it: how far ahead; else 0
  bool daylight;
  abbreviation name;
  bool operator==(const period&) const = default;
};

// From `at` on, `correction` leap seconds have elapsed.
struct leap_record {
  std::int64_t at;
  std::int32_t correction;
  bool operator==(const leap_record&) const = default;
};

struct transition_table {
  period initial;                 // before the first transition
  std::vector<std::int64_t> at;   // strictly increasing; each changes the offset, the flag or the name
  std::vector<period> after;      // after[i] holds from at[i]
  bool has_footer = false;        // then `footer` holds strictly after footer_after
  std::int64_t footer_after = 0;  // the file's last transition, or the least instant when it has none
  rule_zone footer{};
  std::vector<leap_record> leaps;  // all of the file's, for the instants after footer_after
  bool leaps_after_footer = false;
  std::int32_t final_correction = 0;  // of the last leap record
  bool has_daylight_time = false;     // some period, or the footer, is in daylight time
  std::int32_t min_offset = 0;        // of every period and footer offset, leap seconds taken away
  std::int32_t max_offset = 0;
};

bool operator==(const transition_table& a, const transition_table& b) noexcept;

// Fills has_daylight_time, min_offset and max_offset from the rest.
void finish_table(transition_table& table) noexcept;

// The local reading of an instant, with the name in force.
rule_reading table_to_local(const transition_table& table, std::int64_t instant, abbreviation& name) noexcept;
rule_lookup table_lookup(const transition_table& table, std::int64_t local) noexcept;
bool table_next_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept;
bool table_previous_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept;

}  // namespace timelib::detail
