// SPDX-License-Identifier: MIT
// What every zone value must hold whatever it was read from, and the round
// trips of its text, for the fuzz targets of the zone readers:
//
//   - every problem lies within the input, they come in the order of their
//     bytes, and each says something;
//   - lookup(to_local(t).time) holds t, to_sys() of a unique local time gives
//     t back, and the offset is local minus universal time;
//   - the transition after t lies after it, and the one at or before that
//     transition is that transition; likewise the other way round; at each,
//     the offset, the daylight flag or the name changes (for a zone of rules,
//     the daylight flag);
//   - tz_text() reads back through parse_zone() to an equal zone, or, for a
//     zone read from other text, to one that agrees at every instant of the
//     years asked, names and all; tz_text(name_fit::cut) to one that agrees
//     in local time; posix_text() through parse_posix_zone(), whole, to an
//     equal zone, one that agrees, or, for a zone file, its footer's rules;
//   - at the ends of the 64-bit range and their neighbours, every conversion
//     answers, its reading being the instant plus the offset as far as the
//     range holds it, and the date text of each instant and reading is the
//     one of an independent calendar.
#pragma once

#include <chrono>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/civil_calendar.h"
#include "fuzz/fuzz_check.h"
#include "timelib/agreement.h"
#include "timelib/describe.h"
#include "timelib/zone.h"

namespace varnel_fuzz {

inline std::int64_t count(std::chrono::sys_seconds t) {
  return t.time_since_epoch().count();
}

inline std::chrono::sys_seconds instant_at(std::int64_t t) {
  return std::chrono::sys_seconds{std::chrono::seconds{t}};
}

inline void check_problems(const std::vector<timelib::problem>& problems, std::size_t size) {
  std::size_t previous = 0;
  for (const timelib::problem& p : problems) {
    require(p.offset <= size && p.length <= size - p.offset, "a problem lies within the input");
    require(p.offset >= previous, "problems come in the order of their bytes");
    require(!p.message.empty(), "a problem says something");
    previous = p.offset;
  }
}

inline void check_conversions(const timelib::zone& zone, std::int64_t t) {
  const timelib::local_time_info local = zone.to_local(instant_at(t));
  const timelib::local_lookup found = zone.lookup(local.time);
  require(count(found.earlier) <= count(found.later), "lookup gives its instants in order");
  require(count(found.earlier) == t || count(found.later) == t, "lookup of an instant's local time holds it");
  if (found.kind == timelib::local_kind::unique) {
    require(count(zone.to_sys(local.time, timelib::choose::earliest)) == t, "to_sys inverts a unique local time");
  }
  require(local.time.time_since_epoch() - std::chrono::seconds{t} == local.offset,
          "the offset is local minus universal time");
}

inline bool something_changes(const timelib::transition& change) {
  if (timelib::is_daylight(change.before.state) != timelib::is_daylight(change.after.state)) return true;
  return change.before.offset != change.after.offset || change.before.name != change.after.name;
}

inline void check_transitions(const timelib::zone& zone, std::int64_t t) {
  const bool rules = zone.kind() != timelib::zone_kind::tzif;
  if (const auto next = zone.next_transition(instant_at(t))) {
    require(count(next->at) > t, "the next transition lies after the instant");
    require(something_changes(*next), "the offset, the daylight flag or the name changes at a transition");
    require(!rules || timelib::is_daylight(next->before.state) != timelib::is_daylight(next->after.state),
            "daylight time goes on or off at a transition of a zone of rules");
    require(next->kind() != timelib::transition_kind::name_only || next->before.name != next->after.name,
            "a change of the name alone changes the name");
    require(next->after == zone.to_local(next->at), "after is the local time at the transition");
    const auto back = zone.previous_transition(next->at);
    require(back.has_value() && back->at == next->at, "the transition at or before the next one is that one");
    const auto before = zone.previous_transition(next->at - std::chrono::seconds{1});
    require(!before.has_value() || count(before->at) <= t, "no transition lies between the instant and the next");
  }
  if (const auto previous = zone.previous_transition(instant_at(t))) {
    require(count(previous->at) <= t, "the previous transition lies at or before the instant");
    require(count(previous->at) > std::numeric_limits<std::int64_t>::min(),
            "no transition lies at the least instant, which has no second before it");
    const auto forward = zone.next_transition(previous->at - std::chrono::seconds{1});
    require(forward.has_value() && forward->at == previous->at, "the next transition after it is itself");
  }
  const timelib::local_period period = zone.period_of(instant_at(t));
  const auto next = zone.next_transition(instant_at(t));
  const auto previous = zone.previous_transition(instant_at(t));
  require(period.begin == (previous ? previous->at : instant_at(std::numeric_limits<std::int64_t>::min())),
          "a stretch begins at the transition at or before the instant");
  require(period.end == (next ? next->at : instant_at(std::numeric_limits<std::int64_t>::max())),
          "a stretch ends at the next transition");
  require(zone.next_period(period) == zone.period_of(period.end), "the stretch after one is the one at its end");
}

// The ends of the 64-bit range, their neighbours, and the search limit of
// the rules (2^61 seconds) either side.
inline constexpr std::int64_t extreme_instants[] = {
    std::numeric_limits<std::int64_t>::min(),
    std::numeric_limits<std::int64_t>::min() + 1,
    std::numeric_limits<std::int64_t>::min() + 2,
    std::numeric_limits<std::int64_t>::min() + 86400,
    -(std::int64_t{1} << 61) - 1,
    -(std::int64_t{1} << 61),
    std::int64_t{1} << 61,
    (std::int64_t{1} << 61) + 1,
    std::numeric_limits<std::int64_t>::max() - 86400,
    std::numeric_limits<std::int64_t>::max() - 2,
    std::numeric_limits<std::int64_t>::max() - 1,
    std::numeric_limits<std::int64_t>::max(),
};

// The date and time of day of a count, by the independent calendar.
inline std::string date_time_by_oracle(std::int64_t seconds) {
  const civil_time c = civil_from_any_seconds(seconds);
  char text[80];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64 ":%02" PRId64,
                c.year, c.month, c.day, c.hour, c.minute, c.second);
  return text;
}

// What holds at any instant, the ends of the range too: the reading is the
// instant plus the offset unless it stopped at an end; lookup() gives its
// instants in order, the instant among them where the reading did not
// stop (between them, for a reading a zone file shows more than twice),
// and to_sys() its choice of them; the transitions either side are
// checked as everywhere; the dates are the independent calendar's.
// `transitions`: whether to check them too (tzif_fuzz leaves them out for
// files with leap seconds, as its own checks do).
inline void check_at_any_instant(const timelib::zone& zone, std::int64_t t, bool transitions = true) {
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t greatest = std::numeric_limits<std::int64_t>::max();
  const timelib::local_time_info local = zone.to_local(instant_at(t));
  const std::int64_t reading = local.time.time_since_epoch().count();
  const std::int64_t offset = local.offset.count();
  // This library's grammar takes any 32-bit shift; the others keep offsets within a day or so.
  require(zone.kind() == timelib::zone_kind::tz || (offset >= -3 * 86400 && offset <= 3 * 86400),
          "an offset within a few days");
  const bool stopped = reading == least || reading == greatest;
  // Stopped at an end: the offset leads there and reaches it from t.
  const bool reaches_least = reading == least && offset <= 0 && t <= least - offset;
  const bool reaches_greatest = reading == greatest && offset >= 0 && t >= greatest - offset;
  require(reaches_least || reaches_greatest || (!stopped && reading - offset == t),
          "the reading is the instant plus the offset, or the end of the range it passes");
  const timelib::local_lookup found = zone.lookup(local.time);
  require(count(found.earlier) <= count(found.later), "lookup gives its instants in order");
  // A zone file's transitions close together may show a reading three
  // times: lookup gives the first and the last of them.
  require(stopped || (count(found.earlier) <= t && t <= count(found.later)),
          "lookup of an instant's local time holds it");
  const auto as_reading = std::chrono::local_seconds{std::chrono::seconds{t}};
  const timelib::local_lookup read = zone.lookup(as_reading);
  require(count(read.earlier) <= count(read.later), "lookup gives its instants in order");
  require(zone.to_sys(as_reading, timelib::choose::earliest) == read.earlier &&
              zone.to_sys(as_reading, timelib::choose::latest) == read.later,
          "to_sys takes lookup's instants");
  if (transitions) check_transitions(zone, t);
  require(timelib::date_time_text(t) == date_time_by_oracle(t), "the date text of an instant");
  require(timelib::date_time_text(reading) == date_time_by_oracle(reading), "the date text of a reading");
}

inline void check_extremes(const timelib::zone& zone, bool transitions = true) {
  for (const std::int64_t t : extreme_instants) check_at_any_instant(zone, t, transitions);
}

inline bool agrees_throughout(const timelib::zone& zone, const timelib::zone& other, std::int64_t first_year,
                              std::int64_t last_year, timelib::agreement what) {
  const std::vector<timelib::year_range> years = timelib::years_in_agreement(zone, other, first_year, last_year, what);
  return years.size() == 1 && years.front() == timelib::year_range{first_year, last_year};
}

// The round trips of a zone's text, compared over the years from
// `first_year` to `last_year` where the text is of the other grammar.
inline void check_text_round_trips(const timelib::zone& zone, std::int64_t first_year, std::int64_t last_year) {
  const std::optional<std::string> tz = zone.tz_text();
  const std::optional<std::string> tz_cut = zone.tz_text(timelib::name_fit::cut);
  if (tz) {
    const timelib::zone back = timelib::parse_zone(*tz).value;
    if (zone.kind() == timelib::zone_kind::tz) {
      require(back == zone, "tz_text() reads back to an equal zone");
    } else {
      require(agrees_throughout(zone, back, first_year, last_year, timelib::agreement::local_time_and_names),
              "tz_text() reads back to a zone that agrees at every instant, names and all");
    }
    require(tz_cut == tz, "tz_text() cuts no name that fits");
  }
  if (tz_cut) {
    const timelib::zone back = timelib::parse_zone(*tz_cut).value;
    require(agrees_throughout(zone, back, first_year, last_year, timelib::agreement::local_time),
            "tz_text(name_fit::cut) reads back to a zone that agrees in local time");
  }
  if (const std::optional<std::string> posix = zone.posix_text()) {
    const timelib::parsed_zone back = timelib::parse_posix_zone(*posix);
    require(back.problems.empty(), "posix_text() reads back whole");
    switch (zone.kind()) {
      case timelib::zone_kind::posix:
        require(back.value == zone, "posix_text() reads back to an equal zone");
        break;
      case timelib::zone_kind::tz:
        require(agrees_throughout(zone, back.value, first_year, last_year, timelib::agreement::local_time_and_names),
                "posix_text() reads back to a zone that agrees at every instant, names and all");
        break;
      case timelib::zone_kind::tzif:
        require(back.value.posix() == zone.posix(), "posix_text() of a zone file reads back to its footer's rules");
        break;
    }
  }
}

// A window of a century somewhere in the years 1 to 9999, chosen by a number
// from the input.
inline std::int64_t century_from(std::uint32_t raw) {
  return 1 + static_cast<std::int64_t>(raw % 9900u);
}

}  // namespace varnel_fuzz
