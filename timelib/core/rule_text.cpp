// SPDX-License-Identifier: MIT
// Zones of rules written back as text, in either grammar.

#include "timelib/core/rule_text.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "timelib/civil.h"
#include "timelib/core/ascii.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/tz_reader.h"

namespace timelib::detail {

// Copies byte by byte, so bytes that still fit are kept even when the rest overflow.
void rule_text::append(std::string_view bytes) noexcept {
  for (const char byte : bytes) append(byte);
}

void rule_text::append(char byte) noexcept {
  // The mark stays set until a writer assigns a fresh rule_text, so the helpers append without
  // checking and test overflowed() once at the end.
  if (size_ == capacity) {
    overflowed_ = true;
    return;
  }
  text_[size_++] = byte;
}

void rule_text::append_number(std::int64_t value) noexcept {
  // The magnitude in unsigned arithmetic, which holds that of the least value too.
  std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[20];  // 2^64 has 20 digits
  std::size_t count = 0;
  // Runs at least once, so zero gives "0". Digits come lowest first: 305 is stored as 5, 0, 3 and
  // written from the back.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) append('-');
  while (count > 0) append(digits[--count]);
}

namespace {

constexpr std::int32_t day_seconds = 86400;
// The hour bound with 59 minutes and 59 seconds on top.
constexpr std::int64_t max_posix_time = std::int64_t{posix_max_time_hours} * 3600 + 3599;

// [-]h[:mm[:ss]], the sign written when negative.
void append_clock_time(rule_text& text, std::int64_t seconds) {
  const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
  // Written ahead of the hours because an hour of zero can't carry it: -1800 gives "-0:30".
  if (seconds < 0) text.append('-');
  text.append_number(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t rest = magnitude % 60;
  // Seconds need the minutes before them even when those are zero: 3605 gives "1:00:05", 5400 just
  // "1:30".
  if (minutes != 0 || rest != 0) {
    text.append(minutes < 10 ? ":0" : ":");
    text.append_number(minutes);
  }
  if (rest != 0) {
    text.append(rest < 10 ? ":0" : ":");
    text.append_number(rest);
  }
}

// A name as POSIX writes it; false where it can't.
bool append_posix_name(rule_text& text, std::string_view name) {
  if (name.size() < 3) return false;
  // Letters alone stand bare; any other name goes between angle brackets, if quotable() accepts
  // it.
  if (all_letters(name)) {
    text.append(name);
    return true;
  }
  if (!quotable(name)) return false;
  text.append('<');
  text.append(name);
  text.append('>');
  return true;
}

void append_posix_date(rule_text& text, const posix_date& date) {
  switch (date.form) {
    case posix_day_form::julian:
      text.append('J');
      text.append_number(date.day);
      break;
    case posix_day_form::zero_based:
      text.append_number(date.day);
      break;
    case posix_day_form::month_week_day:
      text.append('M');
      text.append_number(date.month);
      text.append('.');
      text.append_number(date.week);
      text.append('.');
      text.append_number(date.day);
      break;
  }
  // A time left out reads as the default, so only a different one is written.
  if (date.time != posix_default_change_time) {
    text.append('/');
    append_clock_time(text, date.time);
  }
}

bool append_posix(rule_text& text, const posix_rules& rules) {
  if (!append_posix_name(text, rules.standard_name)) return false;
  // POSIX counts offsets west of Greenwich as positive, the zone counts them east, so the sign
  // flips: 3600 gives "-1".
  append_clock_time(text, -std::int64_t{rules.standard_offset});
  if (!rules.has_daylight_time) return true;
  if (!append_posix_name(text, rules.daylight_name)) return false;
  // POSIX takes daylight time to be one hour ahead when its offset is left out: -18000 with -14400
  // needs just the "5" of standard time.
  if (rules.daylight_offset != rules.standard_offset + 3600) {
    append_clock_time(text, -std::int64_t{rules.daylight_offset});
  }
  text.append(',');
  append_posix_date(text, rules.start);
  text.append(',');
  append_posix_date(text, rules.end);
  return true;
}

// A side of this grammar's rule as a POSIX date, where one says the same
// day in every year: a day of the month by its day of the year, a Sunday
// and the days after it by the Sunday and a later time.
std::optional<posix_date> posix_date_of(const change_rule& side) {
  posix_date date{posix_day_form::month_week_day, side.month, 0, 0, side.time};
  std::int64_t days_after = 0;
  // Week 0 marks a plain day of the month.
  if (side.week == 0) {
    if (side.month <= 2) {
      // Counted from zero, because the Julian form has no number for February 29. 1 February is
      // day 31, 29 February is day 59.
      date = {posix_day_form::zero_based, 0, 0, 31 * (side.month - 1) + side.day - 1, side.time};
    } else {
      // The Julian count skips February 29, so a date from March on keeps its number in leap
      // years: 1 March is 59 + 1 = 60.
      date = {posix_day_form::julian, 0, 0, civil::days_before_month[side.month - 1] + side.day, side.time};
    }
    if (date.day > 365) return std::nullopt;
    return date;
  }
  if (side.week > 0) {
    date.week = side.week;
    // The date stays on a Sunday (day 0), and the days after it move into the time.
    days_after = side.day;
  } else {
    date.week = 5;
    // Week -1 is the last Sunday, and each week below it is seven days earlier: week -2, day 1
    // gives 1 - 7 = -6 days. With a time of 7200 that is -511200 seconds, written "-142".
    days_after = side.day + 7 * (side.week + 1);
  }
  const std::int64_t time = side.time + days_after * day_seconds;
  if (time < -max_posix_time || time > max_posix_time) return std::nullopt;
  date.time = static_cast<std::int32_t>(time);
  return date;
}

bool posix_text_of_tz(const rule_zone& zone, rule_text& text) {
  posix_rules rules{};
  rules.standard_name = zone.standard_name;
  rules.standard_offset = zone.standard_offset;
  rules.has_daylight_time = zone.has_daylight_time;
  if (zone.has_daylight_time) {
    rules.daylight_name = zone.daylight_name;
    const std::int64_t daylight = zone.standard_offset + zone.shift;
    // converts_alike() refuses a rule that isn't ordinary, so such a zone stops here. The bounds
    // also keep the cast below from losing anything.
    if (!zone.ordinary || daylight < -25 * 3600 || daylight > 25 * 3600) return false;
    rules.daylight_offset = static_cast<std::int32_t>(daylight);
    const std::optional<posix_date> start = posix_date_of(zone.tz.start);
    const std::optional<posix_date> end = posix_date_of(zone.tz.end);
    if (!start || !end) return false;
    rules.start = *start;
    rules.end = *end;
  }
  if (!append_posix(text, rules) || text.overflowed()) return false;
  posix_rules read{};
  if (!read_posix(text.view(), read, nullptr)) return false;
  // Compared by conversions in all 14 kinds of year, since the two grammars hold the same rule in
  // different fields.
  return converts_alike(zone, make_rule_zone(read), true);
}

// This grammar's offset, west: [-]h[:[-]mm[:[-]ss]], a sign on every part.
void append_tz_offset(rule_text& text, std::int32_t seconds_west) {
  // Widened first, so that the least 32-bit value can be negated.
  const std::int64_t value = seconds_west;
  const std::int64_t magnitude = value < 0 ? -value : value;
  const std::string_view sign = value < 0 ? "-" : "";
  text.append(sign);
  text.append_number(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t rest = magnitude % 60;
  if (minutes != 0 || rest != 0) {
    text.append(':');
    // The sign is repeated and nothing is padded: -19800 gives "-5:-30", and 3605 gives "1:0:5".
    text.append(sign);
    text.append_number(minutes);
  }
  if (rest != 0) {
    text.append(':');
    text.append(sign);
    text.append_number(rest);
  }
}

void append_rule(rule_text& text, const change_rule& start, const change_rule& end, std::int64_t shift) {
  const auto side = [&](const change_rule& rule) {
    // Four numbers a side, then the shift, all in seconds where they are times:
    // ",4,1,0,7200,10,-1,0,7200,3600".
    for (const std::int32_t number : {rule.month, rule.week, rule.day, rule.time}) {
      text.append(',');
      text.append_number(number);
    }
  };
  side(start);
  side(end);
  text.append(',');
  text.append_number(shift);
}

std::string_view fitted(std::string_view name, std::size_t size) {
  // Cuts by bytes and copies nothing, so the result lives no longer than the name's own storage.
  return {name.data(), name.size() < size ? name.size() : size};
}

// Reads `text` and holds the zone against `wanted`: settings for a zone of
// this grammar, conversions for one read from POSIX.
bool read_back(const rule_text& text, const rule_zone& wanted, bool names) {
  if (text.overflowed()) return false;
  // The reader starts from the built-in settings, which matters for a text that leaves the rule
  // out.
  tz_settings read = tz_reader::builtin_settings();
  tz_reader::read_tz(text.view(), read, nullptr);
  if (wanted.source == rule_zone::grammar::tz) {
    const tz_settings& settings = wanted.tz;
    // Setting by setting, so rules that aren't ordinary can pass too, which converts_alike() would
    // refuse. The origin isn't compared.
    return std::strcmp(read.standard_name, settings.standard_name) == 0 &&
           std::strcmp(read.daylight_name, settings.daylight_name) == 0 &&
           read.utc_offset_minutes == settings.utc_offset_minutes &&
           read.utc_offset_seconds == settings.utc_offset_seconds && read.start == settings.start &&
           read.end == settings.end && read.shift == settings.shift;
  }
  return converts_alike(wanted, make_rule_zone(read), names);
}

bool tz_text_of_tz(const rule_zone& zone, rule_text& text) {
  const tz_settings& settings = zone.tz;
  text.append(settings.standard_name);
  // This setting already counts west, so its sign stays.
  append_tz_offset(text, settings.utc_offset_seconds);
  if (zone.has_daylight_time) {
    text.append(settings.daylight_name);
    // A built-in rule is left unsaid; read_back() then checks that reading the text yields the
    // same one.
    if (settings.origin != rule_origin::builtin) append_rule(text, settings.start, settings.end, settings.shift);
  }
  return read_back(text, zone, true);
}

// This grammar's change rule for a POSIX date, where one says the same day.
std::optional<change_rule> change_rule_of(const posix_date& date) {
  switch (date.form) {
    case posix_day_form::julian:
      // January and February hold 59 days without the leap day: day 32 becomes 1 February, day 59
      // becomes 28 February.
      if (date.day <= 59)
        return change_rule{date.day <= 31 ? 1 : 2, 0, date.day <= 31 ? date.day : date.day - 31, date.time};
      // From December down, the first month with fewer days before it holds the date: day 60
      // passes 59 at March and becomes 1 March.
      for (std::int32_t month = 12; month >= 3; --month) {
        if (date.day > civil::days_before_month[month - 1]) {
          return change_rule{month, 0, date.day - civil::days_before_month[month - 1], date.time};
        }
      }
      return std::nullopt;
    case posix_day_form::zero_based:
      // Day 59 is February 29 in leap years and March 1 else, as this
      // grammar's February 29 is; days 60 and 61 likewise as February 30 and 31.
      if (date.day > 61) return std::nullopt;
      // Days count from zero here: 30 is 31 January, 31 is 1 February.
      return change_rule{date.day <= 30 ? 1 : 2, 0, date.day <= 30 ? date.day + 1 : date.day - 30, date.time};
    case posix_day_form::month_week_day:
      break;
  }
  // Another weekday can't be put as days after a Sunday: in a month that starts on a Wednesday,
  // the second Wednesday is the 8th but the second Sunday the 12th.
  if (date.day != 0) return std::nullopt;
  return change_rule{date.month, date.week == 5 ? -1 : date.week, 0, date.time};
}

bool tz_text_of_posix(const rule_zone& zone, name_fit names, rule_text& text) {
  const posix_rules rules = posix_rules_of(zone);
  const bool cut = names == name_fit::cut;
  // make_rule_zone() takes the offset from the settings' minutes, so odd seconds can't be kept.
  if (rules.standard_offset % 60 != 0 || rules.standard_offset < -86400 || rules.standard_offset > 86400) {
    return false;
  }
  // Cutting shortens a long name but can't lengthen a short one, so fewer than three bytes fail
  // either way.
  if (rules.standard_name.size() < 3 || (!cut && rules.standard_name.size() != 3)) return false;
  text.append(fitted(rules.standard_name, 3));
  append_tz_offset(text, -rules.standard_offset);
  if (rules.has_daylight_time) {
    // An empty daylight name would read back as a zone without daylight time.
    if (rules.daylight_name.empty() || (!cut && rules.daylight_name.size() > 3)) return false;
    const std::optional<change_rule> start = change_rule_of(rules.start);
    const std::optional<change_rule> end = change_rule_of(rules.end);
    if (!start || !end) return false;
    text.append(fitted(rules.daylight_name, 3));
    append_rule(text, *start, *end, zone.shift);
  }
  // Cut names differ from the zone's, so they are left out of the comparison.
  return read_back(text, zone, !cut);
}

}  // namespace

bool write_tz_text(const rule_zone& zone, name_fit names, rule_text& text) noexcept {
  // Drops earlier contents and any overflow mark. A failure further on can leave a partial text
  // here.
  text = rule_text{};
  // `names` plays no part for a zone of this grammar.
  if (zone.source == rule_zone::grammar::tz) return tz_text_of_tz(zone, text);
  return tz_text_of_posix(zone, names, text);
}

bool write_posix_text(const rule_zone& zone, rule_text& text) noexcept {
  text = rule_text{};
  if (zone.source == rule_zone::grammar::tz) return posix_text_of_tz(zone, text);
  const posix_rules rules = posix_rules_of(zone);
  if (!append_posix(text, rules) || text.overflowed()) return false;
  posix_rules read{};
  // Both sides are POSIX rules here, so they are compared directly and needn't be ordinary.
  return read_posix(text.view(), read, nullptr) && read == rules;
}

}  // namespace timelib::detail
