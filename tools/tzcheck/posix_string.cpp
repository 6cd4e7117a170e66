// SPDX-License-Identifier: MIT
#include "tools/tzcheck/posix_string.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <tuple>

#include "timelib/core/civil.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/zone_comparison.h"
#include "tools/tzcheck/zone_source.h"

namespace tzcheck {

using timelib::is_daylight;

namespace {

using timelib::civil::seconds_per_day;

// Builds the closest POSIX TZ string for a zone and measures how close it is. The zone's changes
// of time are collected over a range of years, each is written in every POSIX form that names it,
// and the form that fits the most years becomes the rule for that side. posix_for_zone() joins
// names, offsets and rules, then reads the finished string back and compares it with the zone, so
// the verdict rests on the string itself and not on how it was built. Offsets are held in seconds
// east and negated for POSIX, which counts west.
constexpr bool is_ascii_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// POSIX's default rule time, left out of the string.
constexpr std::int64_t default_rule_time = 2 * 3600;
// The largest POSIX offset, 24:59:59.
constexpr std::int64_t max_posix_offset = 24 * 3600 + 59 * 60 + 59;

// h[:mm[:ss]] of a magnitude.
std::string clock_part(std::int64_t magnitude) {
  std::string text = std::to_string(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t seconds = magnitude % 60;
  const auto two_digits = [](std::int64_t value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  };
  // Minutes are written whenever there are seconds, or the seconds would be read as minutes: 3605
  // gives "1:00:05", and 7200 just "2".
  if (minutes != 0 || seconds != 0) text += ':' + two_digits(minutes);
  if (seconds != 0) text += ':' + two_digits(seconds);
  return text;
}

// tzdata's habit for a zone without a name of its own: "<+01>", "<-0330>".
std::string numeric_name(std::int64_t seconds_east) {
  const std::int64_t magnitude = seconds_east < 0 ? -seconds_east : seconds_east;
  std::string text = seconds_east < 0 ? "<-" : "<+";
  const auto two_digits = [&](std::int64_t value) {
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
  };
  two_digits(magnitude / 3600);
  // Any remainder below the hour brings the minutes in, so that seconds keep their place: 3605
  // gives "<+010005>".
  if (magnitude % 3600 != 0) two_digits(magnitude / 60 % 60);
  if (magnitude % 60 != 0) two_digits(magnitude % 60);
  return text + '>';
}

std::string name_or_stand_in(std::string_view name, std::int64_t seconds_east, const char* which,
                             std::vector<std::string>& notes) {
  if (std::optional<std::string> written = posix_name(name)) return *written;
  const std::string stand_in = numeric_name(seconds_east);
  notes.push_back("the " + std::string(which) + " name \"" + shown_bytes(name) +
                  "\" can't be written in a POSIX TZ string, which takes three or more letters, or letters, digits "
                  "and signs between < and >: " +
                  stand_in + " stands in for it");
  return stand_in;
}

// A change of time as POSIX counts it: the local date and the time of day
// on the clock in force before it, that time in [0, 86400).
struct observed_change {
  std::int64_t year;
  std::int64_t day;  // days since 1970-01-01
  std::int64_t time;
};

// Starts and ends of daylight time are kept apart because each side gets a rule of its own.
struct observed_changes {
  std::vector<observed_change> starts;
  std::vector<observed_change> ends;
};

observed_changes changes_of(const timelib::zone& zone, std::int64_t first_year, std::int64_t last_year) {
  observed_changes found;
  const std::int64_t standard = zone.standard_offset().count();
  // The search begins a day before the year opens in standard time, because a change's year is
  // judged by the clock in force before it, which may run ahead of standard time. Changes this
  // brings in from the year before are skipped below.
  std::chrono::sys_seconds at{std::chrono::seconds{year_start(first_year) - standard - seconds_per_day}};
  while (const std::optional<timelib::transition> change = zone.next_transition(at)) {
    at = change->at;
    // One second past the last reading of the old clock is the time a POSIX rule names: a clock
    // that reads 01:59:59 before the change gives 02:00:00, not the reading it jumps to.
    const std::int64_t reading = count(change->before.time) + 1;
    const std::int64_t year = year_of(reading);
    if (year > last_year) break;
    if (year < first_year) continue;
    // Floor division keeps the time of day from going negative before 1970: a reading of -1 is day
    // -1 at 86399.
    const std::int64_t day = timelib::civil::floor_div(reading, seconds_per_day);
    const observed_change observed{year, day, reading - day * seconds_per_day};
    const bool was_daylight = is_daylight(change->before.state);
    // A change that leaves the daylight state as it was falls in neither list, as a POSIX rule
    // can't express it.
    if (!was_daylight && is_daylight(change->after.state)) found.starts.push_back(observed);
    if (was_daylight && !is_daylight(change->after.state)) found.ends.push_back(observed);
  }
  return found;
}

// One way of writing a change's day and time; lower preference wins a tie.
struct rule_form {
  std::string date;
  std::int64_t time;
  int preference;
  // The order makes the form a map key, so that the same date and time from different years meet
  // in one entry.
  bool operator<(const rule_form& other) const {
    return std::tie(date, time, preference) < std::tie(other.date, other.time, other.preference);
  }
};

// Every POSIX form that names `day` at `time`.
void add_forms_of(std::int64_t day, std::int64_t time, int preference, std::vector<rule_form>& forms) {
  const timelib::civil::civil_day date = timelib::civil::split_days(day);
  const std::string month = "M" + std::to_string(date.month) + ".";
  const std::string weekday = "." + std::to_string(date.weekday);
  const std::int32_t week = (date.day - 1) / 7 + 1;  // [1, 5]
  // A date can have two M forms. Sunday, October 26, 2025 is the fourth Sunday and, as 26 + 7
  // passes 31, also the last: M10.4.0 and M10.5.0. In POSIX week 5 means the last one, so a fifth
  // weekday gets only that form.
  if (week <= 4) forms.push_back({month + std::to_string(week) + weekday, time, preference});
  if (date.day + 7 > timelib::civil::days_in_month(date.year, date.month)) {
    forms.push_back({month + "5" + weekday, time, preference});
  }
  // Jn never counts February 29, so that day has no J form, and March 1 is J60 in every year.
  if (!(date.leap == 1 && date.month == 2 && date.day == 29)) {
    const std::int32_t julian = timelib::civil::days_before_month[date.month - 1] + date.day;  // [1, 365]
    forms.push_back({"J" + std::to_string(julian), time, preference + 1});
  }
  // The bare number does count February 29, so a fixed date after it shifts in leap years: March 1
  // is 59, then 60. It therefore comes last in preference.
  forms.push_back({std::to_string(date.day_of_year), time, preference + 2});
}

// The form the zone's own rule suggests, for a tie: "M10.5.0" for the last
// Sunday in October rather than "M10.4.0", which fits the same years in a
// short range.
std::string suggested_date(const timelib::change_rule& side) {
  // Only a rule for a numbered or last Sunday gets a suggestion. Week -1, the last, becomes POSIX
  // week 5.
  if (side.day != 0 || side.week == 0 || side.week < -1) return "";
  return "M" + std::to_string(side.month) + "." + std::to_string(side.week == -1 ? 5 : side.week) + ".0";
}

// The form that fits the most years, or none when there was no change.
std::optional<rule_form> best_form(const std::vector<observed_change>& changes, const std::string& suggested) {
  // A set of years, so that two changes in one year that share a form count once.
  std::map<rule_form, std::set<std::int64_t>> years_of_form;
  for (const observed_change& change : changes) {
    std::vector<rule_form> forms;
    add_forms_of(change.day, change.time, 0, forms);
    // Midnight is also 24:00 of the day before.
    if (change.time == 0) add_forms_of(change.day - 1, seconds_per_day, 3, forms);
    for (const rule_form& form : forms) years_of_form[form].insert(change.year);
  }
  std::optional<rule_form> best;
  std::size_t best_years = 0;
  const auto rank = [&](const rule_form& form) { return form.date == suggested ? -1 : form.preference; };
  for (const auto& [form, years] : years_of_form) {
    // More years win, and rank only settles a tie. For 2025 alone, the last Sunday in October fits
    // M10.4.0, M10.5.0, J299 and 298 equally, and the suggested M10.5.0 wins with rank -1. The
    // first form always has at least one year, so `best` is set before it is dereferenced. At
    // equal rank the earlier form in map order stays.
    if (years.size() > best_years || (years.size() == best_years && rank(form) < rank(*best))) {
      best = form;
      best_years = years.size();
    }
  }
  return best;
}

std::string rule_text(const rule_form& form) {
  // 7200 gives "M3.5.0" alone, and 10800 gives "M10.5.0/3".
  return form.time == default_rule_time ? form.date : form.date + "/" + clock_part(form.time);
}

}  // namespace

// Letters alone stay bare ("CET"); a digit or sign needs the brackets ("+01" becomes "<+01>"). The
// tests are on ASCII ranges, so the locale has no say in them.
std::optional<std::string> posix_name(std::string_view name) {
  if (name.size() < 3) return std::nullopt;
  const auto bytes = [&](auto test) {
    return std::all_of(name.begin(), name.end(), [&](char c) { return test(static_cast<unsigned char>(c)); });
  };
  if (bytes(is_ascii_letter)) return std::string(name);
  if (bytes([](unsigned char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-'; })) {
    return "<" + std::string(name) + ">";
  }
  return std::nullopt;
}

std::optional<std::string> posix_offset(std::int64_t seconds_west) {
  if (seconds_west > max_posix_offset || seconds_west < -max_posix_offset) return std::nullopt;
  return (seconds_west < 0 ? "-" : "") + clock_part(seconds_west < 0 ? -seconds_west : seconds_west);
}

// An early return leaves `posix` empty, `exact` false and the cause in `reason`; notes gathered
// before it stay in the result.
posix_equivalent posix_for_zone(const timelib::zone& zone, std::int64_t first_year, std::int64_t last_year) {
  posix_equivalent result;
  const std::int64_t standard_east = zone.standard_offset().count();
  const std::int64_t daylight_east = standard_east + zone.daylight_shift();
  const std::optional<std::string> standard_offset = posix_offset(-standard_east);
  if (!standard_offset) {
    result.reason = "its offset, " + offset_text(standard_east) + ", lies beyond the 24:59:59 a POSIX TZ string allows";
    return result;
  }
  std::string text = name_or_stand_in(zone.standard_name(), standard_east, "standard-time", result.notes);
  text += *standard_offset;

  if (zone.has_daylight_time()) {
    const std::optional<std::string> daylight_offset = posix_offset(-daylight_east);
    if (!daylight_offset) {
      result.reason = "its daylight-time offset, " + offset_text(daylight_east) +
                      ", lies beyond the 24:59:59 a POSIX TZ string allows";
      return result;
    }
    const std::string daylight_name =
        name_or_stand_in(zone.daylight_name(), daylight_east, "daylight-time", result.notes);
    const observed_changes changes = changes_of(zone, first_year, last_year);
    const std::optional<rule_form> start = best_form(changes.starts, suggested_date(zone.daylight_start()));
    const std::optional<rule_form> end = best_form(changes.ends, suggested_date(zone.daylight_end()));
    if (start && end) {
      text += daylight_name;
      // POSIX takes daylight time to be one hour ahead of standard time when no offset follows its
      // name. Another shift must be written: 10:30 east with 11:00 in summer needs "-11".
      if (daylight_east != standard_east + 3600) text += *daylight_offset;
      text += "," + rule_text(*start) + "," + rule_text(*end);
    } else {
      // Without a change in these years the zone keeps one time throughout.
      const value_source as_source(zone);
      // The state at the start of the first year, by standard time, decides which of the zone's
      // two times the string keeps.
      if (as_source.state_at(year_start(first_year) - standard_east).daylight) {
        // This replaces the standard name and offset already in `text`, as a string with one time
        // must carry the daylight one.
        text = daylight_name + *daylight_offset;
        result.notes.push_back(
            "daylight time holds throughout these years: the string gives it as the zone's only time");
      } else {
        result.notes.push_back("daylight time never starts in these years: the string has none");
      }
    }
  }

  // Reading the string back checks the grammar and supplies the source that the comparison below
  // needs.
  const std::unique_ptr<value_source> written = posix_source(text);
  if (!written) {
    result.reason = "the string it comes to, \"" + shown_bytes(text) + "\", is not one the POSIX grammar reads";
    return result;
  }
  result.posix = text;
  // A best fit may still miss some years, so only this comparison decides `exact`.
  result.differs = years_that_differ(*written, value_source(zone), first_year, last_year);
  result.exact = result.differs.empty();
  return result;
}

}  // namespace tzcheck
