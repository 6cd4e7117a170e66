// SPDX-License-Identifier: MIT
#include "timelib/core/tz_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "timelib/civil.h"
#include "timelib/core/ascii.h"
#include "timelib/core/builtin_rules.h"

namespace timelib::tz_reader {

namespace {

using detail::all_letters;
using detail::is_ascii_digit;
using detail::is_ascii_letter;
using detail::is_ascii_space;
using detail::problem_report;
using detail::reporter;

// TZ numbers wrap at 32 bits by definition. Unsigned arithmetic gives the
// wrap without overflow; the conversion back is modular since C++20.
constexpr std::uint32_t bits(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}
constexpr std::int32_t wrapped(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

void copy_name(char (&buffer)[4], std::string_view name) {
  std::memcpy(buffer, name.data(), name.size());  // [0, 3] bytes
  buffer[name.size()] = '\0';
}

void report_number_too_large(const reporter& problems, const number_reading& number) {
  if (number.present && !number.fits) {
    problems.report(problem_code::number_too_large, number.value_begin, number.end - number.value_begin, number.value);
  }
}

// A sign or a colon that no digits follow reads as 0.
void report_part_without_digits(const reporter& problems, const number_reading& number, std::size_t part_begin) {
  if (number.digits_begin == number.end) {
    problems.report(problem_code::part_without_digits, part_begin, number.end - part_begin);
  }
}

// offset = [+|-]hh[:[+|-]mm[:[+|-]ss]]
//
// A sign belongs to its own component only: "-1:30" is -60 + 30 minutes. The
// minute value takes the seconds as (seconds + 30) / 60, truncated toward
// zero ("1:00:30" is 61 minutes, "0:00:-89" is 0, "0:00:-90" is -1), while
// the seconds value keeps them exact, so the two may disagree.
std::size_t read_offset(std::string_view text, std::size_t at, detail::tz_settings& settings,
                        const reporter& problems) {
  const number_reading hours = parse_tz_number(text, at, false);
  std::size_t cursor = hours.end;
  number_reading minutes{};
  number_reading seconds{};
  bool has_minutes = false;
  bool has_seconds = false;
  if (cursor < text.size() && text[cursor] == ':') {
    minutes = parse_tz_number(text, cursor + 1, false);
    has_minutes = true;
    cursor = minutes.end;
    if (cursor < text.size() && text[cursor] == ':') {
      seconds = parse_tz_number(text, cursor + 1, false);
      has_seconds = true;
      cursor = seconds.end;
    }
  }

  const std::int32_t rounded_minutes = wrapped(bits(seconds.value) + 30u) / 60;
  settings.utc_offset_minutes = wrapped(60u * bits(hours.value) + bits(minutes.value) + bits(rounded_minutes));
  settings.utc_offset_seconds = wrapped(3600u * bits(hours.value) + 60u * bits(minutes.value) + bits(seconds.value));

  if (!problems.active()) return cursor;
  if (hours.present) {
    report_part_without_digits(problems, hours, hours.value_begin);
    report_number_too_large(problems, hours);
  }
  if (has_minutes) {
    report_part_without_digits(problems, minutes, minutes.value_begin - 1);
    report_number_too_large(problems, minutes);
    if (minutes.fits && (minutes.value > 59 || minutes.value < -59)) {
      problems.report(problem_code::minutes_past_59, minutes.value_begin, minutes.end - minutes.value_begin,
                      minutes.value);
    }
  }
  if (has_seconds) {
    report_part_without_digits(problems, seconds, seconds.value_begin - 1);
    report_number_too_large(problems, seconds);
    if (seconds.fits && (seconds.value > 59 || seconds.value < -59)) {
      problems.report(problem_code::seconds_past_59, seconds.value_begin, seconds.end - seconds.value_begin,
                      seconds.value);
    }
  }
  const std::size_t length = cursor - at;
  // Parts of opposite signs add up, which is rarely what was meant.
  const std::int64_t parts[] = {hours.value, minutes.value, seconds.value};
  bool west = false;
  bool east = false;
  for (const std::int64_t part : parts) {
    west = west || part > 0;
    east = east || part < 0;
  }
  if (west && east) problems.report(problem_code::signs_differ, at, length, settings.utc_offset_minutes);
  if (seconds.value % 60 != 0) {
    problems.report(problem_code::seconds_rounded, at, length, settings.utc_offset_seconds,
                    settings.utc_offset_minutes);
  }
  if (settings.utc_offset_minutes > 1440 || settings.utc_offset_minutes < -1440) {
    problems.report(problem_code::offset_beyond_a_day, at, length, settings.utc_offset_minutes);
  }
  return cursor;
}

struct rule_reading {
  change_rule start;
  change_rule end;
  std::int32_t shift;
};

// The test of each of the nine numbers, in the order the value lists them.
struct field_test {
  std::int32_t low;
  std::int32_t high;
  bool must_be_present;  // a missing month reads as 0 and fails its range instead
};

field_test test_for(rule_field field, const rule_reading& rule) {
  constexpr std::int32_t any_low = INT32_MIN;
  constexpr std::int32_t any_high = INT32_MAX;
  switch (field) {
    case rule_field::start_month:
    case rule_field::end_month:
      return {1, 12, false};
    case rule_field::start_week:
    case rule_field::end_week:
      return {-4, 4, true};
    case rule_field::start_day:
      return rule.start.week == 0 ? field_test{1, 31, true} : field_test{0, 6, true};
    case rule_field::end_day:
      return rule.end.week == 0 ? field_test{1, 31, true} : field_test{0, 6, true};
    case rule_field::start_time:
    case rule_field::end_time:
    case rule_field::shift:
      break;
  }
  return {any_low, any_high, true};
}

std::int32_t& slot_of(rule_field field, rule_reading& rule) {
  switch (field) {
    case rule_field::start_month:
      return rule.start.month;
    case rule_field::start_week:
      return rule.start.week;
    case rule_field::start_day:
      return rule.start.day;
    case rule_field::start_time:
      return rule.start.time;
    case rule_field::end_month:
      return rule.end.month;
    case rule_field::end_week:
      return rule.end.week;
    case rule_field::end_day:
      return rule.end.day;
    case rule_field::end_time:
      return rule.end.time;
    case rule_field::shift:
      break;
  }
  return rule.shift;
}

constexpr std::uint8_t part_of(rule_field field) {
  return static_cast<std::uint8_t>(field);
}

constexpr rule_field all_fields[] = {
    rule_field::start_month, rule_field::start_week, rule_field::start_day,
    rule_field::start_time,  rule_field::end_month,  rule_field::end_week,
    rule_field::end_day,     rule_field::end_time,   rule_field::shift,
};

// Where a comma stands with no number after it: a lone sign, the byte that
// stands in the number's place, or nothing (0 bytes) before the next comma
// or at the end.
std::size_t missing_number_length(std::string_view text, const number_reading& number) {
  if (number.end != number.value_begin) return number.end - number.value_begin;
  return number.end < text.size() && text[number.end] != ',' ? 1 : 0;
}

// rule = ,sm,sw,sd,st,em,ew,ed,et,shift <end of value>
// The numbers are read into a record of their own and tested one by one; the
// first failing test drops the whole rule.
bool read_rule(std::string_view text, std::size_t at, rule_reading& rule, const reporter& problems) {
  std::size_t cursor = at;
  for (const rule_field field : all_fields) {
    const number_reading number = parse_tz_number(text, cursor, true);
    slot_of(field, rule) = number.value;
    report_number_too_large(problems, number);
    const field_test test = test_for(field, rule);
    if (test.must_be_present && !number.present) {
      problems.report(problem_code::rule_field_missing, cursor, cursor < text.size() ? 1 : 0, 0, 0, part_of(field));
      return false;
    }
    const bool in_range = number.value >= test.low && number.value <= test.high;
    // A comma with no digits after it reads as 0. Where 0 passes the test
    // the rule goes on, but the empty field is named, as every later
    // message depends on it; where it fails, the number is missing there.
    if (number.present && number.digits_begin == number.end) {
      if (in_range) {
        problems.report(problem_code::rule_field_empty, number.value_begin, number.end - number.value_begin, 0, 0,
                        part_of(field));
      } else {
        problems.report(problem_code::rule_field_missing, number.value_begin, missing_number_length(text, number), 0, 1,
                        part_of(field));
        return false;
      }
    }
    if (!in_range) {
      if (!number.present) {
        problems.report(problem_code::rule_field_missing, cursor, cursor < text.size() ? 1 : 0, 0, 0, part_of(field));
      } else {
        // A day's range depends on its week, which goes with the report.
        const std::int32_t week = field == rule_field::start_day ? rule.start.week
                                  : field == rule_field::end_day ? rule.end.week
                                                                 : 0;
        problems.report(problem_code::rule_field_out_of_range, number.value_begin, number.end - number.value_begin,
                        number.value, week, part_of(field));
      }
      return false;
    }
    cursor = number.end;
  }
  if (cursor != text.size()) {
    problems.report(problem_code::text_after_shift, cursor, text.size() - cursor, 0, 0, part_of(rule_field::shift));
    return false;
  }
  return true;
}

// Rules read whole that were seldom meant as they read: a day of the month
// past the month's end falls in the next month; a change time of a few
// seconds, or a shift of less than a minute, was likely written in hours or
// minutes where seconds belong.
void report_unlikely_rule(const reporter& problems, std::string_view text, std::size_t rule_at,
                          const rule_reading& rule) {
  if (!problems.active()) return;
  std::size_t cursor = rule_at;
  for (const rule_field field : all_fields) {
    const number_reading number = parse_tz_number(text, cursor, true);
    cursor = number.end;
    const bool is_time = field == rule_field::start_time || field == rule_field::end_time;
    const bool small_time = is_time && number.value > 0 && number.value < 48;
    const bool small_shift = field == rule_field::shift && number.value != 0 && number.value > -60 && number.value < 60;
    if (small_time || small_shift) {
      problems.report(problem_code::time_too_small, number.value_begin, number.end - number.value_begin, number.value,
                      0, part_of(field));
    }
    const bool start = field == rule_field::start_day;
    if (!start && field != rule_field::end_day) continue;
    const change_rule& side = start ? rule.start : rule.end;
    const std::int32_t longest = side.month == 2 ? 29 : civil::days_in_month(2001, side.month);
    if (side.week == 0 && side.day > longest) {
      problems.report(problem_code::day_past_month_end, number.value_begin, number.end - number.value_begin, side.day,
                      side.month, part_of(field));
    }
  }
}

// "UTC+1" and "GMT-2" are read, as every TZ offset, west-positive: one hour
// west and two hours east. Written after a name of universal time, the sign
// was more likely meant the other way.
void report_sign_likely_east(const reporter& problems, std::string_view standard_name, std::size_t begin,
                             std::size_t end, std::int32_t seconds_west) {
  if (!problems.active() || seconds_west == 0 || end == begin) return;
  if (standard_name == "UTC" || standard_name == "GMT") {
    problems.report(problem_code::sign_likely_east, begin, end - begin, seconds_west);
  }
}

}  // namespace

number_reading parse_tz_number(std::string_view text, std::size_t at, bool field_mode) {
  number_reading number{};
  std::size_t cursor = at;
  const auto at_byte = [&](char wanted) { return cursor < text.size() && text[cursor] == wanted; };
  if (field_mode) {
    if (!at_byte(',')) {
      number.end = at;
      number.value_begin = at;
      number.digits_begin = at;
      number.fits = true;
      return number;
    }
    ++cursor;
    while (cursor < text.size() && is_ascii_space(text[cursor])) ++cursor;
  }
  number.value_begin = cursor;

  bool negative = false;
  if (at_byte('-')) {
    negative = true;
    ++cursor;
  } else if (at_byte('+')) {
    ++cursor;
  }
  number.digits_begin = cursor;

  std::uint32_t value = 0;
  std::uint64_t magnitude = 0;  // the number as written, held at 2^32 once past it
  constexpr std::uint64_t past_32_bits = std::uint64_t{1} << 32;
  while (cursor < text.size() && is_ascii_digit(text[cursor])) {
    const auto digit = static_cast<std::uint32_t>(text[cursor] - '0');
    value = value * 10u + digit;
    magnitude = magnitude >= past_32_bits ? past_32_bits : magnitude * 10u + digit;
    ++cursor;
  }
  number.end = cursor;
  number.present = field_mode || cursor != at;
  number.value = wrapped(negative ? 0u - value : value);
  number.fits = magnitude <= (negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1);
  return number;
}

detail::tz_settings builtin_settings() {
  detail::tz_settings settings{};
  copy_name(settings.standard_name, builtin::standard_name);
  copy_name(settings.daylight_name, builtin::daylight_name);
  settings.utc_offset_minutes = builtin::utc_offset_minutes;
  settings.utc_offset_seconds = builtin::utc_offset_seconds;
  settings.start = builtin::start;
  settings.end = builtin::end;
  settings.shift = builtin::shift;
  settings.origin = rule_origin::builtin;
  return settings;
}

outcome read_tz(std::string_view text, detail::tz_settings& settings, const detail::problem_sink* sink) {
  const reporter problems(sink);
  const std::size_t zero_byte = text.find('\0');
  const std::size_t size = zero_byte == std::string_view::npos ? text.size() : zero_byte;
  // Views made directly, not with substr(): its range check would pull the
  // C++ runtime into every program that calls tzset(), which costs a short
  // run most of its time. Every position here is within the text.
  const std::string_view value(text.data(), size);
  // Reported last, as it concerns the last bytes.
  const auto report_zero_byte = [&] {
    if (zero_byte != std::string_view::npos) {
      problems.report(problem_code::text_after_zero_byte, zero_byte, text.size() - zero_byte);
    }
  };

  if (value.empty()) {
    // The names and offset of the built-in rules, but not their dates: a
    // rule stored by an earlier reading stays in force.
    copy_name(settings.standard_name, builtin::standard_name);
    copy_name(settings.daylight_name, builtin::daylight_name);
    settings.utc_offset_minutes = builtin::utc_offset_minutes;
    settings.utc_offset_seconds = builtin::utc_offset_seconds;
    report_zero_byte();
    return outcome::unset;
  }
  // One or two bytes can't even name the zone: change nothing.
  if (value.size() < 3) {
    problems.report(problem_code::value_too_short, 0, value.size());
    report_zero_byte();
    return outcome::too_short;
  }

  const std::string_view standard_name(value.data(), 3);
  copy_name(settings.standard_name, standard_name);
  std::size_t cursor = 3;
  if (problems.active()) {
    if (!all_letters(standard_name)) problems.report(problem_code::standard_name_not_letters, 0, 3);
    std::size_t letters_end = cursor;
    while (letters_end < value.size() && is_ascii_letter(value[letters_end])) ++letters_end;
    if (letters_end != cursor) {
      problems.report(problem_code::standard_name_too_long, cursor, letters_end - cursor);
    } else if (cursor < value.size() && value[cursor] != '+' && value[cursor] != '-' &&
               !is_ascii_digit(value[cursor])) {
      problems.report(problem_code::offset_missing, cursor, 0);
    }
  }

  // A name alone reads as an offset of 0 with no daylight time: an empty
  // offset consumes nothing and yields zero.
  const std::size_t offset_at = cursor;
  cursor = read_offset(value, cursor, settings, problems);
  report_sign_likely_east(problems, standard_name, offset_at, cursor, settings.utc_offset_seconds);
  if (cursor == value.size()) {
    settings.daylight_name[0] = '\0';
    report_zero_byte();
    return outcome::standard_only;
  }

  const std::size_t name_length = value.size() - cursor < 3 ? value.size() - cursor : 3;
  const std::string_view daylight_name(value.data() + cursor, name_length);
  copy_name(settings.daylight_name, daylight_name);
  if (problems.active() && !all_letters(daylight_name)) {
    problems.report(problem_code::daylight_name_not_letters, cursor, name_length);
  }
  cursor += name_length;
  if (problems.active() && all_letters(daylight_name)) {
    std::size_t letters_end = cursor;
    while (letters_end < value.size() && is_ascii_letter(value[letters_end])) ++letters_end;
    if (letters_end != cursor) problems.report(problem_code::daylight_name_too_long, cursor, letters_end - cursor);
  }

  // Without a rule, or with one that fails a test, the rule stays as it was.
  rule_reading rule{};
  if (cursor != value.size() && read_rule(value, cursor, rule, problems)) {
    settings.start = rule.start;
    settings.end = rule.end;
    settings.shift = rule.shift;
    settings.origin = rule_origin::text;
    report_unlikely_rule(problems, value, cursor, rule);
  }
  report_zero_byte();
  return outcome::with_daylight;
}

}  // namespace timelib::tz_reader
