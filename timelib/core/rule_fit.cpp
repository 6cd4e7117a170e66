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
// in the grammar. How many years a candidate can be exact in is known
// before it is checked (the years whose changes it names), so candidates
// are checked in that order and the search stops once none left can win.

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

#include "timelib/civil.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/tz_reader.h"
#include "timelib/core/zone_access.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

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

std::int64_t year_start(std::int64_t year) {
  return civil::days_from_civil(year, 1, 1) * day_seconds;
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
  const std::int64_t from = year_start(first_year) - 2 * day_seconds;
  const std::int64_t to = year_start(last_year + 1) + 2 * day_seconds;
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
        const bool before = is_daylight(change.before.state);
        const bool after = is_daylight(change.after.state);
        if (!before && after) start = &change;
        if (before && !after) end = &change;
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
    const bool moves = change->before.offset != change->after.offset ||
                       is_daylight(change->before.state) != is_daylight(change->after.state);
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

// POSIX: Mm.w.d (w 5 the last), Jn and n; and each of them for the day
// before at 24 hours more, or the day after at 24 hours less, as footers
// write "the Thursday before the last Sunday at 26:00".
void add_posix_sides(change_time change, std::vector<side>& sides) {
  const std::int64_t year = civil::split_days(change.day).year;
  for (const std::int32_t moved : {0, -1, 1}) {
    const std::int64_t time = std::int64_t{change.second} - std::int64_t{moved} * day_seconds;
    if (time < -posix_time_limit || time > posix_time_limit) continue;
    const civil::civil_day date = civil::split_days(change.day + moved);
    if (date.year != year) continue;
    const int rank = moved == 0 ? 0 : 100;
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
  sides.start.reserve(12);  // at most 12 sides of either grammar
  sides.end.reserve(12);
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
};

std::vector<rule_shape> rules_of_runs(const std::vector<year_shape>& shapes, const std::vector<year_sides>& sides) {
  std::vector<rule_shape> rules;
  std::optional<year_shape> run;
  year_sides common;
  const auto close = [&] {
    if (!run) return;
    if (run->form == year_shape::kind::fixed) {
      rules.push_back({*run, {}, {}});
    } else {
      rules.push_back({*run, likeliest(common.start), likeliest(common.end)});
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

bool all_letters(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool quotable(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-';
  });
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
  if (all_letters(name)) {
    if (name.size() == 3 || (!standard && name.size() < 3)) return std::string(name);
    if (name.size() > 3) return changed(name_change::how::cut, std::string(name.substr(0, 3)));
  }
  return changed(name_change::how::stand_in, std::string(standard ? tz_standard_stand_in : tz_daylight_stand_in));
}

struct written_rule {
  zone value;
  std::string text;
  std::vector<name_change> names;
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
  written_rule written;
  written.value = grammar == zone_kind::tz ? parse_zone(*text).value : parse_posix_zone(*text).value;
  written.names = names_given_up(reference, written.value);
  written.text = std::move(*text);
  return written;
}

// Read back whole: a text that brings a problem (a name the reader finds
// odd, a change time that looks like hours) is no answer.
bool reads_whole(const written_rule& written, zone_kind grammar) {
  const parsed_zone read = grammar == zone_kind::tz ? parse_zone(written.text) : parse_posix_zone(written.text);
  return read.problems.empty();
}

std::int64_t last_exact_year(const std::vector<year_range>& exact) {
  return exact.empty() ? INT64_MIN : exact.back().last;
}

// The years of `named` in which `candidate` is exact. A year's agreement
// depends on the instants on either side of its new years, so each run is
// walked with a year more on either side (within the span) and only its
// own years are kept.
std::vector<year_range> exact_in(const zone& reference, const zone& candidate, const std::vector<year_range>& named,
                                 std::int64_t first_year, std::int64_t last_year) {
  std::vector<year_range> exact;
  for (const year_range& run : named) {
    const std::int64_t from = std::max(first_year, run.first - 1);
    const std::int64_t to = std::min(last_year, run.last + 1);
    for (const year_range& agreeing : years_in_agreement(reference, candidate, from, to)) {
      const year_range kept{std::max(agreeing.first, run.first), std::min(agreeing.last, run.last)};
      if (kept.first <= kept.last) exact.push_back(kept);
    }
  }
  return exact;
}

}  // namespace

std::optional<rule_fit> fit_rules(const zone& reference, std::int64_t first_year, std::int64_t last_year,
                                  zone_kind grammar) {
  if (grammar == zone_kind::tzif || first_year > last_year || last_year - first_year >= longest_span) {
    return std::nullopt;
  }
  // Years this far out have no instants to walk (years_in_agreement's limit).
  constexpr std::int64_t year_limit = std::int64_t{1} << 40;
  if (first_year < -year_limit || last_year > year_limit) return std::nullopt;
  const std::int64_t span = last_year - first_year + 1;

  std::unordered_set<std::string> texts;  // of the candidates checked, each checked once
  const auto written = [&](std::optional<written_rule> rule) -> std::optional<written_rule> {
    if (!rule || !reads_whole(*rule, grammar) || !texts.insert(rule->text).second) return std::nullopt;
    return rule;
  };

  std::optional<rule_fit> best;
  bool best_over_named_years = false;  // else over the whole span
  const auto consider = [&](written_rule& rule, std::vector<year_range> exact, bool over_named_years) {
    const std::int64_t years = years_in(exact);
    const bool better = !best || years > best->exact_years ||
                        (years == best->exact_years && last_exact_year(exact) > last_exact_year(best->exact));
    if (better) {
      best = rule_fit{std::move(rule.value), std::move(rule.text), std::move(exact), years, std::move(rule.names)};
      best_over_named_years = over_named_years;
    }
  };
  // The zone's own text first: exact in every year, it can't be beaten.
  if (std::optional<written_rule> own = written(own_text(reference, grammar))) {
    std::vector<year_range> exact = years_in_agreement(reference, own->value, first_year, last_year);
    consider(*own, std::move(exact), false);
    if (best->exact_years == span) return best;
  }

  const std::vector<year_shape> shapes = shapes_of(reference, first_year, last_year);
  std::vector<year_sides> sides;
  sides.reserve(shapes.size());
  for (const year_shape& shape : shapes) sides.push_back(sides_of(shape, grammar));
  const std::vector<rule_shape> rules = rules_of_runs(shapes, sides);
  const std::vector<std::vector<year_range>> named = years_named(rules, shapes, sides, first_year);

  // Checked in the order of the most years named, then of the latest year
  // named, so the search stops at the first rule that can neither be exact
  // in more years than the best so far nor hold later in as many. A rule is
  // written in the grammar only when it is checked: a span whose every year
  // follows a rule of its own checks one or two of them, not thousands.
  std::vector<std::size_t> order(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) order[r] = r;
  std::vector<std::int64_t> bounds(rules.size());
  for (std::size_t r = 0; r < rules.size(); ++r) bounds[r] = years_in(named[r]);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (bounds[a] != bounds[b]) return bounds[a] > bounds[b];
    return last_exact_year(named[a]) > last_exact_year(named[b]);
  });
  for (const std::size_t r : order) {
    if (best && (bounds[r] < best->exact_years ||
                 (bounds[r] == best->exact_years && last_exact_year(named[r]) <= last_exact_year(best->exact)))) {
      break;
    }
    std::optional<written_rule> rule =
        written(grammar == zone_kind::tz ? written_tz(rules[r]) : written_posix(rules[r]));
    if (!rule) continue;
    std::vector<year_range> exact = exact_in(reference, rule->value, named[r], first_year, last_year);
    consider(*rule, std::move(exact), true);
  }
  // The years the winner is exact in, over the whole span.
  if (best && best_over_named_years) {
    best->exact = years_in_agreement(reference, best->value, first_year, last_year);
    best->exact_years = years_in(best->exact);
  }
  return best;
}

}  // namespace timelib
