// SPDX-License-Identifier: MIT
// Zones of rules written back as text, in either grammar. Each text is read
// back by its own parser and compared with the zone before it is given out,
// so a text is only ever one that says exactly this zone.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "timelib/core/civil.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/transition_table.h"
#include "timelib/core/tz_reader.h"
#include "timelib/core/zone_access.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using detail::rule_zone;

constexpr std::int32_t day_seconds = 86400;
constexpr std::int64_t max_posix_time = std::int64_t{detail::posix_max_time_hours} * 3600 + 3599;

// [+|-]h[:mm[:ss]] of a magnitude, the sign written when negative or asked.
std::string clock_time(std::int64_t seconds, bool plus_sign) {
  const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
  std::string text = seconds < 0 ? "-" : plus_sign ? "+" : "";
  text += std::to_string(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t rest = magnitude % 60;
  if (minutes != 0 || rest != 0) text += (minutes < 10 ? ":0" : ":") + std::to_string(minutes);
  if (rest != 0) text += (rest < 10 ? ":0" : ":") + std::to_string(rest);
  return text;
}

bool all_letters(std::string_view name) {
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

bool quotable(std::string_view name) {
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-')) {
      return false;
    }
  }
  return true;
}

// A name as POSIX writes it, or none where it can't.
std::optional<std::string> posix_name(std::string_view name) {
  if (name.size() < 3) return std::nullopt;
  if (all_letters(name)) return std::string(name);
  if (quotable(name)) return "<" + std::string(name) + ">";
  return std::nullopt;
}

std::string posix_date_text(const posix_date& date) {
  std::string text;
  switch (date.form) {
    case posix_day_form::julian:
      text = "J" + std::to_string(date.day);
      break;
    case posix_day_form::zero_based:
      text = std::to_string(date.day);
      break;
    case posix_day_form::month_week_day:
      text = "M" + std::to_string(date.month) + "." + std::to_string(date.week) + "." + std::to_string(date.day);
      break;
  }
  if (date.time != detail::posix_default_change_time) text += "/" + clock_time(date.time, false);
  return text;
}

std::optional<std::string> write_posix(const posix_rules& rules) {
  const std::optional<std::string> standard = posix_name(rules.standard_name);
  if (!standard) return std::nullopt;
  std::string text = *standard + clock_time(-std::int64_t{rules.standard_offset}, false);
  if (!rules.has_daylight_time) return text;
  const std::optional<std::string> daylight = posix_name(rules.daylight_name);
  if (!daylight) return std::nullopt;
  text += *daylight;
  if (rules.daylight_offset != rules.standard_offset + 3600) {
    text += clock_time(-std::int64_t{rules.daylight_offset}, false);
  }
  return text + "," + posix_date_text(rules.start) + "," + posix_date_text(rules.end);
}

// A side of this grammar's rule as a POSIX date, where one says the same
// day in every year: a day of the month by its day of the year, a Sunday
// and the days after it by the Sunday and a later time.
std::optional<posix_date> posix_date_of(const change_rule& side) {
  posix_date date{posix_day_form::month_week_day, side.month, 0, 0, side.time};
  std::int64_t days_after = 0;
  if (side.week == 0) {
    if (side.month <= 2) {
      date = {posix_day_form::zero_based, 0, 0, 31 * (side.month - 1) + side.day - 1, side.time};
    } else {
      date = {posix_day_form::julian, 0, 0, civil::days_before_month[side.month - 1] + side.day, side.time};
    }
    if (date.day > 365) return std::nullopt;
    return date;
  }
  if (side.week > 0) {
    date.week = side.week;
    days_after = side.day;
  } else {
    date.week = 5;
    days_after = side.day + 7 * (side.week + 1);
  }
  const std::int64_t time = side.time + days_after * day_seconds;
  if (time < -max_posix_time || time > max_posix_time) return std::nullopt;
  date.time = static_cast<std::int32_t>(time);
  return date;
}

std::optional<std::string> posix_text_of_tz(const rule_zone& zone) {
  posix_rules rules{};
  rules.standard_name = zone.standard_name;
  rules.standard_offset = zone.standard_offset;
  rules.has_daylight_time = zone.has_daylight_time;
  if (zone.has_daylight_time) {
    rules.daylight_name = zone.daylight_name;
    const std::int64_t daylight = zone.standard_offset + zone.shift;
    if (!zone.ordinary || daylight < -25 * 3600 || daylight > 25 * 3600) return std::nullopt;
    rules.daylight_offset = static_cast<std::int32_t>(daylight);
    const std::optional<posix_date> start = posix_date_of(zone.tz.start);
    const std::optional<posix_date> end = posix_date_of(zone.tz.end);
    if (!start || !end) return std::nullopt;
    rules.start = *start;
    rules.end = *end;
  }
  const std::optional<std::string> text = write_posix(rules);
  if (!text) return std::nullopt;
  posix_rules read{};
  if (!detail::read_posix(*text, read, nullptr)) return std::nullopt;
  if (!detail::converts_alike(zone, detail::make_rule_zone(read), true)) return std::nullopt;
  return text;
}

// This grammar's offset, west: [-]h[:[-]mm[:[-]ss]], a sign on every part.
std::string tz_offset_text(std::int32_t seconds_west) {
  const std::int64_t value = seconds_west;
  const std::int64_t magnitude = value < 0 ? -value : value;
  const std::string sign = value < 0 ? "-" : "";
  std::string text = sign + std::to_string(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t rest = magnitude % 60;
  if (minutes != 0 || rest != 0) text += ":" + sign + std::to_string(minutes);
  if (rest != 0) text += ":" + sign + std::to_string(rest);
  return text;
}

std::string rule_text(const change_rule& start, const change_rule& end, std::int64_t shift) {
  const auto side = [](const change_rule& rule) {
    return "," + std::to_string(rule.month) + "," + std::to_string(rule.week) + "," + std::to_string(rule.day) + "," +
           std::to_string(rule.time);
  };
  return side(start) + side(end) + "," + std::to_string(shift);
}

std::string fitted(std::string_view name, std::size_t size) {
  return std::string(name.substr(0, size));
}

// Reads `text` and holds the zone against `wanted`: settings for a zone of
// this grammar, conversions for one read from POSIX.
std::optional<std::string> read_back(std::string text, const rule_zone& wanted, bool names) {
  detail::tz_settings read = tz_reader::builtin_settings();
  tz_reader::read_tz(text, read, nullptr);
  const rule_zone zone = detail::make_rule_zone(read);
  if (wanted.source == rule_zone::grammar::tz) {
    const detail::tz_settings& settings = wanted.tz;
    const bool same = std::strcmp(read.standard_name, settings.standard_name) == 0 &&
                      std::strcmp(read.daylight_name, settings.daylight_name) == 0 &&
                      read.utc_offset_minutes == settings.utc_offset_minutes &&
                      read.utc_offset_seconds == settings.utc_offset_seconds && read.start == settings.start &&
                      read.end == settings.end && read.shift == settings.shift;
    return same ? std::optional<std::string>(std::move(text)) : std::nullopt;
  }
  return detail::converts_alike(wanted, zone, names) ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

std::optional<std::string> tz_text_of_tz(const rule_zone& zone) {
  const detail::tz_settings& settings = zone.tz;
  std::string text = settings.standard_name + tz_offset_text(settings.utc_offset_seconds);
  if (zone.has_daylight_time) {
    text += settings.daylight_name;
    if (settings.origin != rule_origin::builtin) text += rule_text(settings.start, settings.end, settings.shift);
  }
  return read_back(std::move(text), zone, true);
}

// This grammar's change rule for a POSIX date, where one says the same day.
std::optional<change_rule> change_rule_of(const posix_date& date) {
  switch (date.form) {
    case posix_day_form::julian:
      if (date.day <= 59)
        return change_rule{date.day <= 31 ? 1 : 2, 0, date.day <= 31 ? date.day : date.day - 31, date.time};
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
      return change_rule{date.day <= 30 ? 1 : 2, 0, date.day <= 30 ? date.day + 1 : date.day - 30, date.time};
    case posix_day_form::month_week_day:
      break;
  }
  if (date.day != 0) return std::nullopt;
  return change_rule{date.month, date.week == 5 ? -1 : date.week, 0, date.time};
}

std::optional<std::string> tz_text_of_posix(const rule_zone& zone, name_fit names) {
  const posix_rules& rules = zone.posix;
  const bool cut = names == name_fit::cut;
  if (rules.standard_offset % 60 != 0 || rules.standard_offset < -86400 || rules.standard_offset > 86400) {
    return std::nullopt;
  }
  if (rules.standard_name.size() < 3 || (!cut && rules.standard_name.size() != 3)) return std::nullopt;
  std::string text = fitted(rules.standard_name, 3) + tz_offset_text(-rules.standard_offset);
  if (rules.has_daylight_time) {
    if (rules.daylight_name.empty() || (!cut && rules.daylight_name.size() > 3)) return std::nullopt;
    const std::optional<change_rule> start = change_rule_of(rules.start);
    const std::optional<change_rule> end = change_rule_of(rules.end);
    if (!start || !end) return std::nullopt;
    text += fitted(rules.daylight_name, 3) + rule_text(*start, *end, zone.shift);
  }
  return read_back(std::move(text), zone, !cut);
}

}  // namespace

std::optional<std::string> zone::tz_text(name_fit names) const {
  if (table_) return std::nullopt;
  if (rules_.source == rule_zone::grammar::tz) return tz_text_of_tz(rules_);
  return tz_text_of_posix(rules_, names);
}

std::optional<std::string> zone::posix_text() const {
  if (table_ && !table_->has_footer) return std::nullopt;
  const rule_zone& rules = table_ ? table_->footer : rules_;
  if (rules.source == rule_zone::grammar::tz) return posix_text_of_tz(rules);
  const std::optional<std::string> text = write_posix(rules.posix);
  posix_rules read{};
  if (!text || !detail::read_posix(*text, read, nullptr) || !(read == rules.posix)) return std::nullopt;
  return text;
}

}  // namespace timelib
