// SPDX-License-Identifier: MIT
// Conversions under a table of transitions: a binary search among the
// transitions, and past the last one the footer's rules.

#include "timelib/core/transition_table.h"

#include "timelib/core/rule_local_time.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace timelib::detail {

namespace {

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

std::size_t transition_count(const transition_table& table) {
  return table.starts.size() - 1;
}

// How many transitions lie at or before `instant`: the index of its period.
std::size_t transitions_passed(const transition_table& table, std::int64_t instant) {
  return last_at_or_before(table.starts, table.starts_index, instant);
}

// Whether a rule without daylight time shows what `last` shows: the same
// offset and name, in standard time.
bool goes_on_as(const rule_zone& rule, const period& last) {
  return !last.daylight && last.offset == rule.standard_offset && last.name == rule.standard_name;
}

bool in_footer(const transition_table& table, std::int64_t instant) {
  return table.has_footer && instant > table.footer_after;
}

// Whether the footer holds at some instant: not after a last transition at
// the greatest instant, which leaves none after it.
bool footer_holds(const transition_table& table) {
  return table.has_footer && (table.footer_everywhere || table.footer_after < int64_max);
}

// The instant from which the footer holds, where footer_holds().
std::int64_t footer_start(const transition_table& table) {
  return table.footer_everywhere ? int64_min : table.footer_after + 1;
}

// Leap seconds elapsed by `instant`.
std::int32_t correction_at(const transition_table& table, std::int64_t instant) {
  if (table.leaps.empty()) return 0;
  if (!table.leaps_after_footer && instant > table.footer_after) return table.final_correction;
  const auto found = std::upper_bound(table.leaps.begin(), table.leaps.end(), instant,
                                      [](std::int64_t value, const leap_record& leap) { return value < leap.at; });
  return found == table.leaps.begin() ? 0 : std::prev(found)->correction;
}

// What a transition may change.
struct shown {
  std::int64_t offset;
  bool daylight;
  abbreviation name;
  bool operator==(const shown&) const = default;
};

shown shown_at(const transition_table& table, std::int64_t instant) {
  const local_time_info local = table_local_time(table, instant);
  return {local.offset.count(), is_daylight(local.state), local.name};
}

bool changes_at(const transition_table& table, std::int64_t instant) {
  return instant != int64_min && !(shown_at(table, instant - 1) == shown_at(table, instant));
}

// A stretch of instants with one offset, or, past the last transition, with
// one leap correction: the footer's changes split it as far as they are
// searched, but beyond that (some 73 billion years out) it may still hold
// several, which only the footer's own lookup sees.
struct piece {
  std::int64_t start;
  std::int64_t end;         // exclusive, unless through_greatest
  std::int64_t offset;      // at its start
  std::int64_t end_offset;  // at its last instant
  // Nothing ends the stretch: it holds the greatest instant too, which an
  // exclusive end could not take in.
  bool through_greatest;
  bool footer;
  std::int32_t correction;  // leap seconds elapsed, for a footer's stretch
  bool holds(std::int64_t instant) const { return instant >= start && (instant < end || through_greatest); }
};

// Where the footer's stretch from `from` ends: at the footer's next change,
// or at a leap second before or at it. Without either ahead, or with a
// change past the range (saturated to the greatest instant), the stretch
// holds the greatest instant too.
struct footer_stretch_end {
  std::int64_t end;
  bool through_greatest;
  std::int32_t correction;  // leap seconds elapsed at `from`
};
footer_stretch_end footer_step(const transition_table& table, std::int64_t from) {
  const std::int32_t correction = correction_at(table, from);
  footer_stretch_end step{int64_max, true, correction};
  std::int64_t change = 0;
  if (rule_next_transition(table.footer, saturating_sub(from, correction), change)) {
    step.end = saturating_add(change, correction);
    step.through_greatest = step.end == int64_max;
  }
  if (table.leaps_after_footer) {
    const auto leap = std::upper_bound(table.leaps.begin(), table.leaps.end(), from,
                                       [](std::int64_t value, const leap_record& record) { return value < record.at; });
    if (leap != table.leaps.end() && leap->at <= step.end) {
      step.end = leap->at;
      step.through_greatest = false;
    }
  }
  return step;
}

// Calls `visit` with each piece that overlaps [low, high], in time order.
template <typename Visit>
void for_each_piece(const transition_table& table, std::int64_t low, std::int64_t high, Visit visit) {
  const std::size_t last = transition_count(table);
  const bool footer_everywhere = table.footer_everywhere;
  if (!footer_everywhere && !in_footer(table, low)) {
    std::size_t holding = transitions_passed(table, low);
    for (;;) {
      const std::int64_t start = table.starts[holding];
      if (start > high) return;
      const bool through_greatest = holding == last && !footer_holds(table);
      const std::int64_t end = holding < last        ? table.starts[holding + 1]
                               : footer_holds(table) ? footer_start(table)
                                                     : int64_max;
      const std::int64_t offset = period_at(table, holding).offset;
      visit(piece{start, end, offset, offset, through_greatest, false, 0});
      if (holding == last) break;
      ++holding;
    }
  }
  if (!footer_holds(table)) return;
  std::int64_t at = std::max(low, footer_start(table));
  for (int steps = 0; at <= high && steps < 16; ++steps) {
    const std::int64_t offset = footer_local_time_general(table, at).offset.count();
    const footer_stretch_end step = footer_step(table, at);
    const std::int64_t end_offset =
        step.through_greatest ? offset : footer_local_time_general(table, step.end - 1).offset.count();
    visit(piece{at, step.end, offset, end_offset, step.through_greatest, true, step.correction});
    if (step.through_greatest) return;
    at = step.end;
  }
}

// How far `later` lies past `earlier`, for `earlier` <= `later`: exact in
// unsigned arithmetic, where a file's first and last instants may lie
// further apart than a signed difference holds.
std::uint64_t distance(std::int64_t earlier, std::int64_t later) {
  return static_cast<std::uint64_t>(later) - static_cast<std::uint64_t>(earlier);
}

// Buckets for `values`, which increase, values[0] being the least instant.
// With `bring_later`, instants after the last value are brought into the
// buckets (instant_index::highest).
instant_index make_index(const std::vector<std::int64_t>& values, bool bring_later) {
  constexpr std::uint32_t past_bucket = std::numeric_limits<std::uint32_t>::max();
  instant_index index;
  const std::size_t last = values.size() - 1;
  if (last == 0) return index;  // everything is period 0, which the search finds at once
  // The buckets span the values from the first that lies within some
  // 35,000 years of the last: a zone file may open with a transition at
  // the dawn of time, which would stretch the buckets to nothing useful.
  constexpr std::int64_t widest_span = std::int64_t{1} << 40;
  std::size_t first = 1;
  while (first < last && distance(values[first], values[last]) >= std::uint64_t{widest_span}) ++first;
  index.base = values[first];
  const auto span = static_cast<std::int64_t>(distance(index.base, values[last]));  // [0, 2^40)
  // No bucket holds two values when the buckets are narrower than any two
  // values lie apart; but never more than 4 buckets a value, which keeps
  // the index small and quick to build (Europe/Berlin: 545 buckets, its
  // wartime changes weeks apart sharing some), nor wider than 2^31
  // seconds, so that every distance within one fits 32 bits. Past 4,096
  // buckets (32 KiB), more than any real zone file needs, one bucket for
  // four values: a table of a hundred thousand transitions then keeps at
  // most 2 bytes of index for each of its 8-byte instants, rather than up
  // to 32, and a search in a bucket of a few values takes two or three
  // steps.
  std::int64_t closest = widest_span;
  for (std::size_t i = first; i < last; ++i) {
    closest = static_cast<std::int64_t>(std::min(std::uint64_t(closest), distance(values[i], values[i + 1])));
  }
  std::uint32_t shift = 0;
  while (shift < 31 && (std::int64_t{1} << (shift + 1)) <= closest) ++shift;
  constexpr std::int64_t buckets_at_four_a_value = 4096;
  const auto value_count = static_cast<std::int64_t>(last + 1);
  const std::int64_t most_buckets = std::min(4 * value_count, std::max(value_count / 4, buckets_at_four_a_value));
  while (shift < 31 && (span >> shift) + 1 > most_buckets) ++shift;
  // And one bucket wholly after the last value, where later instants are
  // brought, when they are.
  const auto count = static_cast<std::size_t>((span >> shift) + (bring_later ? 2 : 1));
  index.shift = shift;
  index.within = (std::uint64_t{1} << shift) - 1;
  index.span = (static_cast<std::uint64_t>(count) << shift) - 1;
  // At the far end of the range the buckets stop at the greatest instant.
  const auto room =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - static_cast<std::uint64_t>(index.base);
  index.span = std::min(index.span, room);
  // Every bucket is written below, so none is set to zero first.
  index.buckets.resize(count + 1);
  instant_index::bucket* const buckets = index.buckets.data();
  // A bucket with more than one value is searched: marked by a `next` of
  // 0, which no bucket of one value has, its value lying after its start.
  // Such a bucket is the one before a run of buckets that starts two
  // values or more past it.
  const auto start_run = [buckets](std::size_t bucket, std::size_t holding) {
    if (bucket > 0 && holding - buckets[bucket - 1].first > 1) buckets[bucket - 1].next = 0;
  };
  // Value by value, the run of buckets that start at or after it and
  // before the next value: each has it as its first, and the next value
  // that far into it.
  std::size_t bucket = 0;
  for (std::size_t holding = first; holding < last; ++holding) {
    const std::int64_t next = values[holding + 1];
    // The buckets that start before `next`.
    const std::size_t until = std::min(count, static_cast<std::size_t>(((next - 1 - index.base) >> shift) + 1));
    if (bucket >= until) continue;
    start_run(bucket, holding);
    std::int64_t into = next - (index.base + (static_cast<std::int64_t>(bucket) << shift));
    for (; bucket < until; ++bucket, into -= std::int64_t{1} << shift) {
      buckets[bucket] = {static_cast<std::uint32_t>(holding),
                         static_cast<std::uint32_t>(std::min<std::int64_t>(into, past_bucket))};
    }
  }
  start_run(bucket, last);
  for (; bucket < count; ++bucket) buckets[bucket] = {static_cast<std::uint32_t>(last), past_bucket};
  buckets[count] = {static_cast<std::uint32_t>(last), 0};
  // Where the buckets reach the greatest instant, nothing lies past them.
  if (bring_later && index.span < room) {
    index.highest = static_cast<std::int64_t>(static_cast<std::uint64_t>(index.base) + index.span);
  }
  return index;
}

// Years of the footer unrolled past the last transition: a century covers
// the conversions programs make (most files end in 2037), and costs a
// quarter of an era's changes to build on every load. Later instants are
// read from the rule, exactly and a few nanoseconds slower.
constexpr std::int64_t unrolled_years = 100;
static_assert(footer_alternation.size() == 2 * unrolled_years + 1);

// The footer's changes for `unrolled_years` past the last transition, as
// instants. Only for an ordinary rule with daylight time, whose daylight time each
// year, on the standard-time scale, runs from its year kind's daylight_on
// to its daylight_off (around the turn of the year when off comes first):
// the changes are those two points of every year, and nothing else.
void unroll_footer(transition_table& table) {
  const rule_zone& footer = table.footer;
  // A rule whose two points meet in some kind of year is in daylight time
  // all that year; it is read from the rule instead.
  for (std::int32_t leap = 0; leap <= 1; ++leap) {
    for (std::int32_t weekday = 0; weekday < 7; ++weekday) {
      if (footer.daylight_on[leap][weekday] == footer.daylight_off[leap][weekday]) return;
    }
  }
  const std::int64_t footer_from = table.footer_after + 1;  // in the near years, so every sum below is small
  const std::int64_t first_year = civil::split_seconds(footer_from + footer.standard_offset).date.year - 1;
  std::vector<std::int64_t> changes;  // instants; even ones start daylight time when `on_first`
  changes.reserve(2 * (unrolled_years + 2));
  bool on_first = true;
  // Year by year from its 1 January, the day and its weekday carried on.
  std::int64_t first_day = civil::days_from_civil(first_year, 1, 1);
  std::int32_t weekday = civil::weekday_from_days(first_day);
  for (std::int64_t year = first_year; year <= first_year + unrolled_years + 1; ++year) {
    const std::int32_t leap = civil::is_leap_year(year) ? 1 : 0;
    const std::int64_t year_start = first_day * civil::seconds_per_day - footer.standard_offset;
    const std::int64_t on = year_start + footer.daylight_on[leap][weekday];
    const std::int64_t off = year_start + footer.daylight_off[leap][weekday];
    on_first = on < off;  // the same in every year of an ordinary rule
    changes.push_back(std::min(on, off));
    changes.push_back(std::max(on, off));
    first_day += 365 + leap;
    weekday = (weekday + 1 + leap) % 7;
  }
  // From the last change at or before the footer begins; the change after
  // the last one kept ends what the unrolled periods convert.
  std::size_t from = 0;
  while (from + 1 < changes.size() && changes[from + 1] <= footer_from) ++from;
  const std::size_t end = from + 2 * unrolled_years;
  table.footer_starts.assign(changes.begin() + static_cast<std::ptrdiff_t>(from),
                             changes.begin() + static_cast<std::ptrdiff_t>(end));
  table.footer_unrolled_end = changes[end];
  // The period after an even change of the year starts daylight time when
  // `on` comes first in the year.
  const bool daylight_first = (from % 2 == 0) == on_first;
  const std::int32_t window = footer.shift > 0 ? static_cast<std::int32_t>(footer.shift) : 0;
  const period standard{footer.standard_name, footer.standard_offset, 0, false, daylight_state::standard};
  const period daylight{footer.daylight_name, static_cast<std::int32_t>(footer.standard_offset + footer.shift), window,
                        true, daylight_state::in_force};
  table.footer_periods[0] = daylight_first ? daylight : standard;
  table.footer_periods[1] = daylight_first ? standard : daylight;
  table.footer_index = make_index(table.footer_starts, false);
  // Readings: each change skips or repeats the local time line from the
  // change read with the smaller offset, for as long as the offsets differ;
  // plain when no two changes lie closer than that. The readings whose
  // instants all lie in the unrolled era end where its last change reads
  // with the smaller offset.
  const std::int64_t shift = footer.shift;
  table.footer_smaller_offset = footer.standard_offset + std::min<std::int64_t>(shift, 0);
  const std::int64_t width = shift < 0 ? -shift : shift;
  for (std::size_t i = 0; i + 1 < table.footer_starts.size(); ++i) {
    if (table.footer_starts[i + 1] - table.footer_starts[i] < width) return;
  }
  if (table.footer_unrolled_end - table.footer_starts.back() < width) return;
  table.unrolled_readings_end = table.footer_unrolled_end + table.footer_smaller_offset;
}

// Whether the local time line around each transition is skipped or
// repeated in a stretch that ends before the next transition's begins, and
// where each stretch begins.
bool plain_local_line(transition_table& table) {
  const std::size_t count = table.starts.size();
  table.local_starts.assign(count, int64_min);
  if (!table.leaps.empty()) return false;
  bool plain = true;
  std::int64_t previous_end = int64_min;
  for (std::size_t i = 1; i < count; ++i) {
    const std::int64_t at = table.starts[i];
    // Far from the ends of the range, so that no sum of a reading and an
    // offset needs to saturate.
    if (at <= -inline_range / 2 || at >= inline_range / 2) return false;
    const std::int64_t before = period_at(table, i - 1).offset;
    const std::int64_t after = period_at(table, i).offset;
    table.local_starts[i] = at + std::min(before, after);
    plain = plain && previous_end <= table.local_starts[i];
    previous_end = at + std::max(before, after);
  }
  return plain;
}

}  // namespace

shared_table::shared_table(const shared_table& other) noexcept : table_(other.table_) {
  // Another copy needs no ordering: the table it shares is complete.
  if (table_ != nullptr) table_->references.fetch_add(1, std::memory_order_relaxed);
}

shared_table::~shared_table() {
  // The last copy frees the table, after every other copy's reads of it.
  if (table_ != nullptr && table_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete table_;
}

bool operator==(const transition_table& a, const transition_table& b) noexcept {
  const auto same_periods = [&a, &b] {
    for (std::size_t i = 0; i < a.period_ids.size(); ++i) {
      if (!(period_at(a, i) == period_at(b, i))) return false;
    }
    return true;
  };
  return a.starts == b.starts && a.period_ids.size() == b.period_ids.size() && same_periods() &&
         a.has_footer == b.has_footer && a.footer_after == b.footer_after &&
         a.footer_everywhere == b.footer_everywhere && (!a.has_footer || same_rules(a.footer, b.footer)) &&
         a.leaps == b.leaps;
}

void finish_table(transition_table& table) noexcept {
  table.has_daylight_time = table.has_footer && table.footer.has_daylight_time;
  std::int64_t low = table.distinct_periods.front().offset;
  std::int64_t high = low;
  for (const period& holding : table.distinct_periods) {
    table.has_daylight_time = table.has_daylight_time || holding.daylight;
    low = std::min<std::int64_t>(low, holding.offset);
    high = std::max<std::int64_t>(high, holding.offset);
  }
  const daylight_state outside = table.has_daylight_time ? daylight_state::standard : daylight_state::none;
  for (period& holding : table.distinct_periods) holding.state = holding.daylight ? daylight_state::in_force : outside;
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
  table.periods_last = table.has_footer ? table.footer_after : int64_max;
  table.plain_footer = table.has_footer && !table.leaps_after_footer && table.final_correction == 0;
  table.footer_reads_inline = table.plain_footer && table.footer.has_daylight_time && table.footer.ordinary;
  // A footer that begins in the years conversions meet (1600 to 2399), so
  // that the era unrolled stays far from the ends of the range.
  if (table.footer_reads_inline && !table.footer_everywhere && table.footer_after < int64_max &&
      in_inline_years(table.footer_after + 1)) {
    unroll_footer(table);
  }
  // A footer of one offset that goes on as the last period left off (Asia/Kolkata,
  // Asia/Tokyo, UTC): the last period holds for ever, and conversions past
  // the last transition read it as they read any period, not the rule.
  const bool footer_goes_on = table.plain_footer && !table.footer.has_daylight_time && table.leaps.empty() &&
                              goes_on_as(table.footer, period_at(table, table.starts.size() - 1));
  if (footer_goes_on) table.periods_last = int64_max;
  table.plain_local_line = plain_local_line(table);
  // Where the line is not plain the lookups don't read the stretches.
  if (!table.plain_local_line) std::vector<std::int64_t>().swap(table.local_starts);
  // The bounds of the quick lookups, worked out once: where a reading's
  // earliest and latest possible instants lie past the last transition, or
  // among the periods.
  table.footer_readings_after =
      table.has_footer && !footer_goes_on ? saturating_add(table.footer_after, table.max_offset) : int64_max;
  if (table.plain_local_line) {
    table.quick_readings_first = -inline_range + 1;
    table.quick_readings_last = std::min(inline_range - 1, saturating_add(table.periods_last, table.min_offset));
  }
  // One period at every instant, the first instant too: no transition, no
  // footer after it or one that goes on as it, no leap seconds, and no
  // window (the first period has none).
  const bool goes_on = table.periods_last == int64_max;
  const bool fixed = table.starts.size() == 1 && table.leaps.empty() && goes_on && table.plain_local_line &&
                     period_at(table, 0).window == 0;
  const bool lasting = goes_on && !table.footer_everywhere;
  table.path = fixed ? table_path::fixed : lasting ? table_path::lasting : table_path::general;
  if (fixed) table.fixed = period_at(table, 0);
  // Where the last period goes on, instants and readings after the last
  // transition are read through the indices: as many as half of those
  // converted.
  table.starts_index = make_index(table.starts, goes_on);
  if (table.plain_local_line) table.local_starts_index = make_index(table.local_starts, goes_on);
}

local_time_info footer_local_time_general(const transition_table& table, std::int64_t instant) noexcept {
  const std::int32_t correction = correction_at(table, instant);
  const rule_reading reading = rule_to_local(table.footer, saturating_sub(instant, correction));
  const bool daylight = is_daylight(reading.state);
  // The instant moved by the whole offset once: the rule's reading of the
  // instant less the correction may have stopped at an end of the range.
  const std::int64_t offset = reading.offset - correction;
  return {std::chrono::local_seconds{std::chrono::seconds{saturating_add(instant, offset)}},
          reading.state == daylight_state::none && table.has_daylight_time ? daylight_state::standard : reading.state,
          std::chrono::seconds{offset}, daylight ? table.footer.daylight_name : table.footer.standard_name};
}

namespace {

// The footer's lookup on the table's scale, for instants that have seen
// `correction` leap seconds: the footer reads an instant less the
// correction, so its lookup, moved back by it, gives the instants. Near the
// ends of the range that move may not fit, so there each of the two
// instants that could show the reading is asked instead.
rule_lookup footer_lookup(const transition_table& table, std::int64_t local, std::int32_t correction) {
  constexpr std::int64_t far = std::int64_t{1} << 62;
  if (local > -far && local < far) {
    const rule_lookup found = rule_lookup_local(table.footer, local);
    return {found.kind, found.earlier + correction, found.later + correction};
  }
  const rule_zone& footer = table.footer;
  const std::int64_t as_standard = saturating_sub(local, footer.standard_offset - correction);
  const std::int64_t as_daylight = footer.has_daylight_time
                                       ? saturating_sub(local, footer.standard_offset + footer.shift - correction)
                                       : as_standard;
  const auto shows = [&](std::int64_t instant) {
    return footer_local_time_general(table, instant).time.time_since_epoch().count() == local;
  };
  const std::int64_t earlier = std::min(as_standard, as_daylight);
  const std::int64_t later = std::max(as_standard, as_daylight);
  const bool earlier_shows = shows(earlier);
  const bool later_shows = later != earlier && shows(later);
  if (earlier_shows && later_shows) return {local_kind::repeated, earlier, later};
  if (earlier_shows) return {local_kind::unique, earlier, earlier};
  if (later_shows) return {local_kind::unique, later, later};
  return {local_kind::skipped, earlier, later};
}

}  // namespace

rule_lookup table_lookup_general(const transition_table& table, std::int64_t local) noexcept {
  const std::int64_t low = saturating_sub(local, table.max_offset);
  const std::int64_t high = saturating_sub(local, table.min_offset);
  // Wholly past the last transition, with no leap second left to come: the
  // footer's own lookup, moved by the leap seconds elapsed.
  if (table.has_footer && !table.leaps_after_footer && low > table.footer_after) {
    return footer_lookup(table, local, table.final_correction);
  }
  std::size_t shown_by = 0;
  std::int64_t earliest = 0;
  std::int64_t latest = 0;
  bool in_gap = false;
  rule_lookup gap{local_kind::skipped, 0, 0};
  bool have_before = false;
  piece before{};
  const auto shows = [&](std::int64_t instant) {
    if (shown_by == 0) earliest = instant;
    latest = instant;
    ++shown_by;
  };
  for_each_piece(table, low, high, [&](const piece& current) {
    if (current.footer) {
      const rule_lookup found = footer_lookup(table, local, current.correction);
      if (found.kind == local_kind::skipped) {
        if (current.holds(found.earlier) && current.holds(found.later)) {
          in_gap = true;
          gap = found;
        }
      } else {
        if (current.holds(found.earlier)) shows(found.earlier);
        if (found.later != found.earlier && current.holds(found.later)) shows(found.later);
      }
    } else {
      const std::int64_t instant = saturating_sub(local, current.offset);
      if (current.holds(instant)) shows(instant);
    }
    // The clock moved forward across `local` where the piece before ends.
    if (have_before && before.end == current.start && current.offset > before.end_offset &&
        saturating_add(current.start, before.end_offset) <= local &&
        local < saturating_add(current.start, current.offset)) {
      in_gap = true;
      gap = {local_kind::skipped, saturating_sub(local, current.offset), saturating_sub(local, before.end_offset)};
    }
    before = current;
    have_before = true;
  });
  if (shown_by == 1) return {local_kind::unique, earliest, earliest};
  if (shown_by > 1) return {local_kind::repeated, earliest, latest};
  if (in_gap) return gap;
  const std::int64_t instant = saturating_sub(local, period_at(table, 0).offset);
  return {local_kind::unique, instant, instant};
}

local_time_info footer_local_time(const transition_table& table, std::int64_t instant) noexcept {
  // A footer without daylight time in a table with some reads as standard
  // time, which the general reading says.
  if (table.plain_footer && (table.footer.has_daylight_time || !table.has_daylight_time)) {
    return rule_local_time(table.footer, instant);
  }
  return footer_local_time_general(table, instant);
}

rule_lookup table_lookup_slow(const transition_table& table, std::int64_t local) noexcept {
  if (local > table.footer_readings_after) {
    // Wholly past the last transition, beyond what is unrolled.
    if (local <= -inline_range || local >= inline_range || !table.plain_footer) {
      return table_lookup_general(table, local);
    }
    return rule_lookup_local(table.footer, local);
  }
  return table_lookup_general(table, local);
}

bool table_next_transition(const transition_table& table, std::int64_t instant, std::int64_t& at) noexcept {
  const bool footer_everywhere = table.footer_everywhere;
  std::int64_t from = instant;
  if (!footer_everywhere && !in_footer(table, instant)) {
    const std::size_t passed = transitions_passed(table, instant);
    if (passed < transition_count(table)) {
      at = table.starts[passed + 1];
      return true;
    }
    if (!footer_holds(table)) return false;
    const std::int64_t junction = footer_start(table);
    if (changes_at(table, junction)) {
      at = junction;
      return true;
    }
    from = junction;
  }
  for (int steps = 0; steps < 4096; ++steps) {
    const std::int64_t next = footer_step(table, from).end;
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
  const bool footer_everywhere = table.footer_everywhere;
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
  const std::size_t passed = transitions_passed(table, until);
  if (passed == 0) return false;
  at = table.starts[passed];
  return true;
}

}  // namespace timelib::detail
