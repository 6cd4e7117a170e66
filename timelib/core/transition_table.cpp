// SPDX-License-Identifier: MIT
// Conversions under a table of transitions: a binary search among the
// transitions, and past the last one the footer's rules.

#include "timelib/core/transition_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace timelib::detail {

namespace {

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? int64_max : int64_min;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? int64_max : int64_min;
}

// How many transitions lie at or before `instant`.
std::size_t transitions_passed(const std::vector<std::int64_t>& at, std::int64_t instant) {
  return static_cast<std::size_t>(std::upper_bound(at.begin(), at.end(), instant) - at.begin());
}

bool in_footer(const transition_table& table, std::int64_t instant) {
  return table.has_footer && instant > table.footer_after;
}

// The instant from which the footer holds.
std::int64_t footer_start(const transition_table& table) {
  return table.footer_after == int64_min ? int64_min : table.footer_after + 1;
}

// Leap seconds elapsed by `instant`.
std::int32_t correction_at(const transition_table& table, std::int64_t instant) {
  if (table.leaps.empty()) return 0;
  if (!table.leaps_after_footer && instant > table.footer_after) return table.final_correction;
  const auto found = std::upper_bound(table.leaps.begin(), table.leaps.end(), instant,
                                      [](std::int64_t value, const leap_record& leap) { return value < leap.at; });
  return found == table.leaps.begin() ? 0 : std::prev(found)->correction;
}

daylight_state state_of(const transition_table& table, const period& holding, std::int64_t since,
                        std::int64_t instant) {
  if (!holding.daylight) return table.has_daylight_time ? daylight_state::standard : daylight_state::none;
  // since <= instant, but a file's times may lie far apart at either end
  // of the range: their distance is taken without a signed overflow.
  const std::uint64_t elapsed = static_cast<std::uint64_t>(instant) - static_cast<std::uint64_t>(since);
  return holding.window > 0 && elapsed < static_cast<std::uint64_t>(holding.window) ? daylight_state::start_window
                                                                                    : daylight_state::in_force;
}

rule_reading footer_to_local(const transition_table& table, std::int64_t instant, abbreviation& name) {
  const std::int32_t correction = correction_at(table, instant);
  rule_reading reading = rule_to_local(table.footer, saturating_sub(instant, correction));
  name = is_daylight(reading.state) ? table.footer.daylight_name : table.footer.standard_name;
  reading.offset -= correction;
  if (reading.state == daylight_state::none && table.has_daylight_time) reading.state = daylight_state::standard;
  return reading;
}

// What a transition may change.
struct shown {
  std::int64_t offset;
  bool daylight;
  abbreviation name;
  bool operator==(const shown&) const = default;
};

shown shown_at(const transition_table& table, std::int64_t instant) {
  abbreviation name;
  const rule_reading reading = table_to_local(table, instant, name);
  return {reading.offset, is_daylight(reading.state), name};
}

bool changes_at(const transition_table& table, std::int64_t instant) {
  return instant != int64_min && !(shown_at(table, instant - 1) == shown_at(table, instant));
}

// A stretch of instants with one offset.
struct piece {
  std::int64_t start;
  std::int64_t end;  // exclusive
  std::int64_t offset;
};

// Calls `visit` with each piece that overlaps [low, high], in time order.
template <typename Visit>
void for_each_piece(const transition_table& table, std::int64_t low, std::int64_t high, Visit visit) {
  const std::size_t count = table.at.size();
  const bool footer_everywhere = table.has_footer && table.footer_after == int64_min;
  if (!footer_everywhere && !in_footer(table, low)) {
    std::size_t next = transitions_passed(table.at, low);  // the piece holding `low` starts at at[next - 1]
    for (;;) {
      const std::int64_t start = next == 0 ? int64_min : table.at[next - 1];
      if (start > high) return;
      const std::int64_t end = next < count ? table.at[next] : table.has_footer ? footer_start(table) : int64_max;
      visit(piece{start, end, next == 0 ? table.initial.offset : table.after[next - 1].offset});
      if (next == count) break;
      ++next;
    }
  }
  if (!table.has_footer) return;
  std::int64_t at = std::max(low, footer_start(table));
  for (int steps = 0; at <= high && steps < 16; ++steps) {
    abbreviation name;
    const rule_reading reading = footer_to_local(table, at, name);
    const std::int32_t correction = correction_at(table, at);
    std::int64_t end = int64_max;
    std::int64_t change = 0;
    if (rule_next_transition(table.footer, saturating_sub(at, correction), change)) {
      end = saturating_add(change, correction);
    }
    if (table.leaps_after_footer) {
      const auto leap =
          std::upper_bound(table.leaps.begin(), table.leaps.end(), at,
                           [](std::int64_t value, const leap_record& record) { return value < record.at; });
      if (leap != table.leaps.end()) end = std::min(end, leap->at);
    }
    visit(piece{at, end, reading.offset});
    if (end == int64_max) return;
    at = end;
  }
}

}  // namespace

bool operator==(const transition_table& a, const transition_table& b) noexcept {
  return a.initial == b.initial && a.at == b.at && a.after == b.after && a.has_footer == b.has_footer &&
         a.footer_after == b.footer_after && (!a.has_footer || same_rules(a.footer, b.footer)) && a.leaps == b.leaps;
}

void finish_table(transition_table& table) noexcept {
  table.has_daylight_time = table.initial.daylight || (table.has_footer && table.footer.has_daylight_time);
  std::int64_t low = table.initial.offset;
  std::int64_t high = table.initial.offset;
  for (const period& holding : table.after) {
    table.has_daylight_time = table.has_daylight_time || holding.daylight;
    low = std::min<std::int64_t>(low, holding.offset);
    high = std::max<std::int64_t>(high, holding.offset);
  }
  table.final_correction = table.leaps.empty() ? 0 : table.leaps.back().correction;
  table.leaps_after_footer = table.has_footer && !table.leaps.empty() && table.leaps.back().at > table.footer_after;
  if (table.has_footer) {
    std::int32_t least_correction = 0;
    std::int32_t most_correction = 0;
    for (const leap_record& leap : table.leaps) {
      least_correction = std::min(least_correction, leap.correction);
      most_correction = std::max(most_correction, leap.correction);
    }
    const std::int64_t standard = table.footer.standard_offset;
    const std::int64_t daylight = table.footer.has_daylight_time ? standard + table.footer.shift : standard;
    low = std::min({low, standard - most_correction, daylight - most_correction});
    high = std::max({high, standard - least_correction, daylight - least_correction});
  }
  table.min_offset = static_cast<std::int32_t>(low);
  table.max_offset = static_cast<std::int32_t>(high);
}

rule_reading table_to_local(const transition_table& table, std::int64_t instant, abbreviation& name) noexcept {
  if (in_footer(table, instant) || (table.has_footer && table.footer_after == int64_min)) {
    return footer_to_local(table, instant, name);
  }
  const std::size_t passed = transitions_passed(table.at, instant);
  const period& holding = passed == 0 ? table.initial : table.after[passed - 1];
  name = holding.name;
  const std::int64_t since = passed == 0 ? int64_min : table.at[passed - 1];
  return {saturating_add(instant, holding.offset), holding.offset, state_of(table, holding, since, instant)};
}

rule_lookup table_lookup(const transition_table& table, std::int64_t local) noexcept {
  const std::int64_t low = saturating_sub(local, table.max_offset);
  const std::int64_t high = saturating_sub(local, table.min_offset);
  // Wholly past the last transition, with no leap second left to come: the
  // footer's own lookup, moved by the leap seconds elapsed.
  if (table.has_footer && !table.leaps_after_footer && low > table.footer_after) {
    rule_lookup found = rule_lookup_local(table.footer, local);
    found.earlier = saturating_add(found.earlier, table.final_correction);
    found.later = saturating_add(found.later, table.final_correction);
    return found;
  }
  std::size_t shown_by = 0;
  std::int64_t earliest = 0;
  std::int64_t latest = 0;
  bool in_gap = false;
  rule_lookup gap{local_kind::skipped, 0, 0};
  bool have_before = false;
  piece before{};
  for_each_piece(table, low, high, [&](const piece& current) {
    const std::int64_t instant = saturating_sub(local, current.offset);
    if (instant >= current.start && instant < current.end) {
      if (shown_by == 0) earliest = instant;
      latest = instant;
      ++shown_by;
    }
    // The clock moved forward across `local` where the piece before ends.
    if (have_before && before.end == current.start && current.offset > before.offset &&
        saturating_add(current.start, before.offset) <= local &&
        local < saturating_add(current.start, current.offset)) {
      in_gap = true;
      gap = {local_kind::skipped, saturating_sub(local, current.offset), saturating_sub(local, before.offset)};
    }
    before = current;
    have_before = true;
  });
  if (shown_by == 1) return {local_kind::unique, earliest, earliest};
  if (shown_by > 1) return {local_kind::repeated, earliest, latest};
  if (in_gap) return gap;
  const std::int64_t instant = saturating_sub(local, table.initial.offset);
  return {local_kind::unique, instant, instant};
}

bool table_next_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept {
  const bool footer_everywhere = table.has_footer && table.footer_after == int64_min;
  std::int64_t from = instant;
  if (!footer_everywhere && !in_footer(table, instant)) {
    const std::size_t passed = transitions_passed(table.at, instant);
    if (passed < table.at.size()) {
      at = table.at[passed];
      return true;
    }
    if (!table.has_footer) return false;
    const std::int64_t junction = footer_start(table);
    if (changes_at(table, junction)) {
      at = junction;
      return true;
    }
    from = junction;
  }
  for (int steps = 0; steps < 4096; ++steps) {
    const std::int32_t correction = correction_at(table, from);
    std::int64_t next = int64_max;
    std::int64_t change = 0;
    if (rule_next_transition(table.footer, saturating_sub(from, correction), change)) {
      next = saturating_add(change, correction);
    }
    if (table.leaps_after_footer) {
      const auto leap =
          std::upper_bound(table.leaps.begin(), table.leaps.end(), from,
                           [](std::int64_t value, const leap_record& record) { return value < record.at; });
      if (leap != table.leaps.end()) next = std::min(next, leap->at);
    }
    if (next == int64_max || next <= from) return false;
    if (changes_at(table, next)) {
      at = next;
      return true;
    }
    from = next;
  }
  return false;
}

bool table_previous_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept {
  const bool footer_everywhere = table.has_footer && table.footer_after == int64_min;
  std::int64_t until = instant;
  if (footer_everywhere || in_footer(table, instant)) {
    const std::int64_t junction = footer_start(table);
    for (int steps = 0; steps < 4096 && until >= junction; ++steps) {
      const std::int32_t correction = correction_at(table, until);
      std::int64_t previous = int64_min;
      std::int64_t change = 0;
      if (rule_previous_transition(table.footer, saturating_sub(until, correction), change)) {
        previous = saturating_add(change, correction);
      }
      if (table.leaps_after_footer) {
        const auto leap =
            std::upper_bound(table.leaps.begin(), table.leaps.end(), until,
                             [](std::int64_t value, const leap_record& record) { return value < record.at; });
        if (leap != table.leaps.begin() && std::prev(leap)->at > table.footer_after) {
          previous = std::max(previous, std::prev(leap)->at);
        }
      }
      if (previous <= junction || previous > until) break;
      if (changes_at(table, previous)) {
        at = previous;
        return true;
      }
      until = previous - 1;
    }
    if (footer_everywhere) return false;
    if (changes_at(table, junction)) {
      at = junction;
      return true;
    }
    until = table.footer_after;
  }
  const std::size_t passed = transitions_passed(table.at, until);
  if (passed == 0) return false;
  at = table.at[passed - 1];
  return true;
}

}  // namespace timelib::detail
