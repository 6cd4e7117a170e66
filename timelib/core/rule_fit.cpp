// SPDX-License-Identifier: MIT
// fit_rules(): candidate rule zones read off a zone's own changes of time,
// each held against the zone by its transitions.
//
// A year of the reference "has a shape" when its changes are regular: none
// at all, or daylight time starting once and ending once between the same
// two offsets. Each change gives the sides of a rule that name its day and
// time (on the clock in force before it, as both grammars count); a run of
// consecutive years of one shape keeps the sides that name all of them.
// Each run's likeliest rule is a candidate, and so is the zone's own text
// in the grammar. Each is walked against the zone and the seconds its local
// time is wrong are counted; the fewest win. The years whose changes a
// candidate names are known before it is walked, so candidates are walked
// in the order of the most years named, and a walk stops once it is more
// wrong than the best so far.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/civil.h"
#include "timelib/core/ascii.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/tz_reader.h"
#include "timelib/core/year_runs.h"
#include "timelib/core/zone_access.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using detail::all_letters;
using detail::quotable;
using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t day_seconds = civil::seconds_per_day;
constexpr std::int64_t longest_span = 100000;  // years
constexpr std::int64_t posix_time_limit = std::int64_t{detail::posix_max_time_hours} * 3600 + 3599;
constexpr std::int64_t posix_offset_limit = 24 * 3600 + 59 * 60 + 59;

std::int64_t count(sys_seconds instant) {
  return instant.time_since_epoch().count();
}
std::int64_t count(local_seconds instant) {
  return instant.time_since_epoch().count();
}

// What a zone shows between two changes.
struct state {
  std::int32_t offset;  // seconds east
  bool daylight;
  abbreviation name;
};

state state_of(const local_time_info& local) {
  return {static_cast<std::int32_t>(local.offset.count()), is_daylight(local.state), local.name};
}

// A change as both grammars name it: the day and the second of the day on
// the clock in force just before it.
struct change_time {
  std::int64_t day;     // days since 1970-01-01
  std::int32_t second;  // [0, 86399]
};

change_time clock_before(const transition& change) {
  const std::int64_t reading = count(change.before.time) + 1;
  const std::int64_t day = civil::floor_div(reading, day_seconds);
  return {day, static_cast<std::int32_t>(reading - day * day_seconds)};
}

struct year_shape {
  enum class kind : std::uint8_t { fixed, daylight, irregular };
  kind form = kind::irregular;
  state standard{};
  state daylight{};  // for kind daylight
  change_time start{};
  change_time end{};
};

bool same_offsets(const year_shape& a, const year_shape& b) {
  if (a.form != b.form || a.standard.offset != b.standard.offset) return false;
  return a.form != year_shape::kind::daylight || a.daylight.offset == b.daylight.offset;
}

// The shape of each year from first_year to last_year (index 0 is
// first_year), read off the reference's transitions. Changes of the name
// alone change no shape; the names kept are the year's last.
std::vector<year_shape> shapes_of(const zone& reference, std::int64_t first_year, std::int64_t last_year) {
  const std::size_t years = static_cast<std::size_t>(last_year - first_year + 1);
  std::vector<year_shape> shapes(years);
  // Two days' margin covers any offset's shift of the local year.
  const std::int64_t from = civil::seconds_from_civil(first_year, 1, 1, 0) - 2 * day_seconds;
  const std::int64_t to = civil::seconds_from_civil(last_year + 1, 1, 1, 0) + 2 * day_seconds;
  state current = state_of(reference.to_local(sys_seconds{seconds{from}}));

  std::vector<transition> changes;  // of one year, offsets or flags changing
  std::int64_t year = first_year;
  const auto finish_year = [&] {
    if (year < first_year || year > last_year) return;
    year_shape& shape = shapes[static_cast<std::size_t>(year - first_year)];
    if (changes.empty()) {
      if (!current.daylight) shape = {year_shape::kind::fixed, current, {}, {}, {}};
    } else if (changes.size() == 2) {
      const transition* start = nullptr;
      const transition* end = nullptr;
      for (const transition& change : changes) {
        if (change.kind() == transition_kind::daylight_starts) start = &change;
        if (change.kind() == transition_kind::daylight_ends) end = &change;
      }
      if (start != nullptr && end != nullptr && start->before.offset == end->after.offset &&
          start->after.offset == end->before.offset) {
        const transition& last = changes.back();
        const bool ends_in_daylight = is_daylight(last.after.state);
        shape.form = year_shape::kind::daylight;
        shape.standard = state_of(ends_in_daylight ? last.before : last.after);
        shape.daylight = state_of(ends_in_daylight ? last.after : last.before);
        shape.start = clock_before(*start);
        shape.end = clock_before(*end);
      }
    }
    changes.clear();
  };

  std::int64_t at = from;
  while (const std::optional<transition> change = reference.next_transition(sys_seconds{seconds{at}})) {
    at = count(change->at);
    if (at >= to) break;
    const std::int64_t change_year = civil::split_days(clock_before(*change).day).year;
    while (year < change_year) {
      finish_year();
      ++year;
    }
    const bool moves = change->kind() != transition_kind::name_only;
    if (moves && change_year == year && year >= first_year && year <= last_year) changes.push_back(*change);
    current = state_of(change->after);
  }
  while (year <= last_year) {
    finish_year();
    ++year;
  }
  return shapes;
}

// ---- the sides of a rule that name a change --------------------------------------

// One side of a rule in either grammar; the other grammar's part stays zero.
struct side {
  change_rule tz{};
  posix_date posix{};
  int rank = 0;  // lower is likelier: a tie between candidates goes to it
  bool operator==(const side& other) const { return tz == other.tz && posix == other.posix; }
};

// This grammar: `weekday` days after the w-th Sunday (from the month's
// start or its end), or a day of the month. Only one weekday offset fits a
// date: the days since the Sunday before it, which may lie in the month
// before ("the Saturday after the last Sunday in August" is the first
// Saturday of September, or the last of August).
void add_tz_sides(change_time change, std::int32_t time, int rank, std::vector<side>& sides) {
  const civil::civil_day date = civil::split_days(change.day);
  const auto add_weeks = [&](std::int32_t month, std::int32_t sunday, int month_rank) {
    const std::int32_t length = civil::days_in_month(date.year, month);
    const std::int32_t from_end = (length - sunday) / 7 + 1;  // [1, 5]
    const std::int32_t from_start = (sunday - 1) / 7 + 1;     // [1, 5]
    const int weekday_rank = month_rank + (date.weekday == 0 ? 0 : 20);
    if (from_end <= 4) sides.push_back({{month, -from_end, date.weekday, time}, {}, weekday_rank + 4 * from_end});
    if (from_start <= 4) sides.push_back({{month, from_start, date.weekday, time}, {}, weekday_rank + from_start});
  };
  const std::int32_t sunday = date.day - date.weekday;  // [-5, 31]
  if (sunday >= 1) {
    add_weeks(date.month, sunday, rank);
  } else if (date.month > 1) {
    add_weeks(date.month - 1, civil::days_in_month(date.year, date.month - 1) + sunday, rank + 40);
  }
  sides.push_back({{date.month, 0, date.day, time}, {}, rank + 60});
}

// POSIX: Mm.w.d (w 5 the last), Jn and n; and each of them for a day up to
// six days before or after the change with its time moved by the days
// between, within the -167 to 167 hours a time may have: footers write
// "the Thursday before the last Sunday" as M3.4.4/26, and "the Wednesday
// after the second Sunday" is M4.2.0/72 in every year. Dates in another
// year are left out: the rule is read within its own year.
void add_posix_sides(change_time change, std::vector<side>& sides) {
  const std::int64_t year = civil::split_days(change.day).year;
  for (std::int32_t moved = -7; moved <= 7; ++moved) {
    const std::int64_t time = std::int64_t{change.second} - std::int64_t{moved} * day_seconds;
    if (time < -posix_time_limit || time > posix_time_limit) continue;
    const civil::civil_day date = civil::split_days(change.day + moved);
    if (date.year != year) continue;
    const int rank = 100 * (moved < 0 ? -moved : moved);  // the change's own day first
    const auto at = static_cast<std::int32_t>(time);
    const std::int32_t length = civil::days_in_month(date.year, date.month);
    const std::int32_t week = (date.day - 1) / 7 + 1;  // [1, 5]
    if (date.day + 7 > length) {
      sides.push_back({{}, {posix_day_form::month_week_day, date.month, 5, date.weekday, at}, rank});
    }
    if (week <= 4)
      sides.push_back({{}, {posix_day_form::month_week_day, date.month, week, date.weekday, at}, rank + 1});
    if (!(date.month == 2 && date.day == 29)) {
      const std::int32_t julian = civil::days_before_month[date.month - 1] + date.day;  // [1, 365]
      sides.push_back({{}, {posix_day_form::julian, 0, 0, julian, at}, rank + 10});
    }
    sides.push_back({{}, {posix_day_form::zero_based, 0, 0, date.day_of_year, at}, rank + 11});
  }
}

struct year_sides {
  std::vector<side> start;
  std::vector<side> end;
};

year_sides sides_of(const year_shape& shape, zone_kind grammar) {
  year_sides sides;
  if (shape.form != year_shape::kind::daylight) return sides;
  sides.start.reserve(60);  // at most 15 days of 4 sides each
  sides.end.reserve(60);
  if (grammar == zone_kind::tz) {
    // The grammar decides a change on the standard-time scale and keeps it
    // within its day: daylight time starts at the start time less a
    // negative shift, and ends at the end time less the shift. So a start
    // at a reading T is written T less a negative shift, and an end at
    // midnight of the daylight clock as 24:00 of the day before.
    const std::int64_t shift = std::int64_t{shape.daylight.offset} - shape.standard.offset;
    const std::int64_t start = shape.start.second - std::min<std::int64_t>(shift, 0);
    add_tz_sides(shape.start, static_cast<std::int32_t>(start), 0, sides.start);
    // Midnight as 24:00 of the day before, as rules often have it.
    if (shape.start.second == 0) {
      add_tz_sides({shape.start.day - 1, 0}, static_cast<std::int32_t>(start + day_seconds), 1, sides.start);
    }
    if (shape.end.second >= shift) {
      add_tz_sides(shape.end, shape.end.second, 0, sides.end);
    } else {
      add_tz_sides({shape.end.day - 1, 0}, static_cast<std::int32_t>(shape.end.second + day_seconds), 0, sides.end);
    }
  } else {
    add_posix_sides(shape.start, sides.start);
    add_posix_sides(shape.end, sides.end);
  }
  return sides;
}

bool contains(const std::vector<side>& sides, const side& wanted) {
  return std::find(sides.begin(), sides.end(), wanted) != sides.end();
}

void keep_common(std::vector<side>& kept, const std::vector<side>& other) {
  kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const side& s) { return !contains(other, s); }), kept.end());
}

const side& likeliest(const std::vector<side>& sides) {
  return *std::min_element(sides.begin(), sides.end(), [](const side& a, const side& b) { return a.rank < b.rank; });
}

// ---- candidates ---------------------------------------------------------------------

// A rule read off a run of years, before it is written in the grammar.
struct rule_shape {
  year_shape shape;  // the run's last year, for the states and their names
  side start;
  side end;
  // Every side the run's years share, likeliest first: where a caller's
  // test refuses the likeliest pair, another names the same changes.
  std::vector<side> starts;
  std::vector<side> ends;
};

std::vector<rule_shape> rules_of_runs(const std::vector<year_shape>& shapes, const std::vector<year_sides>& sides) {
  std::vector<rule_shape> rules;
  std::optional<year_shape> run;
  year_sides common;
  const auto close = [&] {
    if (!run) return;
    if (run->form == year_shape::kind::fixed) {
      rules.push_back({*run, {}, {}, {}, {}});
    } else {
      const auto by_rank = [](std::vector<side> kept) {
        std::stable_sort(kept.begin(), kept.end(), [](const side& a, const side& b) { return a.rank < b.rank; });
        return kept;
      };
      rules.push_back(
          {*run, likeliest(common.start), likeliest(common.end), by_rank(common.start), by_rank(common.end)});
    }
    run.reset();
  };
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const year_shape& shape = shapes[i];
    if (shape.form == year_shape::kind::irregular) {
      close();
      continue;
    }
    if (run && same_offsets(*run, shape)) {
      const auto shares = [](const std::vector<side>& kept, const std::vector<side>& other) {
        return std::any_of(kept.begin(), kept.end(), [&](const side& s) { return contains(other, s); });
      };
      if (shape.form == year_shape::kind::fixed ||
          (shares(common.start, sides[i].start) && shares(common.end, sides[i].end))) {
        keep_common(common.start, sides[i].start);
        keep_common(common.end, sides[i].end);
        run = shape;
        continue;
      }
    }
    close();
    run = shape;
    common = sides[i];
  }
  close();
  return rules;
}

// ---- the years each rule names --------------------------------------------------

// A rule as the years' sides are looked up: its offsets and its two sides
// (none for a year without daylight time).
struct rule_key {
  year_shape::kind form;
  std::int32_t standard_offset;
  std::int32_t daylight_offset;  // 0 without daylight time
  side start;
  side end;
  bool operator==(const rule_key&) const = default;
};

rule_key key_of(const year_shape& shape, const side& start, const side& end) {
  const bool daylight = shape.form == year_shape::kind::daylight;
  return {shape.form, shape.standard.offset, daylight ? shape.daylight.offset : 0, daylight ? start : side{},
          daylight ? end : side{}};
}

// Equal keys hash equal; unequal ones may collide, as a hash may.
struct rule_key_hash {
  static std::uint64_t bits(std::int32_t field) { return static_cast<std::uint32_t>(field); }
  static std::uint64_t packed(const side& s) {
    const std::uint64_t tz_day = bits(s.tz.day + 37 * (s.tz.week + 11 * s.tz.month));
    const std::uint64_t posix_day =
        bits(s.posix.day + 367 * (s.posix.week + 7 * (s.posix.month + 13 * static_cast<std::int32_t>(s.posix.form))));
    return (bits(s.tz.time) << 32 ^ bits(s.posix.time)) ^ (tz_day << 20 ^ posix_day << 40);
  }
  std::size_t operator()(const rule_key& key) const {
    const auto mix = [](std::uint64_t hash, std::uint64_t value) {
      hash = (hash ^ value) * 0x9e3779b97f4a7c15u;
      return hash ^ hash >> 29;
    };
    std::uint64_t hash =
        mix(bits(key.standard_offset) << 32 ^ bits(key.daylight_offset), static_cast<std::uint64_t>(key.form));
    hash = mix(hash, packed(key.start));
    return static_cast<std::size_t>(mix(hash, packed(key.end)));
  }
};

// For each rule, the years whose changes it names, as runs from
// first_year: no rule can be exact in any other year. Each year is looked
// up by the sides that name it, so a span whose every year follows a rule
// of its own costs no more than one of a single rule.
std::vector<std::vector<year_range>> years_named(const std::vector<rule_shape>& rules,
                                                 const std::vector<year_shape>& shapes,
                                                 const std::vector<year_sides>& sides, std::int64_t first_year) {
  // Rules of one key (runs of years apart, or names apart) name the same
  // years: each key's years are found once.
  std::unordered_map<rule_key, std::size_t, rule_key_hash> key_numbers;
  std::vector<std::size_t> key_of_rule(rules.size());
  // The keys of the rules, and the same keys without their end, as bits of
  // their hashes: most of a year's sides name no rule, and a bit that is
  // clear says so without a lookup.
  constexpr std::size_t filter_bits = std::size_t{1} << 16;
  std::vector<bool> keys_seen(filter_bits);
  std::vector<bool> starts_seen(filter_bits);
  const auto bit = [](const rule_key& key) { return rule_key_hash{}(key) & (filter_bits - 1); };
  for (std::size_t r = 0; r < rules.size(); ++r) {
    const rule_key key = key_of(rules[r].shape, rules[r].start, rules[r].end);
    key_of_rule[r] = key_numbers.emplace(key, key_numbers.size()).first->second;
    keys_seen[bit(key)] = true;
    starts_seen[bit(key_of(rules[r].shape, rules[r].start, side{}))] = true;
  }
  std::vector<std::vector<year_range>> named_by_key(key_numbers.size());
  const auto name = [&](const rule_key& key, std::int64_t year) {
    if (!keys_seen[bit(key)]) return;
    const auto found = key_numbers.find(key);
    if (found == key_numbers.end()) return;
    std::vector<year_range>& runs = named_by_key[found->second];
    if (!runs.empty() && runs.back().last >= year - 1) {
      runs.back().last = year;
    } else {
      runs.push_back({year, year});
    }
  };
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const year_shape& shape = shapes[i];
    const std::int64_t year = first_year + static_cast<std::int64_t>(i);
    if (shape.form == year_shape::kind::fixed) name(key_of(shape, {}, {}), year);
    if (shape.form != year_shape::kind::daylight) continue;
    for (const side& start : sides[i].start) {
      if (!starts_seen[bit(key_of(shape, start, side{}))]) continue;
      for (const side& end : sides[i].end) name(key_of(shape, start, end), year);
    }
  }
  std::vector<std::vector<year_range>> named(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) named[r] = named_by_key[key_of_rule[r]];
  return named;
}

std::int64_t years_in(const std::vector<year_range>& runs) {
  std::int64_t years = 0;
  for (const year_range& run : runs) years += run.last - run.first + 1;
  return years;
}

// tzdata's name for a zone without one of its own: "+01", "-0330".
std::string numeric_name(std::int64_t seconds_east) {
  const std::int64_t magnitude = seconds_east < 0 ? -seconds_east : seconds_east;
  std::string text = seconds_east < 0 ? "-" : "+";
  const auto two_digits = [&](std::int64_t value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
  };
  two_digits(magnitude / 3600);
  if (magnitude % 3600 != 0) two_digits(magnitude / 60 % 60);
  if (magnitude % 60 != 0) two_digits(magnitude % 60);
  return text;
}

// A name as the grammar can hold it: this grammar's standard name has
// exactly three letters and its daylight name up to three, a POSIX name
// three or more letters, or letters, digits and signs in <>.
std::string fitted_name(std::string_view name, name_change::side which, std::int64_t offset, zone_kind grammar,
                        std::vector<name_change>& changes) {
  const auto changed = [&](name_change::how way, std::string written) {
    changes.push_back({which, way, std::string(name), written});
    return written;
  };
  if (grammar == zone_kind::posix) {
    if (name.size() >= 3 && (all_letters(name) || quotable(name))) return std::string(name);
    return changed(name_change::how::stand_in, numeric_name(offset));
  }
  const bool standard = which == name_change::side::standard;
  if (!name.empty() && all_letters(name)) {
    if (name.size() == 3 || (!standard && name.size() < 3)) return std::string(name);
    if (name.size() > 3) return changed(name_change::how::cut, std::string(name.substr(0, 3)));
  }
  return changed(name_change::how::stand_in, std::string(standard ? tz_standard_stand_in : tz_daylight_stand_in));
}

struct written_rule {
  zone value;
  std::string text;
  std::vector<name_change> names;
  bool read_back = false;  // `text` already read back whole by its parser, as `value`
};

std::optional<written_rule> written_tz(const rule_shape& rule) {
  const year_shape& shape = rule.shape;
  if (shape.standard.offset % 60 != 0 || shape.standard.offset < -86400 || shape.standard.offset > 86400) {
    return std::nullopt;
  }
  written_rule written;
  detail::tz_settings settings = tz_reader::builtin_settings();
  const std::string standard = fitted_name(shape.standard.name, name_change::side::standard, shape.standard.offset,
                                           zone_kind::tz, written.names);
  std::memcpy(settings.standard_name, standard.data(), 3);
  settings.utc_offset_minutes = -shape.standard.offset / 60;
  settings.utc_offset_seconds = -shape.standard.offset;
  if (shape.form == year_shape::kind::daylight) {
    const std::string daylight = fitted_name(shape.daylight.name, name_change::side::daylight, shape.daylight.offset,
                                             zone_kind::tz, written.names);
    std::memset(settings.daylight_name, 0, sizeof settings.daylight_name);
    std::memcpy(settings.daylight_name, daylight.data(), daylight.size());  // [1, 3] bytes
    settings.start = rule.start.tz;
    settings.end = rule.end.tz;
    settings.shift = shape.daylight.offset - shape.standard.offset;
    settings.origin = rule_origin::text;
  } else {
    settings.daylight_name[0] = '\0';
  }
  written.value = detail::zone_access::make(detail::make_rule_zone(settings));
  std::optional<std::string> text = written.value.tz_text();
  if (!text) return std::nullopt;
  written.text = std::move(*text);
  return written;
}

std::optional<written_rule> written_posix(const rule_shape& rule) {
  const year_shape& shape = rule.shape;
  const auto in_range = [](std::int64_t offset) {
    return offset >= -posix_offset_limit && offset <= posix_offset_limit;
  };
  if (!in_range(shape.standard.offset)) return std::nullopt;
  written_rule written;
  posix_rules rules{};
  rules.standard_name = abbreviation(fitted_name(shape.standard.name, name_change::side::standard,
                                                 shape.standard.offset, zone_kind::posix, written.names));
  rules.standard_offset = shape.standard.offset;
  if (shape.form == year_shape::kind::daylight) {
    if (!in_range(shape.daylight.offset)) return std::nullopt;
    rules.has_daylight_time = true;
    rules.daylight_name = abbreviation(fitted_name(shape.daylight.name, name_change::side::daylight,
                                                   shape.daylight.offset, zone_kind::posix, written.names));
    rules.daylight_offset = shape.daylight.offset;
    rules.start = rule.start.posix;
    rules.end = rule.end.posix;
  }
  written.value = detail::zone_access::make(detail::make_rule_zone(rules));
  std::optional<std::string> text = written.value.posix_text();
  if (!text) return std::nullopt;
  written.text = std::move(*text);
  return written;
}

// The names a zone's own text gives up in the grammar.
std::vector<name_change> names_given_up(const zone& reference, const zone& written) {
  std::vector<name_change> changes;
  const auto compare = [&](name_change::side which, std::string_view original, std::string_view now) {
    if (original == now) return;
    const bool cut = now.size() < original.size() && original.substr(0, now.size()) == now;
    changes.push_back(
        {which, cut ? name_change::how::cut : name_change::how::stand_in, std::string(original), std::string(now)});
  };
  compare(name_change::side::standard, reference.standard_name(), written.standard_name());
  if (reference.has_daylight_time() && written.has_daylight_time()) {
    compare(name_change::side::daylight, reference.daylight_name(), written.daylight_name());
  }
  return changes;
}

// The zone's own text in the grammar, when it has one.
std::optional<written_rule> own_text(const zone& reference, zone_kind grammar) {
  std::optional<std::string> text =
      grammar == zone_kind::tz ? reference.tz_text(name_fit::cut) : reference.posix_text();
  if (!text) return std::nullopt;
  // Read once: a text that doesn't read back whole is no answer (reads_whole).
  parsed_zone read = grammar == zone_kind::tz ? parse_zone(*text) : parse_posix_zone(*text);
  if (!read.problems.empty()) return std::nullopt;
  written_rule written;
  written.value = std::move(read.value);
  written.names = names_given_up(reference, written.value);
  written.text = std::move(*text);
  written.read_back = true;
  return written;
}

// Read back whole: a text that brings a problem (a name the reader finds
// odd, a change time that looks like hours) is no answer.
bool reads_whole(const written_rule& written, zone_kind grammar) {
  if (written.read_back) return true;
  const parsed_zone read = grammar == zone_kind::tz ? parse_zone(written.text) : parse_posix_zone(written.text);
  return read.problems.empty();
}

// The likeliest other pair of the run's shared sides that the caller's
// test takes, of at most `pairs_tried` pairs.
template <typename Write, typename Whole>
std::optional<written_rule> another_side_accepted(const rule_shape& rule, const Write& write, const Whole& whole,
                                                  const candidate_test& accept) {
  constexpr std::size_t pairs_tried = 256;
  std::size_t tried = 0;
  for (const side& start : rule.starts) {
    for (const side& end : rule.ends) {
      if (start == rule.start && end == rule.end) continue;
      if (++tried > pairs_tried) return std::nullopt;
      rule_shape other = rule;
      other.start = start;
      other.end = end;
      std::optional<written_rule> text = write(other);
      if (text && whole(*text) && accept(text->value, text->text)) return text;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<rule_fit> fit_rules(const zone& reference, std::int64_t first_year, std::int64_t last_year,
                                  zone_kind grammar, const candidate_test& accept) {
  if (grammar == zone_kind::tzif || first_year > last_year || last_year - first_year >= longest_span) {
    return std::nullopt;
  }
  // Years this far out have no instants to walk (local_years_span's limit).
  if (first_year < -civil::year_limit || last_year > civil::year_limit) return std::nullopt;
  if (!local_years_span(reference, first_year, last_year)) return std::nullopt;

  std::unordered_set<std::string> texts;  // of the candidates found, each checked once
  std::size_t found = 0;
  std::size_t checked = 0;
  const auto written = [&](std::optional<written_rule> rule) -> std::optional<written_rule> {
    if (!rule || !reads_whole(*rule, grammar) || !texts.insert(rule->text).second) return std::nullopt;
    ++found;
    if (accept && !accept(rule->value, rule->text)) return std::nullopt;
    ++checked;
    return rule;
  };

  std::optional<rule_fit> best;
  std::int64_t best_first_wrong = INT64_MIN;
  const auto consider = [&](written_rule& rule) {
    const std::int64_t limit = best ? best->wrong_seconds : INT64_MAX;
    // A walk that stops once past the best so far: such a candidate can't win.
    disagreement judged =
        measure_disagreement(reference, rule.value, first_year, last_year, agreement::local_time, limit);
    if (!judged.complete) return;
    const std::int64_t first_wrong = judged.first ? count(judged.first->from) : INT64_MAX;
    const bool better = !best || judged.seconds < best->wrong_seconds ||
                        (judged.seconds == best->wrong_seconds && first_wrong > best_first_wrong);
    if (!better) return;
    best = rule_fit{std::move(rule.value), std::move(rule.text), {}, 0, std::move(rule.names)};
    best->wrong = std::move(judged.years);
    best->wrong_seconds = judged.seconds;
    best_first_wrong = first_wrong;
  };
  const auto finished = [&]() -> std::optional<rule_fit> {
    if (!best) return best;
    best->exact = detail::years_without(best->wrong, first_year, last_year);
    best->exact_years = years_in(best->exact);
    best->rules_found = found;
    best->rules_checked = checked;
    return best;
  };

  // The zone's own text first: right in every year, it is the answer.
  if (std::optional<written_rule> own = written(own_text(reference, grammar))) {
    consider(*own);
    if (best && best->wrong_seconds == 0) return finished();
  }

  const std::vector<year_shape> shapes = shapes_of(reference, first_year, last_year);
  std::vector<year_sides> sides;
  sides.reserve(shapes.size());
  for (const year_shape& shape : shapes) sides.push_back(sides_of(shape, grammar));
  const std::vector<rule_shape> rules = rules_of_runs(shapes, sides);
  const std::vector<std::vector<year_range>> named = years_named(rules, shapes, sides, first_year);

  // Checked in the order of the most years named, then of the latest year
  // named: the rules the zone follows longest are the likeliest to be
  // least wrong, and the search holds at most fit_rules_checked_limit of
  // them against the zone. A rule is written in the grammar only when it is
  // checked, so a span whose every year follows a rule of its own writes a
  // few, not thousands. A rule exact in every year ends the search.
  std::vector<std::size_t> order(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) order[r] = r;
  std::vector<std::int64_t> bounds(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) bounds[r] = years_in(named[r]);
  const auto last_named = [&](std::size_t r) { return named[r].empty() ? INT64_MIN : named[r].back().last; };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (bounds[a] != bounds[b]) return bounds[a] > bounds[b];
    return last_named(a) > last_named(b);
  });
  const std::size_t own_checked = checked;
  for (const std::size_t r : order) {
    if (best && best->wrong_seconds == 0) break;
    if (checked - own_checked >= fit_rules_checked_limit) {
      ++found;  // found, but not held against the zone
      continue;
    }
    const auto write = [grammar](const rule_shape& shape) {
      return grammar == zone_kind::tz ? written_tz(shape) : written_posix(shape);
    };
    std::optional<written_rule> rule = written(write(rules[r]));
    // Refused by the caller's test: the other sides the run shares, start
    // and end each from the likeliest on, until one pair passes.
    if (!rule && accept) {
      const auto whole = [grammar](const written_rule& text) { return reads_whole(text, grammar); };
      rule = another_side_accepted(rules[r], write, whole, accept);
      if (rule) ++checked;
    }
    if (rule) consider(*rule);
  }
  return finished();
}

}  // namespace timelib
