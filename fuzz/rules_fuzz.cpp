// SPDX-License-Identifier: MIT
// Fuzzes conversions under any rule record, valid or not: localtime() of an
// instant, local_tm_to_time() of the reading it gives and of an arbitrary
// reading, and the library's change days against those of rule_days.h.
//
// Input: the nine rule numbers in TZ order and utc_offset_minutes (int32
// each), a byte choosing the names, then the instant and the reading, each
// either raw or placed near one of the year's changes, so that the skipped
// and doubled stretches are reached often.
//
// The round trip is asserted only for a "well-separated" record, where every
// reading the clock shows can be placed from the reading alone:
//   - no daylight time (empty dst_name) or a shift of 0; or
//   - a shift of 1 to 86399 seconds, a start time in [0, 86400 - shift] and
//     an end time in [shift, 86400], so that the skipped stretch
//     [start, start + shift) and the doubled stretch [end - shift, end) lie
//     within their change days; and in every year 1970..2037 both change
//     days lie on days 1 to last-1 of the year, at least two days apart,
//     with the start before the end in every year or after it in every year.
// A shift carried past midnight then lands on a day wholly inside or wholly
// outside daylight time, under the same rule on both sides of a new year.
// Other records really do show readings twice, or skip them, where
// local_tm_to_time cannot see it (a change day past the year's end, an end
// time after midnight, a start and end on neighbouring days), so the round
// trip is not theirs to keep.
//
// For a well-separated record, a reading r = localtime(T) with T >= 0, its
// year at most 2037 and the other instant that could show it (T - shift for
// standard time, T + shift for daylight time) also >= 0 must satisfy:
// local_tm_to_time(r) == T; the state written back says "doubled" exactly
// when the other instant shows r too; and a doubled reading asked for as
// standard or as daylight time gives the later or the earlier instant.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/byte_reader.h"
#include "fuzz/civil_calendar.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/localtime_check.h"
#include "fuzz/rule_days.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace {

using varnel_fuzz::expected_offset;
using varnel_fuzz::has_daylight_time;
using varnel_fuzz::require;

constexpr std::int64_t day = varnel_fuzz::seconds_per_day;

// A well-separated record as the top of this file defines it, taken as
// having daylight time.
bool well_separated_shift(const timelib::tz_rules& rules) {
  const std::int64_t shift = rules.dst_shift;
  if (shift < 1 || shift > 86399) return false;
  if (rules.dst_start_time < 0 || rules.dst_start_time > day - shift) return false;
  if (rules.dst_end_time < shift || rules.dst_end_time > day) return false;

  int order = 0;  // +1: start before end in every year so far; -1: after
  for (std::int64_t year = 1970; year <= 2037; ++year) {
    const varnel_fuzz::change_days days = varnel_fuzz::change_days_of(rules, year);
    const std::int64_t last = varnel_fuzz::days_in_year(year) - 1;
    if (days.start < 1 || days.start > last - 1 || days.end < 1 || days.end > last - 1) return false;
    const std::int64_t gap = days.end - days.start;
    if (gap > -2 && gap < 2) return false;
    const int this_order = gap > 0 ? 1 : -1;
    if (order != 0 && this_order != order) return false;
    order = this_order;
  }
  return true;
}

// A record and what the fuzzer knows about it, worked out once per input.
struct fuzzed_record {
  timelib::tz_rules rules;
  bool well_separated;  // has daylight time and a well-separated shift
  bool round_trip;      // the round trip is this record's to keep
};

// The state localtime() must report at standard-time seconds `standard`
// (after 1970, in 1970..2037) under a well-separated record: where it lies
// against its year's start and end instants.
std::int32_t expected_state(const timelib::tz_rules& rules, std::int64_t standard) {
  const varnel_fuzz::civil_time c = varnel_fuzz::civil_from_seconds(standard);
  const varnel_fuzz::change_days days = varnel_fuzz::change_days_of(rules, c.year);
  const std::int64_t shift = rules.dst_shift;
  const std::int64_t position = c.day_of_year * day + c.hour * 3600 + c.minute * 60 + c.second;
  const std::int64_t start_at = days.start * day + rules.dst_start_time;
  const std::int64_t end_at = days.end * day + rules.dst_end_time - shift;  // first standard second
  if (position >= start_at && position < start_at + shift) return timelib::dst_start_window;
  const bool in_force = days.start < days.end ? position >= start_at + shift && position < end_at
                                              : position >= start_at + shift || position < end_at;
  return in_force ? timelib::dst_in_force : timelib::dst_standard;
}

// The library's change days against rule_days.h for one year it counts.
void check_change_days(const timelib::tz_rules& rules, std::int64_t year) {
  const std::int32_t leap = year % 4 == 0 ? 1 : 0;
  const auto base_day = static_cast<std::int32_t>(varnel_fuzz::days_from_civil(year - 1, 12, 31) -
                                                  varnel_fuzz::days_from_civil(1904, 1, 1));
  const timelib::dst_change library = timelib::dst_change_days(*timelib::active_tz_rules, leap, base_day);
  const varnel_fuzz::change_days model = varnel_fuzz::change_days_of(rules, year);
  require(library.start_day == model.start && library.end_day == model.end, "change days match the model");
}

// localtime(&t), with the state as the model says for a well-separated record.
const timelib::tm* check_localtime(const fuzzed_record& record, timelib::time_t t) {
  const timelib::tm* result = varnel_fuzz::checked_localtime(record.rules, t);
  const std::int64_t standard = std::int64_t{t} - expected_offset(record.rules);
  // The record was judged well separated over 1970..2037 only.
  if (result != nullptr && record.well_separated && result->tm_year + 1900 <= 2037) {
    require(result->tm_isdst == expected_state(record.rules, standard), "localtime state matches the model");
  }
  return result;
}

bool same_reading(const timelib::tm& a, const timelib::tm& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
         a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday;
}

bool instant_shows(timelib::time_t t, const timelib::tm& reading) {
  const timelib::tm* shown = timelib::localtime(&t);
  return shown != nullptr && same_reading(*shown, reading);
}

// The round trip of a reading localtime() gave, under a record it applies to.
void check_round_trip(const timelib::tz_rules& rules, timelib::time_t t, const timelib::tm& reading) {
  if (t < 0 || reading.tm_year + 1900 > 2037) return;
  const std::int64_t shift = has_daylight_time(rules) ? rules.dst_shift : 0;
  const std::int64_t other = reading.tm_isdst > 0 ? std::int64_t{t} + shift : std::int64_t{t} - shift;
  if (other < 0) return;
  const bool shown_twice = other != t && instant_shows(static_cast<timelib::time_t>(other), reading);

  timelib::tm asked = reading;
  const timelib::time_t back = timelib::local_tm_to_time(&asked);
  require(back == t, "local_tm_to_time gives back the instant localtime read");
  require(same_reading(asked, reading), "local_tm_to_time writes back the same reading");
  const std::int32_t expected =
      shown_twice ? (reading.tm_isdst == timelib::dst_standard ? timelib::dst_standard : timelib::dst_end_window)
                  : (reading.tm_isdst > 0 ? timelib::dst_in_force : reading.tm_isdst);
  require(asked.tm_isdst == expected, "the state written back tells a doubled reading exactly");

  if (!shown_twice) return;
  const std::int64_t earlier = other < t ? other : t;
  const std::int64_t later = other < t ? t : other;
  timelib::tm as_daylight = reading;
  as_daylight.tm_isdst = timelib::dst_from_clock;
  require(timelib::local_tm_to_time(&as_daylight) == earlier && as_daylight.tm_isdst == timelib::dst_in_force,
          "a doubled reading taken from the clock is the earlier, daylight-time instant");
  timelib::tm as_standard = reading;
  as_standard.tm_isdst = timelib::dst_standard;
  require(timelib::local_tm_to_time(&as_standard) == later && as_standard.tm_isdst == timelib::dst_standard,
          "a doubled reading asked for as standard time is the later instant");
}

// local_tm_to_time() of any reading: the month carried into the year, -1
// outside 1970..2037, else the reading as standard time or that less the
// shift, with the normalised reading written back.
void check_any_reading(const fuzzed_record& record, timelib::tm reading) {
  const timelib::tz_rules& rules = record.rules;
  const timelib::tm given = reading;
  const std::int64_t year = std::int64_t{given.tm_year} + varnel_fuzz::floor_div(given.tm_mon, 12);
  const std::int64_t month = varnel_fuzz::floor_mod(given.tm_mon, 12);  // [0, 11]

  const timelib::time_t result = timelib::local_tm_to_time(&reading);
  if (year < INT32_MIN || year > INT32_MAX) {
    require(result == -1 && std::memcmp(&reading, &given, sizeof reading) == 0,
            "a year beyond 32 bits gives -1 and leaves the record alone");
    return;
  }
  if (year + 1900 < 1970 || year + 1900 > 2037) {
    require(result == -1, "a year outside 1970..2037 gives -1");
    require(reading.tm_year == year && reading.tm_mon == month, "the month is carried into the year");
    return;
  }

  const std::int64_t offset = expected_offset(rules);
  const std::int64_t days = varnel_fuzz::days_from_civil(year + 1900, month + 1, 1) + given.tm_mday - 1;
  const std::int64_t wall = days * day + std::int64_t{given.tm_hour} * 3600 + std::int64_t{given.tm_min} * 60 +
                            given.tm_sec;  // the reading, normalised, in seconds after 1970
  const std::int64_t as_standard = wall + offset;
  const std::int64_t shift = rules.dst_shift;
  if (as_standard < INT32_MIN || as_standard > INT32_MAX) {
    require(result == -1, "a reading beyond time_t gives -1");
    return;
  }
  if (result == -1) {
    require(has_daylight_time(rules) || wall < 0 || wall > INT32_MAX || as_standard < 0,
            "without daylight time only a reading outside time_t gives -1");
    return;
  }

  varnel_fuzz::require_consistent_tm(reading);
  const std::int32_t state = reading.tm_isdst;
  if (!has_daylight_time(rules)) {
    require(state == timelib::dst_no_zone, "no daylight name gives dst_no_zone");
  } else {
    require(state >= timelib::dst_standard && state <= timelib::dst_end_window, "written-back state is 0..3");
  }
  const bool daylight_instant = state == timelib::dst_in_force || state == timelib::dst_end_window;
  require(result == (daylight_instant ? as_standard - shift : as_standard),
          "the result is the reading less the shift in daylight time");
  require(varnel_fuzz::shows(reading, state == timelib::dst_start_window ? wall + shift : wall),
          "the written-back reading is the normalised one, a skipped one moved on");
  if (state == timelib::dst_end_window) {
    require(given.tm_isdst != timelib::dst_standard && given.tm_isdst != timelib::dst_from_clock,
            "a doubled reading is reported only when no choice was asked");
  }

  // Under a record that keeps the round trip, the written-back reading is
  // what the clock shows at the result, unless that lies before 1970 in
  // standard time, where localtime() has no reading.
  if (!record.round_trip || std::int64_t{result} - offset < 0) return;
  const timelib::tm written_back = reading;
  const timelib::tm* shown = timelib::localtime(&result);
  require(shown != nullptr && same_reading(*shown, written_back),
          "the clock shows the written-back reading at the result");
  const std::int32_t shown_state = shown->tm_isdst;
  switch (state) {
    case timelib::dst_start_window:
      require(shown_state == timelib::dst_start_window, "a skipped reading is taken in the start window");
      break;
    case timelib::dst_in_force:
      require(shown_state > 0, "a daylight reading is taken as daylight time");
      break;
    case timelib::dst_end_window:
      require(shown_state == timelib::dst_in_force, "a doubled reading is taken as daylight time");
      break;
    default:
      require(shown_state == state, "a standard reading is taken as standard time");
      break;
  }

  // A reading both instants show is doubled, and the state asked for picks
  // the instant: dst_standard the later one, left as dst_standard;
  // dst_from_clock the earlier one, left as dst_in_force; any other value
  // the earlier one, left as dst_end_window.
  if (state == timelib::dst_start_window || state == timelib::dst_no_zone || shift == 0) return;
  const std::int64_t other = result == as_standard ? as_standard - shift : as_standard;
  if (other < 0) return;
  const bool doubled = instant_shows(static_cast<timelib::time_t>(other), written_back);
  if (!doubled) {
    require(state != timelib::dst_end_window, "a reading shown once is not reported as doubled");
    return;
  }
  const std::int32_t expected_state_written = given.tm_isdst == timelib::dst_standard     ? timelib::dst_standard
                                              : given.tm_isdst == timelib::dst_from_clock ? timelib::dst_in_force
                                                                                          : timelib::dst_end_window;
  const std::int64_t expected_result = given.tm_isdst == timelib::dst_standard ? as_standard : as_standard - shift;
  require(state == expected_state_written && result == expected_result,
          "a doubled reading gives the instant and state its asked state picks");
}

// Where the instant or the reading is placed: raw from the input, or near the
// start or the end of daylight time in a year from 1970 to 2037.
std::int64_t placed_seconds(const timelib::tz_rules& rules, varnel_fuzz::byte_reader& input) {
  const std::uint8_t place = varnel_fuzz::take_byte(input);
  const std::int64_t year = 1970 + varnel_fuzz::take_byte(input) % 68;
  const std::int32_t delta = varnel_fuzz::take_i32(input);
  varnel_fuzz::change_days days = varnel_fuzz::change_days_of(rules, year);
  // A hand-made week or day may put a change millions of years away; near
  // the year is all that can be placed, and all the calendar model reads.
  days.start = std::clamp<std::int64_t>(days.start, -400, 800);
  days.end = std::clamp<std::int64_t>(days.end, -400, 800);
  const std::int64_t year_start = varnel_fuzz::days_before_year(year) * day;
  switch (place % 3) {
    case 1:
      return year_start + days.start * day + rules.dst_start_time + delta % 200000;
    case 2:
      return year_start + days.end * day + std::int64_t{rules.dst_end_time} - rules.dst_shift + delta % 200000;
    default:
      return delta;
  }
}

fuzzed_record fuzzed_rules(varnel_fuzz::byte_reader& input) {
  fuzzed_record record{};
  timelib::tz_rules& rules = record.rules;
  rules.dst_start_month = varnel_fuzz::take_i32(input);
  rules.dst_start_week = varnel_fuzz::take_i32(input);
  rules.dst_start_day = varnel_fuzz::take_i32(input);
  rules.dst_start_time = varnel_fuzz::take_i32(input);
  rules.dst_end_month = varnel_fuzz::take_i32(input);
  rules.dst_end_week = varnel_fuzz::take_i32(input);
  rules.dst_end_day = varnel_fuzz::take_i32(input);
  rules.dst_end_time = varnel_fuzz::take_i32(input);
  rules.dst_shift = varnel_fuzz::take_i32(input);
  rules.utc_offset_minutes = varnel_fuzz::take_i32(input);
  static const char* const std_names[] = {"EST", "CET", "UTC", ""};
  static const char* const dst_names[] = {"EDT", "", "CDT", "X"};
  const std::uint8_t names = varnel_fuzz::take_byte(input);
  rules.std_name = std_names[names % 4];
  rules.dst_name = dst_names[names / 4 % 4];
  rules.utc_name = "UTC";
  record.well_separated = has_daylight_time(rules) && well_separated_shift(rules);
  record.round_trip = !has_daylight_time(rules) || rules.dst_shift == 0 || record.well_separated;
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader input{data, size, 0};
  const fuzzed_record record = fuzzed_rules(input);
  const timelib::tz_rules& rules = record.rules;
  const timelib::tz_rules* const previous = timelib::active_tz_rules;
  timelib::active_tz_rules = &rules;

  check_change_days(rules, 1905 + varnel_fuzz::take_byte(input) % 195);

  // The instant, wrapped into time_t.
  const std::int64_t instant = placed_seconds(rules, input) + expected_offset(rules);
  const auto t = static_cast<timelib::time_t>(static_cast<std::uint32_t>(instant));
  if (const timelib::tm* local = check_localtime(record, t); local != nullptr && record.round_trip) {
    const timelib::tm reading = *local;
    check_round_trip(rules, t, reading);
  }

  // Any reading: raw fields, or the fields of a reading near a change.
  timelib::tm reading{};
  if (varnel_fuzz::take_byte(input) % 2 == 0) {
    reading.tm_sec = varnel_fuzz::take_i32(input);
    reading.tm_min = varnel_fuzz::take_i32(input);
    reading.tm_hour = varnel_fuzz::take_i32(input);
    reading.tm_mday = varnel_fuzz::take_i32(input);
    reading.tm_mon = varnel_fuzz::take_i32(input);
    reading.tm_year = varnel_fuzz::take_i32(input);
  } else {
    const varnel_fuzz::civil_time c = varnel_fuzz::civil_from_seconds(placed_seconds(rules, input));
    reading.tm_sec = static_cast<std::int32_t>(c.second);
    reading.tm_min = static_cast<std::int32_t>(c.minute);
    reading.tm_hour = static_cast<std::int32_t>(c.hour);
    reading.tm_mday = static_cast<std::int32_t>(c.day);
    reading.tm_mon = static_cast<std::int32_t>(c.month - 1);
    reading.tm_year = static_cast<std::int32_t>(c.year - 1900);
  }
  reading.tm_wday = varnel_fuzz::take_i32(input);
  reading.tm_yday = varnel_fuzz::take_i32(input);
  reading.tm_isdst = varnel_fuzz::take_i32(input) % 6 - 1;  // [-6, 4], mostly -1..4
  check_any_reading(record, reading);

  timelib::active_tz_rules = previous;
  return 0;
}
