// SPDX-License-Identifier: MIT
#include "tools/tzcheck/tz_for_zone.h"

#include <map>
#include <set>

#include "timelib/core/civil.h"
#include "timelib/zone.h"
#include "tools/tzcheck/shown_bytes.h"
#include "tools/tzcheck/time_text.h"
#include "tools/tzcheck/zone_comparison.h"

namespace tzcheck {

namespace {

using timelib::civil::days_from_civil;
using timelib::civil::days_in_month;
using timelib::civil::floor_div;
using timelib::civil::seconds_per_day;
using timelib::civil::weekday_from_days;

// Conversions take offsets of up to a day either way.
constexpr std::int64_t max_offset = seconds_per_day;

struct zone_change {
  std::int64_t at;
  zone_state before;
  zone_state after;
};

// A change of time on the standard-time scale: the day (days since 1970)
// and the second of that day at which the clock changes.
struct standard_time_change {
  std::int64_t day;
  std::int64_t second;
};

// The day the grammar's rule side names in `year`, in days since 1970; it
// may lie outside the year, which then has no such change.
std::int64_t named_day(const timelib::change_rule& side, std::int64_t year) {
  const std::int64_t first = days_from_civil(year, side.month, 1);
  if (side.week > 0) {
    const std::int64_t first_sunday = first + (7 - weekday_from_days(first)) % 7;
    return first_sunday + 7 * (side.week - 1) + side.day;
  }
  if (side.week < 0) {
    const std::int64_t last = first + days_in_month(year, side.month) - 1;
    return last - weekday_from_days(last) + 7 * (side.week + 1) + side.day;
  }
  return first + side.day - 1;
}

// Every side the grammar accepts, the likelier first, so that a tie goes to
// "the last Sunday" over "the fourth", and to a Sunday over a day of the
// month.
std::vector<timelib::change_rule> sides_in_order_of_preference() {
  std::vector<timelib::change_rule> sides;
  constexpr std::int32_t weeks[] = {-1, 1, 2, 3, 4, -2, -3, -4};
  for (std::int32_t day = 0; day <= 6; ++day) {
    for (const std::int32_t week : weeks) {
      for (std::int32_t month = 1; month <= 12; ++month) sides.push_back({month, week, day, 0});
    }
  }
  for (std::int32_t month = 1; month <= 12; ++month) {
    for (std::int32_t day = 1; day <= 31; ++day) sides.push_back({month, 0, day, 0});
  }
  return sides;
}

// The side that names the day of the most changes, and the commonest second
// of the day among those; none without changes.
std::optional<timelib::change_rule> best_side(const std::vector<standard_time_change>& changes) {
  static const std::vector<timelib::change_rule> sides = sides_in_order_of_preference();
  std::optional<timelib::change_rule> best;
  std::size_t best_count = 0;
  for (const timelib::change_rule& side : sides) {
    std::size_t count = 0;
    for (const standard_time_change& change : changes) {
      const std::int64_t year = timelib::civil::split_days(change.day).year;
      if (named_day(side, year) == change.day) ++count;
    }
    if (count > best_count) {
      best = side;
      best_count = count;
    }
  }
  if (!best) return best;
  std::map<std::int64_t, std::size_t> seconds;
  for (const standard_time_change& change : changes) {
    if (named_day(*best, timelib::civil::split_days(change.day).year) == change.day) ++seconds[change.second];
  }
  std::size_t commonest = 0;
  for (const auto& [second, count] : seconds) {
    if (count > commonest) {
      best->time = static_cast<std::int32_t>(second);
      commonest = count;
    }
  }
  return best;
}

standard_time_change on_standard_scale(std::int64_t at, std::int64_t standard_offset) {
  const std::int64_t reading = at + standard_offset;
  const std::int64_t day = floor_div(reading, seconds_per_day);
  return {day, reading - day * seconds_per_day};
}

// Exactly `length` bytes: cut or filled, with a note either way.
std::string fitted_name(const std::string& name, std::size_t length, const char* which,
                        std::vector<std::string>& notes) {
  if (name.size() == length) return name;
  std::string fitted = name.substr(0, length);
  fitted.resize(length, '_');
  notes.push_back("the " + std::string(which) + " name \"" + shown_bytes(name) + "\" is " +
                  (name.size() > length ? "cut" : "filled") + " to \"" + shown_bytes(fitted) +
                  "\": a name here has three bytes");
  return fitted;
}

std::string rule_side_text(const timelib::change_rule& side) {
  return "," + std::to_string(side.month) + "," + std::to_string(side.week) + "," + std::to_string(side.day) + "," +
         std::to_string(side.time);
}

}  // namespace

std::string tz_offset(std::int64_t seconds_west) {
  const std::int64_t magnitude = seconds_west < 0 ? -seconds_west : seconds_west;
  const std::string sign = seconds_west < 0 ? "-" : "";
  const auto two_digits = [&](std::int64_t value) {
    return sign + static_cast<char>('0' + value / 10) + static_cast<char>('0' + value % 10);
  };
  std::string text = sign + std::to_string(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t seconds = magnitude % 60;
  if (minutes != 0 || seconds != 0) text += ':' + two_digits(minutes);
  if (seconds != 0) text += ':' + two_digits(seconds);
  return text;
}

tz_equivalent tz_for_zone(const zone_source& zone, std::int64_t first_year, std::int64_t last_year) {
  tz_equivalent result;
  const instant_range range = local_years(zone, first_year, last_year);
  std::vector<zone_change> changes;
  for (const std::int64_t at : changes_between(zone, range.from, range.to)) {
    changes.push_back({at, zone.state_at(at - 1), zone.state_at(at)});
  }

  // The latest standard and daylight time of the years: the rules the zone
  // goes on with.
  std::vector<zone_state> states{zone.state_at(range.from)};
  for (const zone_change& change : changes) states.push_back(change.after);
  std::optional<zone_state> standard;
  std::optional<zone_state> daylight;
  for (auto state = states.rbegin(); state != states.rend(); ++state) {
    if (!state->daylight && !standard) standard = *state;
    if (state->daylight && !daylight) daylight = *state;
  }
  if (!standard) {
    standard = daylight;
    daylight.reset();
    result.notes.push_back("the zone keeps daylight time throughout these years: the value gives it as standard time");
  }
  if (standard->utc_offset > max_offset || standard->utc_offset < -max_offset) {
    result.reason = "its offset, " + offset_text(standard->utc_offset) +
                    ", lies beyond the day either way that this grammar's conversions take";
    return result;
  }

  std::vector<standard_time_change> starts;
  std::vector<standard_time_change> ends;
  for (const zone_change& change : changes) {
    if (!change.before.daylight && change.after.daylight)
      starts.push_back(on_standard_scale(change.at, standard->utc_offset));
    if (change.before.daylight && !change.after.daylight)
      ends.push_back(on_standard_scale(change.at, standard->utc_offset));
  }

  std::string tz = fitted_name(standard->name, 3, "standard-time", result.notes) + tz_offset(-standard->utc_offset);
  std::optional<timelib::change_rule> start = daylight ? best_side(starts) : std::nullopt;
  std::optional<timelib::change_rule> end = daylight ? best_side(ends) : std::nullopt;
  if (start && end) {
    const std::int64_t shift = daylight->utc_offset - standard->utc_offset;
    // On the start day daylight time begins at the start time, or at the
    // start time plus a negative shift; on the end day it ends at the end
    // time minus the shift.
    start->time = static_cast<std::int32_t>(start->time - std::min<std::int64_t>(shift, 0));
    end->time = static_cast<std::int32_t>(end->time + shift);
    tz += fitted_name(daylight->name, 3, "daylight-time", result.notes) + rule_side_text(*start) +
          rule_side_text(*end) + "," + std::to_string(shift);
  } else if (daylight) {
    result.notes.push_back("daylight time neither starts nor ends in these years: the value has none");
  }

  const timelib::parsed_zone parsed = timelib::parse_zone(tz);
  result.tz = tz;
  result.differs = years_that_differ(value_source(parsed.value), zone, first_year, last_year);
  result.exact = result.differs.empty();
  return result;
}

}  // namespace tzcheck
