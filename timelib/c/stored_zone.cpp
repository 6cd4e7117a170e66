// SPDX-License-Identifier: MIT
#include "timelib/c/stored_zone.h"

#include <cstring>
#include <string_view>

#include "timelib/core/posix_reader.h"

namespace timelib::c_interface {

namespace {

constexpr std::uint8_t tz_grammar = 0;
constexpr std::uint8_t posix_grammar = 1;

stored_name stored(const abbreviation& name) {
  stored_name kept{};
  kept.size = static_cast<std::uint8_t>(name.size());
  std::memcpy(kept.text, name.view().data(), name.size());
  return kept;
}

stored_date stored(const posix_date& date) {
  return {static_cast<std::uint8_t>(date.form), date.month, date.week, date.day, date.time};
}

// ---- what the readers store -------------------------------------------------

// A name of at most three bytes and its zero byte within the four.
bool tz_name_usable(const char (&name)[4]) {
  return std::memchr(name, '\0', sizeof name) != nullptr;
}

// The ranges the reader of this grammar stores (tz_reader.cpp tests each
// number before it keeps a rule); the time needs none.
bool change_rule_usable(const change_rule& rule) {
  const bool day_in_range = rule.week == 0 ? rule.day >= 1 && rule.day <= 31 : rule.day >= 0 && rule.day <= 6;
  return rule.month >= 1 && rule.month <= 12 && rule.week >= -4 && rule.week <= 4 && day_in_range;
}

bool tz_usable(const stored_tz& tz) {
  return tz_name_usable(tz.standard_name) && tz_name_usable(tz.daylight_name) && change_rule_usable(tz.start) &&
         change_rule_usable(tz.end) && tz.origin <= static_cast<std::uint8_t>(rule_origin::before);
}

detail::tz_settings settings_of(const stored_tz& tz) {
  detail::tz_settings settings{};
  std::memcpy(settings.standard_name, tz.standard_name, sizeof settings.standard_name);
  std::memcpy(settings.daylight_name, tz.daylight_name, sizeof settings.daylight_name);
  settings.utc_offset_minutes = tz.utc_offset_minutes;
  settings.utc_offset_seconds = tz.utc_offset_seconds;
  settings.start = tz.start;
  settings.end = tz.end;
  settings.shift = tz.shift;
  settings.origin = static_cast<rule_origin>(tz.origin);
  return settings;
}

// The POSIX reader's ranges (posix_reader.h): offsets of up to 24:59:59
// either way, a daylight offset an hour past that when it is left out, and
// change times of up to 167 hours either way.
constexpr std::int32_t widest_offset = detail::posix_max_offset_hours * 3600 + 3599;
constexpr std::int32_t widest_time = detail::posix_max_time_hours * 3600 + 3599;

bool date_usable(const stored_date& date) {
  if (date.time < -widest_time || date.time > widest_time) return false;
  switch (date.form) {
    case static_cast<std::uint8_t>(posix_day_form::julian):
      return date.month == 0 && date.week == 0 && date.day >= 1 && date.day <= 365;
    case static_cast<std::uint8_t>(posix_day_form::zero_based):
      return date.month == 0 && date.week == 0 && date.day >= 0 && date.day <= 365;
    case static_cast<std::uint8_t>(posix_day_form::month_week_day):
      return date.month >= 1 && date.month <= 12 && date.week >= 1 && date.week <= 5 && date.day >= 0 && date.day <= 6;
    default:
      return false;
  }
}

bool posix_usable(const stored_posix& posix) {
  const bool names = posix.standard_name.size <= abbreviation::capacity &&
                     posix.daylight_name.size <= abbreviation::capacity &&
                     (posix.has_daylight_time == 1 || posix.daylight_name.size == 0);
  const bool offsets = posix.standard_offset >= -widest_offset && posix.standard_offset <= widest_offset &&
                       posix.daylight_offset >= -widest_offset && posix.daylight_offset <= widest_offset + 3600;
  const bool rule = posix.has_daylight_time == 0 ||
                    (posix.has_daylight_time == 1 && date_usable(posix.start) && date_usable(posix.end));
  return names && offsets && rule;
}

abbreviation name_of(const stored_name& name) {
  return abbreviation(std::string_view(name.text, name.size));
}

posix_date date_of(const stored_date& date) {
  return {static_cast<posix_day_form>(date.form), date.month, date.week, date.day, date.time};
}

posix_rules rules_of(const stored_posix& posix) {
  posix_rules rules{};
  rules.standard_name = name_of(posix.standard_name);
  rules.standard_offset = posix.standard_offset;
  rules.has_daylight_time = posix.has_daylight_time == 1;
  if (!rules.has_daylight_time) return rules;
  rules.daylight_name = name_of(posix.daylight_name);
  rules.daylight_offset = posix.daylight_offset;
  rules.start = date_of(posix.start);
  rules.end = date_of(posix.end);
  return rules;
}

void put(timelib_zone& zone, const stored_zone& record) {
  std::memcpy(zone.opaque.bytes, &record, sizeof record);
}

}  // namespace

void store(timelib_zone& zone, const detail::tz_settings& settings) noexcept {
  stored_zone record{};
  record.grammar = tz_grammar;
  std::memcpy(record.tz.standard_name, settings.standard_name, sizeof record.tz.standard_name);
  std::memcpy(record.tz.daylight_name, settings.daylight_name, sizeof record.tz.daylight_name);
  record.tz.utc_offset_minutes = settings.utc_offset_minutes;
  record.tz.utc_offset_seconds = settings.utc_offset_seconds;
  record.tz.start = settings.start;
  record.tz.end = settings.end;
  record.tz.shift = settings.shift;
  record.tz.origin = static_cast<std::uint8_t>(settings.origin);
  record.mark = filled_mark;
  put(zone, record);
}

void store(timelib_zone& zone, const posix_rules& rules) noexcept {
  stored_zone record{};
  record.grammar = posix_grammar;
  record.posix.standard_name = stored(rules.standard_name);
  record.posix.standard_offset = rules.standard_offset;
  record.posix.has_daylight_time = rules.has_daylight_time ? 1 : 0;
  if (rules.has_daylight_time) {
    record.posix.daylight_name = stored(rules.daylight_name);
    record.posix.daylight_offset = rules.daylight_offset;
    record.posix.start = stored(rules.start);
    record.posix.end = stored(rules.end);
  }
  record.mark = filled_mark;
  put(zone, record);
}

bool load(const timelib_zone& zone, detail::rule_zone& rules) noexcept {
  // Copied as bytes: every field is an integer or a byte, so any object
  // gives a record, which is then tested whole.
  stored_zone record;
  std::memcpy(&record, zone.opaque.bytes, sizeof record);
  if (record.mark != filled_mark) return false;
  if (record.grammar == tz_grammar && tz_usable(record.tz)) {
    rules = detail::make_rule_zone(settings_of(record.tz));
    return true;
  }
  if (record.grammar == posix_grammar && posix_usable(record.posix)) {
    rules = detail::make_rule_zone(rules_of(record.posix));
    return true;
  }
  return false;
}

}  // namespace timelib::c_interface
