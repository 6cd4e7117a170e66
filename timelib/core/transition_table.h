// SPDX-License-Identifier: MIT
// A zone given as a table of transitions, as a zone file gives it: periods
// of one offset, daylight flag and name, each from its transition to the
// next, and past the last transition the rules of a POSIX TZ string. Built
// once by the zone-file reader and shared, immutable, by every copy of the
// zone value.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "timelib/core/rule_zone.h"
#include "timelib/zone.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// What holds from one transition to the next. Laid out for the
// conversions, which copy the name: 32 bytes with the name first, so that
// no period's name straddles two cache lines.
struct alignas(32) period {
  abbreviation name;
  std::int32_t offset;  // seconds east, the leap seconds elapsed taken away
  std::int32_t window;  // for a start of daylight time ahead of the time before it: how far ahead; else 0
  bool daylight;
  // Set by finish_table: in_force in daylight time, else standard, or none
  // in a zone that never has daylight time. The start window is the
  // conversion's to tell, from `window`.
  daylight_state state = daylight_state::none;
  bool operator==(const period&) const = default;
};
static_assert(sizeof(period) == 32);

// A quick way into an increasing array of instants (the transitions, or
// where the local time line around them begins to be skipped or repeated):
// the span of the array cut in buckets of 2^shift seconds, each with the
// index of the last value at or before its start and how far into the
// bucket the next value lies. Buckets are made narrower than the values
// lie apart, so one load and one comparison place an instant, where a
// binary search over a zone file's hundred-odd transitions makes eight
// loads, each waiting on the one before. A bucket that holds more than one
// value (values closer than the buckets are wide, kept from being too
// many) is searched.
struct instant_index {
  struct bucket {
    // Made without a value: an index writes every bucket it makes, and
    // spares setting a thousand of them to zero first.
    bucket() noexcept {}  // NOLINT: leaves the members unset on purpose
    bucket(std::uint32_t first_value, std::uint32_t next_value) noexcept : first(first_value), next(next_value) {}
    std::uint32_t first;  // the last value at or before the bucket's start
    // Seconds from the bucket's start to the value after it, UINT32_MAX
    // when that lies past the bucket; 0 when the bucket holds more than one
    // value, which are then searched.
    std::uint32_t next;
  };
  std::int64_t base = std::numeric_limits<std::int64_t>::min();  // bucket 0 starts here
  std::uint64_t span = 0;    // the buckets cover base to base + span; instants outside are searched
  std::uint64_t within = 0;  // 2^shift - 1: what of an instant's distance from the base lies within its bucket
  std::uint32_t shift = 0;   // at most 31
  // Where the instants after the last value are many, as after a file's
  // last transition when its last period goes on (half of 1900-2100 for
  // Asia/Kolkata), the buckets reach past the last value by one bucket,
  // whose last second is `highest` (else the greatest instant): such
  // instants, brought there by a conditional move (which changes no
  // answer), stay in the buckets, where a jump to tell them apart was
  // mispredicted on every other random instant.
  std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  std::vector<bucket> buckets{{0, std::numeric_limits<std::uint32_t>::max()}, {0, 0}};  // and one past the last
};

// From `at` on, `correction` leap seconds have elapsed.
struct leap_record {
  std::int64_t at;
  std::int32_t correction;
  bool operator==(const leap_record&) const = default;
};

// How a zone's conversions read its table: a choice made once when it is
// built, and taken by one jump on each conversion, the same way every time.
enum class table_path : std::uint8_t {
  general,
  // The file has transitions, and its last period goes on for ever
  // (Asia/Kolkata, Asia/Tokyo): the periods convert every instant and show
  // every reading, with no test for the footer, and the instants and
  // readings after the last transition are brought into the indices'
  // buckets (instant_index::highest).
  lasting,
  // One period at every instant, without leap seconds (UTC, Etc/GMT-5):
  // `fixed` alone is read, where a search of one entry, a test for the
  // footer and a read of the period's window would cost more than the add
  // they lead to.
  fixed,
};

struct transition_table {
  // The zones that share the table (shared_table): one when it is made.
  mutable std::atomic<std::size_t> references{1};

  // Period i holds from starts[i] until starts[i + 1]. starts[0] is the
  // least instant, so every instant has its period and a search needs no
  // test for "before the first transition"; the rest are the file's
  // transitions, strictly increasing, each changing the offset, the flag or
  // the name. Period 0 is what holds before the first transition.
  std::vector<std::int64_t> starts{std::numeric_limits<std::int64_t>::min()};
  // Period i is distinct_periods[period_ids[i]]: a file has a handful of
  // periods, taken in turn by up to a hundred thousand transitions, so each
  // transition keeps 4 bytes rather than 32, and the periods stay in cache.
  // 32 bits, as a file with leap seconds may have a distinct period for
  // each of its transitions.
  std::vector<std::uint32_t> period_ids;  // as many as starts
  std::vector<period> distinct_periods;   // each used by some transition, in order of first use
  bool has_footer = false;                // then `footer` holds strictly after footer_after
  std::int64_t footer_after = 0;          // the file's last transition, or the least instant when it has none
  // A file without transitions: its footer holds at every instant, the
  // least one too, where a file whose one transition lies at the least
  // instant keeps that transition's period.
  bool footer_everywhere = false;
  rule_zone footer{};
  std::vector<leap_record> leaps;  // all of the file's, for the instants after footer_after
  bool leaps_after_footer = false;
  std::int32_t final_correction = 0;  // of the last leap record
  bool has_daylight_time = false;     // some period, or the footer, is in daylight time
  std::int32_t min_offset = 0;        // of every period and footer offset, leap seconds taken away
  std::int32_t max_offset = 0;

  // Set by finish_table for lookups of local time. Around transition i the
  // local time line is skipped or repeated from local_starts[i], the
  // transition read with the smaller of the offsets on either side, for as
  // long as the offsets differ; before it holds period i - 1 alone, after
  // it period i alone. When these stretches lie in order, each ending
  // before the next begins (every real zone file), `plain_local_line` is
  // set and a reading is placed with one search. Tables with leap seconds
  // never set it.
  std::vector<std::int64_t> local_starts;  // when plain_local_line, as many as starts; [0] is the least reading
  bool plain_local_line = false;
  // Readings after footer_readings_after are shown by footer instants
  // alone; readings from quick_readings_first to quick_readings_last by
  // periods alone, on a plain line, and far enough from the ends of the
  // range for any offset (no reading without a plain line).
  std::int64_t footer_readings_after = std::numeric_limits<std::int64_t>::max();
  std::int64_t quick_readings_first = std::numeric_limits<std::int64_t>::max();
  std::int64_t quick_readings_last = std::numeric_limits<std::int64_t>::min();
  instant_index starts_index;
  instant_index local_starts_index;  // when plain_local_line

  // Set by finish_table for conversions of instants: the last instant the
  // periods convert (the greatest instant without a footer, or with a
  // footer of one offset that shows what the last period shows).
  std::int64_t periods_last = std::numeric_limits<std::int64_t>::max();
  // How the zone's conversions read the table, set by finish_table.
  table_path path = table_path::general;
  // When the path is fixed, the one period.
  period fixed{};
  // Whether past periods_last the footer alone decides, without leap
  // seconds to add: the common case. With an ordinary rule with daylight
  // time, footer_reads_inline is set too, and lookups read it inline.
  bool plain_footer = false;
  bool footer_reads_inline = false;

  // Such a rule unrolled for a century past the last transition: its
  // changes as instants, with their index, and its two periods, which
  // alternate from footer_periods[0] at footer_starts[0] (the last change at
  // or before the footer begins), as footer_period_ids gives them.
  // Instants up to footer_unrolled_end, exclusive, convert as the file's
  // own do, by the same code: no jump between the two, and no calendar.
  // Later ones, and footers not unrolled (footer_unrolled_end is then the
  // least instant), are read from the rule.
  std::vector<std::int64_t> footer_starts;
  instant_index footer_index;
  period footer_periods[2]{};
  std::int64_t footer_unrolled_end = std::numeric_limits<std::int64_t>::min();
  // For lookups in the unrolled footer: its smaller offset, and the end,
  // exclusive, of the readings whose instants all lie in it and on a plain
  // line (the least reading when there are none).
  std::int64_t footer_smaller_offset = 0;
  std::int64_t unrolled_readings_end = std::numeric_limits<std::int64_t>::min();
};

// The ids of the unrolled footer's periods, change by change, and one for
// the period before its first change: they alternate, from
// footer_periods[0], so that the footer's periods are read as the file's
// are. footer_period_ids points at entry 1, which entry 0 precedes.
inline constexpr std::array<std::uint32_t, 201> footer_alternation = [] {
  std::array<std::uint32_t, 201> ids{};
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>((i + 1) % 2);
  return ids;
}();
inline constexpr const std::uint32_t* footer_period_ids = footer_alternation.data() + 1;

// The period that holds from starts[i].
inline const period& period_at(const transition_table& table, std::size_t i) noexcept {
  return table.distinct_periods[table.period_ids[i]];
}

bool operator==(const transition_table& a, const transition_table& b) noexcept;

// Fills the periods' states, has_daylight_time, min_offset and max_offset,
// and what lookups of local time use, from the rest.
void finish_table(transition_table& table) noexcept;

// The local time of an instant past the last transition, by the footer:
// any such instant, leap seconds or not.
local_time_info footer_local_time_general(const transition_table& table, std::int64_t instant) noexcept;

// The instants that show a local reading; any table and reading.
rule_lookup table_lookup_general(const transition_table& table, std::int64_t local) noexcept;

// Past what the footer's unrolled era holds, where the rule decides: a call
// of its own, so that the conversions among the periods need no registers
// saved.
local_time_info footer_local_time(const transition_table& table, std::int64_t instant) noexcept;

// The last of `count` increasing `values` at or before `instant`,
// values[0] being at or before it. Each step a conditional move rather than
// a jump: random instants cost no mispredicted branches.
inline std::size_t last_at_or_before(const std::int64_t* values, std::size_t count, std::int64_t instant) noexcept {
  const std::int64_t* first = values;
  std::size_t length = count;  // the answer lies in [first, first + length)
  while (length > 1) {
    const std::size_t half = length / 2;
    first = first[half] <= instant ? first + half : first;
    length -= half;
  }
  return static_cast<std::size_t>(first - values);
}

// The same through the array's index: for an instant in a bucket of one
// value or none, one load and one comparison.
inline std::size_t last_at_or_before(const std::vector<std::int64_t>& values, const instant_index& index,
                                     std::int64_t instant) noexcept {
  // Unsigned: an instant before the base wraps to far past the span.
  const std::uint64_t from_base = static_cast<std::uint64_t>(instant) - static_cast<std::uint64_t>(index.base);
  if (from_base <= index.span) [[likely]] {
    // Within the span, so below the buckets' count: a size_t where that is 32 bits too.
    const auto holding = static_cast<std::size_t>(from_base >> index.shift);
    const instant_index::bucket here = index.buckets[holding];
    if (here.next != 0) [[likely]] {
      return here.first + static_cast<std::size_t>((from_base & index.within) >= here.next);
    }
    // values[here.first] is at or before the instant: at or before the bucket's start.
    const std::uint32_t bound = index.buckets[holding + 1].first;  // the answer at the bucket's end
    return here.first + last_at_or_before(values.data() + here.first, bound - here.first + 1, instant);
  }
  // Outside the buckets: before the first value after values[0] (an
  // instant before a file's first transition), or at or after the last (in
  // the years after it, where a last rule of one offset goes on), the
  // answer is known without a search, which would take up to eight loads
  // in turn to find the same.
  if (values.size() < 2 || instant < values[1]) return 0;
  if (instant >= values.back()) return values.size() - 1;
  return last_at_or_before(values.data(), values.size(), instant);
}

// The same, instants after `highest` brought to it first.
inline std::size_t last_at_or_before_brought(const std::vector<std::int64_t>& values, const instant_index& index,
                                             std::int64_t instant) noexcept {
  return last_at_or_before(values, index, instant > index.highest ? index.highest : instant);
}

// True when `instant` is converted by the periods alone, not the footer.
inline bool in_periods(const transition_table& table, std::int64_t instant) noexcept {
  // The footer holds after periods_last, or everywhere when the file has
  // no transitions, which the least instant alone needs telling apart.
  return instant <= table.periods_last &&
         (instant != std::numeric_limits<std::int64_t>::min() || !table.footer_everywhere);
}

// The local time of an instant; `lasting` where the table's path is.
template <bool lasting = false>
inline local_time_info table_local_time(const transition_table& table, std::int64_t instant) noexcept {
  // On the lasting path the periods convert every instant.
  const bool past = !lasting && !in_periods(table, instant);
  if (past && instant >= table.footer_unrolled_end) return footer_local_time(table, instant);
  // The file's periods or the unrolled footer's, picked by conditional
  // moves: instants either side of the last transition come in any order.
  const std::vector<std::int64_t>& starts = past ? table.footer_starts : table.starts;
  const instant_index& index = past ? table.footer_index : table.starts_index;
  const period* const periods = past ? table.footer_periods : table.distinct_periods.data();
  const std::uint32_t* const ids = past ? footer_period_ids : table.period_ids.data();
  const std::size_t holding =
      lasting ? last_at_or_before_brought(starts, index, instant) : last_at_or_before(starts, index, instant);
  const period& held = periods[ids[holding]];
  // The first period has no window, so the difference, which may need 64
  // bits unsigned there, only counts where it is small.
  const bool in_window = static_cast<std::uint64_t>(instant) - static_cast<std::uint64_t>(starts[holding]) <
                         static_cast<std::uint64_t>(held.window);
  // Built in place: the period's name goes straight into the result.
  return {std::chrono::local_seconds{std::chrono::seconds{saturating_add(instant, held.offset)}},
          in_window ? daylight_state::start_window : held.state, std::chrono::seconds{held.offset}, held.name};
}

// The local time of an instant in a zone of one period (the fixed path): as
// table_local_time gives it, without a search.
inline local_time_info fixed_local_time(const transition_table& table, std::int64_t instant) noexcept {
  const period& held = table.fixed;
  return {std::chrono::local_seconds{std::chrono::seconds{saturating_add(instant, held.offset)}}, held.state,
          std::chrono::seconds{held.offset}, held.name};
}

// The instants that show a local reading, where the quick lookups below
// don't serve.
rule_lookup table_lookup_slow(const transition_table& table, std::int64_t local) noexcept;

// The instants that show a local reading. Among the periods, or in the
// unrolled footer, the local time line is plain: one search finds the
// change at or before the reading, which lies either in the stretch that
// change skips or repeats, or after it, in its period alone.
template <bool lasting = false>
inline rule_lookup table_lookup(const transition_table& table, std::int64_t local) noexcept {
  // Wholly past the last transition, or wholly among the periods, picked
  // by conditional moves as in table_local_time.
  // On the lasting path the periods show every reading.
  const bool past = !lasting && local > table.footer_readings_after;
  const bool quick = past ? local < table.unrolled_readings_end
                          : local >= table.quick_readings_first && local <= table.quick_readings_last;
  if (!quick) return table_lookup_slow(table, local);
  // The footer's stretches begin where its changes read with its smaller
  // offset: the changes themselves, the reading moved by that offset.
  const std::int64_t key = past ? local - table.footer_smaller_offset : local;
  const std::vector<std::int64_t>& starts = past ? table.footer_starts : table.local_starts;
  const instant_index& index = past ? table.footer_index : table.local_starts_index;
  const period* const periods = past ? table.footer_periods : table.distinct_periods.data();
  const std::uint32_t* const ids = past ? footer_period_ids : table.period_ids.data();
  const std::size_t after =
      lasting ? last_at_or_before_brought(starts, index, key) : last_at_or_before(starts, index, key);
  // Before the file's first transition both offsets are the first
  // period's, and the stretch is empty; the footer's first change has the
  // other period before it, at id -1.
  const std::ptrdiff_t before = static_cast<std::ptrdiff_t>(after) - static_cast<std::ptrdiff_t>(after != 0 || past);
  const std::int64_t offset = periods[ids[after]].offset;
  const std::int64_t offset_before = periods[ids[before]].offset;
  const std::int64_t larger = offset > offset_before ? offset : offset_before;
  const std::int64_t smaller = offset > offset_before ? offset_before : offset;
  const bool around_change = static_cast<std::uint64_t>(key) - static_cast<std::uint64_t>(starts[after]) <
                             static_cast<std::uint64_t>(larger - smaller);
  const local_kind kind = !around_change           ? local_kind::unique
                          : offset > offset_before ? local_kind::skipped
                                                   : local_kind::repeated;
  return {kind, local - (around_change ? larger : offset), local - (around_change ? smaller : offset)};
}

// The instants that show a local reading in a zone of one period (the
// fixed path): as table_lookup gives them. Near the ends of the range,
// where a reading less the offset may not fit, table_lookup_slow decides.
inline rule_lookup fixed_lookup(const transition_table& table, std::int64_t local) noexcept {
  if (local < table.quick_readings_first || local > table.quick_readings_last) [[unlikely]] {
    return table_lookup_slow(table, local);
  }
  const std::int64_t instant = local - table.fixed.offset;
  return {local_kind::unique, instant, instant};
}

bool table_next_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept;
bool table_previous_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept;

}  // namespace timelib::detail
