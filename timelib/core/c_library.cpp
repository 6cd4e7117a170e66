// SPDX-License-Identifier: MIT
// How the C libraries devices run read a POSIX TZ string: one scanner,
// steered by each library's row of the table, and the local time a
// library shows for what it read.

#include "timelib/c_library.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "timelib/civil.h"
#include "timelib/core/ascii.h"
#include "timelib/core/rule_zone.h"

namespace timelib {

namespace {

using detail::is_ascii_digit;
using detail::is_ascii_letter;

// Each row as measured: every string of the hard table and every zone's
// recommended string, at each change from 2026 to 2037 and a second either
// side, on the library itself (see embedded/libc_reading).
constexpr c_library_traits table[] = {
    // glibc tries a zone file of the value's name first, then the string; a
    // string that names no rule takes its changes from the posixrules file.
    {c_library::glibc, "glibc", "2.36", true, 3, 0, c_library_names::letters, c_library_long_name::kept,
     c_library_fallback::zone_file, c_library_missing_rule::machine_file, false, false, false},
    // musl keeps six bytes of a name, and a daylight name without a rule
    // gets both changes on 1 January at 00:00.
    {c_library::musl, "musl", "1.2.3", true, 1, 6, c_library_names::letters, c_library_long_name::cut,
     c_library_fallback::zone_file, c_library_missing_rule::zero_dates, false, false, true},
    // newlib reads a name up to its first digit, sign or comma, ten bytes of
    // it at most, and reads on from there; it has no quoted names, and a
    // value without an offset keeps the previous one.
    {c_library::newlib, "newlib", "3.3.0", false, 1, 10, c_library_names::up_to_a_digit, c_library_long_name::split,
     c_library_fallback::keeps_previous, c_library_missing_rule::us_rule, true, true, false},
    {c_library::newlib_nano, "newlib-nano", "3.3.0", false, 1, 10, c_library_names::up_to_a_digit,
     c_library_long_name::split, c_library_fallback::keeps_previous, c_library_missing_rule::us_rule, true, true,
     false},
    // picolibc reads quoted names, and refuses a longer name or a value
    // without an offset whole: universal time, with empty names.
    {c_library::picolibc, "picolibc", "1.8", true, 3, 10, c_library_names::letters, c_library_long_name::refused,
     c_library_fallback::universal_time, c_library_missing_rule::us_rule, true, true, false},
};

constexpr posix_date us_start{posix_day_form::month_week_day, 3, 2, 0, 7200};
constexpr posix_date us_end{posix_day_form::month_week_day, 11, 1, 0, 7200};
constexpr posix_date new_year_midnight{posix_day_form::zero_based, 0, 0, 0, 0};

// Reads one value the way one library does; each step stops at the first
// byte it can't take, and the caller decides what that means for the library.
class scanner {
 public:
  scanner(const c_library_traits& traits, std::string_view text) : traits_(traits), text_(text) {}

  std::size_t at() const { return at_; }
  // Where the last date's time starts, after its "/".
  std::size_t time_at() const { return time_at_; }
  bool done() const { return at_ >= text_.size(); }
  char next() const { return done() ? '\0' : text_[at_]; }
  void skip() { ++at_; }

  // name = letters | "<" letters, digits and signs ">"; none when there is
  // no name here, or one the library refuses (`refused` set).
  std::optional<std::string> name(std::vector<problem>& problems, bool& refused) {
    refused = false;
    const std::size_t start = at_;
    if (next() == '<') {
      if (traits_.quoted_names) {
        const std::size_t close = text_.find('>', at_);
        if (close == std::string_view::npos) return std::nullopt;
        at_ = close + 1;
        return fit_name(std::string(text_.substr(start + 1, close - start - 1)), start, problems, refused);
      }
      const std::size_t close = text_.find('>', at_);
      const std::size_t length = close == std::string_view::npos ? text_.size() - start : close - start + 1;
      problems.push_back({start, length, problem_code::libc_quoted_name,
                          "this library has no quoted names: it reads \"<\" as a name, and the signs and digits "
                          "inside as the offset"});
    }
    std::size_t end = at_;
    while (end < text_.size() && name_byte(text_[end])) ++end;
    std::string whole(text_.substr(at_, end - at_));
    if (traits_.long_name == c_library_long_name::split && traits_.longest_name != 0 &&
        whole.size() > traits_.longest_name) {
      problems.push_back({at_ + traits_.longest_name, whole.size() - traits_.longest_name,
                          problem_code::libc_name_too_long,
                          "this library reads " + std::to_string(traits_.longest_name) +
                              " bytes of a name, and the rest as what follows the name"});
      whole.resize(traits_.longest_name);
      at_ += traits_.longest_name;
      if (whole.size() < traits_.shortest_name) return std::nullopt;
      return whole;
    }
    at_ = end;
    return fit_name(std::move(whole), start, problems, refused);
  }

  // offset = [+|-]hh[:mm[:ss]], in seconds west; none without digits.
  std::optional<std::int64_t> offset() {
    const std::size_t start = at_;
    std::int64_t sign = 1;
    if (next() == '+' || next() == '-') {
      sign = next() == '-' ? -1 : 1;
      skip();
    }
    const std::optional<std::int64_t> hours = number();
    if (!hours) {
      at_ = start;
      return std::nullopt;
    }
    std::int64_t seconds = *hours * 3600;
    for (std::int64_t unit : {60, 1}) {
      if (next() != ':') break;
      skip();
      const std::optional<std::int64_t> part = number();
      if (!part) break;
      seconds += *part * unit;
    }
    return sign * seconds;
  }

  // date = Jn | n | Mm.w.d, then an optional "/" time.
  std::optional<posix_date> date(bool& negative_time) {
    posix_date result{};
    if (next() == 'M') {
      skip();
      const std::optional<std::int64_t> month = number();
      if (!month || next() != '.') return std::nullopt;
      skip();
      const std::optional<std::int64_t> week = number();
      if (!week || next() != '.') return std::nullopt;
      skip();
      const std::optional<std::int64_t> weekday = number();
      if (!weekday || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6) return std::nullopt;
      result = {posix_day_form::month_week_day, static_cast<std::int32_t>(*month), static_cast<std::int32_t>(*week),
                static_cast<std::int32_t>(*weekday), 7200};
    } else {
      const bool julian = next() == 'J';
      if (julian) skip();
      const std::optional<std::int64_t> day = number();
      if (!day || *day > 365 || (julian && *day < 1)) return std::nullopt;
      result = {julian ? posix_day_form::julian : posix_day_form::zero_based, 0, 0, static_cast<std::int32_t>(*day),
                7200};
    }
    negative_time = false;
    if (next() == '/') {
      skip();
      negative_time = next() == '-';
      time_at_ = at_;
      const std::optional<std::int64_t> time = offset();
      if (!time || *time > 167 * 3600 || *time < -167 * 3600) return std::nullopt;
      result.time = static_cast<std::int32_t>(*time);
    }
    return result;
  }

 private:
  bool name_byte(char c) const {
    if (traits_.names == c_library_names::letters) return is_ascii_letter(c);
    return c != '\0' && !is_ascii_digit(c) && c != '+' && c != '-' && c != ',';
  }

  std::optional<std::string> fit_name(std::string name, std::size_t start, std::vector<problem>& problems,
                                      bool& refused) {
    if (name.size() < traits_.shortest_name) return std::nullopt;
    if (traits_.longest_name == 0 || name.size() <= traits_.longest_name) return name;
    const std::string limit = std::to_string(traits_.longest_name);
    if (traits_.long_name == c_library_long_name::refused) {
      refused = true;
      problems.push_back({start, at_ - start, problem_code::libc_name_too_long,
                          "this library refuses a name longer than " + limit + " bytes, and with it the value"});
      return std::nullopt;
    }
    problems.push_back({start, at_ - start, problem_code::libc_name_too_long,
                        "this library keeps the first " + limit + " bytes of a name"});
    name.resize(traits_.longest_name);
    return name;
  }

  // Up to five digits, as the libraries read hours and fields; none without one.
  std::optional<std::int64_t> number() {
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (is_ascii_digit(next()) && digits < 5) {
      value = value * 10 + (next() - '0');  // [0, 99999]
      skip();
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

  const c_library_traits& traits_;
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t time_at_ = 0;
};

// The instant of a change in year `year` of universal time, as the
// libraries work it out: the date in that year, the time on the clock in
// force before the change.
std::int64_t change_instant(const c_library_change& change, std::int64_t year, std::int64_t offset_before) {
  const std::int64_t first_day = civil::days_from_civil(year, 1, 1);
  if (change.at_new_year) return first_day * civil::seconds_per_day;
  const std::int32_t leap = civil::is_leap_year(year) ? 1 : 0;
  const std::int32_t day = detail::posix_change_day(change.date, leap, civil::weekday_from_days(first_day));
  return (first_day + day) * civil::seconds_per_day + change.date.time - offset_before;
}

c_library_zone universal_time() {
  return {};
}

// Where a library's changes are worked out: offsets as a reading gives them
// (five digits of hours at most), and instants within some billion years,
// whose years' seconds fit 64 bits with room for any such offset.
bool within_limits(std::int64_t standard_offset, std::int64_t daylight_offset, std::int64_t instant) {
  constexpr std::int64_t offset_limit = 100000 * std::int64_t{3600};
  constexpr std::int64_t instant_limit = std::int64_t{1} << 55;
  return standard_offset > -offset_limit && standard_offset < offset_limit && daylight_offset > -offset_limit &&
         daylight_offset < offset_limit && instant > -instant_limit && instant < instant_limit;
}

void add_unreadable(c_library_reading& reading, std::string_view tz, std::size_t at, const c_library_zone& before,
                    std::optional<std::string> name) {
  const c_library_traits& traits = traits_of(reading.library);
  switch (traits.fallback) {
    case c_library_fallback::zone_file:
      reading.outcome = c_library_outcome::zone_file;
      reading.problems.push_back({0, tz.size(), problem_code::libc_zone_file,
                                  "this library reads the value as the name of a zone file, which a device without "
                                  "the zone database lacks: there it shows universal time"});
      return;
    case c_library_fallback::universal_time:
      reading.zone = universal_time();
      reading.problems.push_back({at, tz.size() - at, problem_code::libc_unreadable,
                                  "this library can't read the value here, and shows universal time without a name"});
      return;
    case c_library_fallback::keeps_previous:
      reading.zone = before;
      if (name) reading.zone.standard_name = *name;
      reading.problems.push_back({at, tz.size() - at, problem_code::libc_unreadable,
                                  "this library can't read the value here, and keeps the offsets and rule of the "
                                  "value before it"});
      return;
  }
}

}  // namespace

std::span<const c_library_traits> c_libraries() noexcept {
  return table;
}

const c_library_traits& traits_of(c_library library) noexcept {
  return table[static_cast<std::size_t>(library)];
}

std::optional<c_library> c_library_named(std::string_view name) noexcept {
  for (const c_library_traits& row : table) {
    if (row.name == name) return row.library;
  }
  return std::nullopt;
}

namespace {

c_library_reading read_rules(c_library library, std::string_view tz, const c_library_zone& before) {
  const c_library_traits& traits = traits_of(library);
  c_library_reading reading{library, c_library_outcome::rules, {}, {}};
  scanner scan(traits, tz);
  bool refused = false;

  // Standard time: a name and an offset, or the library falls back.
  const std::optional<std::string> standard_name = scan.name(reading.problems, refused);
  if (!standard_name) {
    add_unreadable(reading, tz, scan.at(), before, std::nullopt);
    return reading;
  }
  const std::optional<std::int64_t> standard_west = scan.offset();
  if (!standard_west) {
    add_unreadable(reading, tz, scan.at(), before, standard_name);
    return reading;
  }
  c_library_zone& zone = reading.zone;
  zone.standard_name = *standard_name;
  zone.standard_offset = -*standard_west;
  zone.daylight_offset = zone.standard_offset;
  if (scan.done()) return reading;

  // Daylight time: a name, an optional offset, and a rule or the library's own.
  const bool lenient = traits.fallback == c_library_fallback::keeps_previous;
  const std::optional<std::string> daylight_name = scan.name(reading.problems, refused);
  if (!daylight_name) {
    if (lenient && !refused) return reading;  // newlib ignores the rest: no daylight time
    add_unreadable(reading, tz, scan.at(), before, std::nullopt);
    return reading;
  }
  zone.has_daylight_time = true;
  zone.daylight_name = *daylight_name;
  const std::optional<std::int64_t> daylight_west = scan.offset();
  zone.daylight_offset = daylight_west ? -*daylight_west : zone.standard_offset + 3600;

  if (scan.next() != ',') {
    if (!scan.done() && !lenient) {
      add_unreadable(reading, tz, scan.at(), before, std::nullopt);
      return reading;
    }
    const std::size_t at = scan.at();
    switch (traits.missing_rule) {
      case c_library_missing_rule::us_rule:
        zone.start = {us_start, false};
        zone.end = {us_end, false};
        if (!scan.done()) {
          reading.problems.push_back({at, tz.size() - at, problem_code::libc_rule_missing,
                                      "this library reads no rule past here, and takes the US rule, "
                                      "M3.2.0,M11.1.0"});
        }
        break;
      case c_library_missing_rule::zero_dates:
        zone.start = {new_year_midnight, false};
        zone.end = {new_year_midnight, false};
        reading.problems.push_back({at, 0, problem_code::libc_rule_missing,
                                    "without a rule, this library starts and ends daylight time on 1 January at "
                                    "00:00: daylight time all year but an hour"});
        break;
      case c_library_missing_rule::machine_file:
        reading.outcome = c_library_outcome::unknown;
        reading.problems.push_back({at, 0, problem_code::libc_rule_missing,
                                    "without a rule, this library takes the changes from the machine's posixrules "
                                    "file: give the rule"});
        break;
    }
    return reading;
  }

  scan.skip();
  bool start_negative = false;
  bool end_negative = false;
  const std::optional<posix_date> start = scan.date(start_negative);
  const std::size_t start_time = scan.time_at();
  const std::size_t start_time_end = scan.at();
  std::optional<posix_date> end;
  if (start && scan.next() == ',') {
    scan.skip();
    end = scan.date(end_negative);
  }
  if (!start || !end || (!scan.done() && !lenient)) {
    reading.outcome = c_library_outcome::unknown;
    reading.problems.push_back({scan.at(), tz.size() - scan.at(), problem_code::libc_reading_unknown,
                                "how this library reads a rule it can't read whole is not known"});
    return reading;
  }
  zone.start = {*start, false};
  zone.end = {*end, false};
  for (auto [negative, change, at, length] :
       {std::tuple{start_negative, &zone.start, start_time, start_time_end - start_time},
        std::tuple{end_negative, &zone.end, scan.time_at(), scan.at() - scan.time_at()}}) {
    if (!negative || !traits.negative_time_at_new_year) continue;
    change->at_new_year = true;
    reading.problems.push_back({at, length, problem_code::libc_negative_time,
                                "this library can't read a negative time, and makes the change on 1 January at "
                                "00:00 universal time"});
  }
  return reading;
}

// The first year in which what `library` shows for `kept` differs from
// `meant`, the string's own zone: compared a second before, at and after
// each change of either and each turn of the year, which is where two zones
// of rules can first part.
std::optional<std::int64_t> first_year_read_otherwise(c_library library, const c_library_zone& kept, const zone& meant,
                                                      std::int64_t first_year, std::int64_t last_year) {
  if (!kept.has_daylight_time) return std::nullopt;
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    const auto [starts, ends] = c_library_changes(kept, year);
    std::vector<std::chrono::sys_seconds> instants = {
        starts, ends, std::chrono::sys_seconds{std::chrono::seconds{civil::seconds_from_civil(year, 1, 1, 0)}}};
    const std::chrono::sys_seconds year_end{std::chrono::seconds{civil::seconds_from_civil(year + 1, 1, 1, 0)}};
    for (local_period stretch = meant.period_of(instants.back() - std::chrono::seconds{1}); stretch.end < year_end;
         stretch = meant.next_period(stretch)) {
      instants.push_back(stretch.end);
    }
    for (const std::chrono::sys_seconds change : instants) {
      for (const std::chrono::sys_seconds at :
           {change - std::chrono::seconds{1}, change, change + std::chrono::seconds{1}}) {
        const local_time_info shown = c_library_local_time(library, kept, at);
        const local_time_info written = meant.to_local(at);
        if (shown.offset != written.offset || shown.name != written.name) return year;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

c_library_reading read_with(c_library library, std::string_view tz, const c_library_zone& before,
                            std::int64_t first_year, std::int64_t last_year) {
  c_library_reading reading = read_rules(library, tz, before);
  const c_library_zone& zone = reading.zone;
  if (reading.outcome == c_library_outcome::rules && zone.has_daylight_time &&
      zone.daylight_offset == zone.standard_offset && traits_of(library).same_offsets_no_daylight) {
    reading.problems.push_back({0, tz.size(), problem_code::libc_daylight_same_offset,
                                "this library never shows daylight time whose offset is that of standard time"});
  }
  const bool fell_back = std::any_of(reading.problems.begin(), reading.problems.end(),
                                     [](const problem& p) { return p.code == problem_code::libc_unreadable; });
  if (reading.outcome == c_library_outcome::rules && !fell_back) {
    // Not a POSIX TZ string: whatever the library makes of it, it isn't what
    // the string says.
    const parsed_zone posix = parse_posix_zone(tz);
    reading.problems.insert(reading.problems.end(), posix.problems.begin(), posix.problems.end());
    if (reading.problems.empty()) {
      if (const std::optional<std::int64_t> year =
              first_year_read_otherwise(library, zone, posix.value, first_year, last_year)) {
        const std::size_t rule = tz.find(',');
        reading.problems.push_back({rule, tz.size() - rule, problem_code::libc_new_year,
                                    "this library works out the changes of the year of universal time an instant "
                                    "falls in, one year at a time, and from " +
                                        std::to_string(*year) + " on shows another local time than the rule means"});
      }
    }
  }
  return reading;
}

local_time_info c_library_local_time(c_library library, const c_library_zone& zone,
                                     std::chrono::sys_seconds instant) noexcept {
  const c_library_traits& traits = traits_of(library);
  const std::int64_t seconds = instant.time_since_epoch().count();
  bool daylight = false;
  if (zone.has_daylight_time && !(traits.same_offsets_no_daylight && zone.daylight_offset == zone.standard_offset) &&
      within_limits(zone.standard_offset, zone.daylight_offset, seconds)) {
    const civil::civil_second civil_time = civil::split_seconds(seconds);
    std::int64_t year = civil_time.date.year;
    if (traits.leap_year_starts_late && civil_time.date.leap != 0 && civil_time.date.day_of_year == 0 &&
        civil_time.second_of_day == 0) {
      --year;
    }
    const std::int64_t starts = change_instant(zone.start, year, zone.standard_offset);
    const std::int64_t ends = change_instant(zone.end, year, zone.daylight_offset);
    // Changes at one instant leave standard time all year.
    if (starts < ends) daylight = seconds >= starts && seconds < ends;
    if (starts > ends) daylight = !(seconds >= ends && seconds < starts);
  }
  const std::int64_t offset = daylight ? zone.daylight_offset : zone.standard_offset;
  std::int64_t local = 0;
  if (__builtin_add_overflow(seconds, offset, &local)) local = offset < 0 ? INT64_MIN : INT64_MAX;
  return {
      std::chrono::local_seconds{std::chrono::seconds{local}},
      daylight ? daylight_state::in_force : (zone.has_daylight_time ? daylight_state::standard : daylight_state::none),
      std::chrono::seconds{offset}, abbreviation(daylight ? zone.daylight_name : zone.standard_name)};
}

std::pair<std::chrono::sys_seconds, std::chrono::sys_seconds> c_library_changes(const c_library_zone& zone,
                                                                                std::int64_t year) noexcept {
  return {std::chrono::sys_seconds{std::chrono::seconds{change_instant(zone.start, year, zone.standard_offset)}},
          std::chrono::sys_seconds{std::chrono::seconds{change_instant(zone.end, year, zone.daylight_offset)}}};
}

std::string c_library_zone_text(const c_library_zone& zone) {
  const auto offset_text = [](std::int64_t offset) {
    const std::int64_t magnitude = offset < 0 ? -offset : offset;
    std::string text = std::to_string(magnitude / 3600) + ":" + (magnitude / 60 % 60 < 10 ? "0" : "") +
                       std::to_string(magnitude / 60 % 60);
    if (magnitude % 60 != 0) text += (magnitude % 60 < 10 ? ":0" : ":") + std::to_string(magnitude % 60);
    return text + (offset < 0 ? " west" : " east");
  };
  const auto change_text = [](const c_library_change& change) {
    if (change.at_new_year) return std::string("1 January 00:00 UTC");
    const posix_date& d = change.date;
    std::string text = d.form == posix_day_form::month_week_day
                           ? "M" + std::to_string(d.month) + "." + std::to_string(d.week) + "." + std::to_string(d.day)
                           : (d.form == posix_day_form::julian ? "J" : "") + std::to_string(d.day);
    const std::int32_t magnitude = d.time < 0 ? -d.time : d.time;  // [0, 167 h]
    text += "/" + std::string(d.time < 0 ? "-" : "") + std::to_string(magnitude / 3600);
    if (magnitude % 3600 != 0) text += ":" + std::to_string(magnitude / 60 % 60);
    if (magnitude % 60 != 0) text += ":" + std::to_string(magnitude % 60);
    return text;
  };
  std::string text = "\"" + zone.standard_name + "\" " + offset_text(zone.standard_offset);
  if (zone.has_daylight_time) {
    text += "; daylight \"" + zone.daylight_name + "\" " + offset_text(zone.daylight_offset) + " from " +
            change_text(zone.start) + " to " + change_text(zone.end);
  }
  return text;
}

}  // namespace timelib
