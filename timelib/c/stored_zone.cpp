// SPDX-License-Identifier: MIT
#include "timelib/c/stored_zone.h"

#include <cstring>
#include <new>

#include "timelib/core/posix_reader.h"

namespace timelib::c_interface {

namespace {

using detail::rule_zone;

static_assert(offsetof(stored_zone, rules) == 0, "the record starts the object");

// The POSIX reader's ranges (posix_reader.h): offsets of up to 24:59:59
// either way, a daylight offset an hour past that when it is left out, and
// change times of up to 167 hours either way. This library's grammar stores
// offsets within a day.
constexpr std::int32_t widest_offset = detail::widest_standard_offset;
static_assert(widest_offset == detail::posix_max_offset_hours * 3600 + 3599);
constexpr std::int32_t widest_time = detail::posix_max_time_hours * 3600 + 3599;

// One unsigned comparison: a value below `least` wraps to far above.
bool in_range(std::int32_t value, std::int32_t least, std::int32_t greatest) {
  const auto u = [](std::int32_t number) { return static_cast<std::uint32_t>(number); };
  return u(value) - u(least) <= u(greatest) - u(least);
}

// ---- what the conversions read ----------------------------------------------

// A POSIX date as the reader stores it: posix_change_day indexes a table by
// the month and takes sums of the week and day in 32 bits.
bool date_usable(const posix_date& date) {
  if (!in_range(date.time, -widest_time, widest_time)) return false;
  switch (date.form) {
    case posix_day_form::julian:
      return date.month == 0 && date.week == 0 && in_range(date.day, 1, 365);
    case posix_day_form::zero_based:
      return date.month == 0 && date.week == 0 && in_range(date.day, 0, 365);
    case posix_day_form::month_week_day:
      return in_range(date.month, 1, 12) && in_range(date.week, 1, 5) && in_range(date.day, 0, 6);
  }
  return false;  // a form no reader stores
}

bool change_rule_usable(const change_rule& rule);

// The rules as read that the conversions work out a year's changes from:
// with speed tables, only the dates of a POSIX rule that isn't ordinary, in
// its general reading; in a compact zone, every rule's days, whose numbers
// index the calendar's tables by month.
bool changes_usable(const rule_zone& rules) {
  if (!rules.has_daylight_time) return true;
  if (rules.source == rule_zone::grammar::posix) {
#ifndef TIMELIB_COMPACT_ZONE
    if (rules.ordinary) return true;
#endif
    return date_usable(rules.posix.start) && date_usable(rules.posix.end);
  }
#ifdef TIMELIB_COMPACT_ZONE
  return change_rule_usable(rules.tz.start) && change_rule_usable(rules.tz.end);
#else
  return true;
#endif
}

// The fields rule_to_local, rule_lookup_local and the transitions read, in
// the ranges zone_rules.h gives at each. The tables of an ordinary rule and
// the change days need none.
bool convertible(const rule_zone& rules) {
  const bool fields = static_cast<std::uint8_t>(rules.source) <= static_cast<std::uint8_t>(rule_zone::grammar::posix) &&
                      in_range(rules.standard_offset, -widest_offset, widest_offset) &&
                      static_cast<std::int32_t>(rules.shift) == rules.shift &&
                      rules.standard_name.size() <= abbreviation::capacity &&
                      rules.daylight_name.size() <= abbreviation::capacity;
  return fields && changes_usable(rules);
}

// ---- what the text writers read besides ---------------------------------------

// A name of at most three bytes and its zero byte within the four.
bool tz_name_usable(const char (&name)[4]) {
  return std::memchr(name, '\0', sizeof name) != nullptr;
}

// The ranges the reader of this grammar stores (tz_reader.cpp tests each
// number before it keeps a rule); the time needs none.
bool change_rule_usable(const change_rule& rule) {
  const bool day_in_range = rule.week == 0 ? in_range(rule.day, 1, 31) : in_range(rule.day, 0, 6);
  return in_range(rule.month, 1, 12) && in_range(rule.week, -4, 4) && day_in_range;
}

bool tz_usable(const detail::tz_settings& tz) {
  return tz_name_usable(tz.standard_name) && tz_name_usable(tz.daylight_name) && change_rule_usable(tz.start) &&
         change_rule_usable(tz.end);
}

bool posix_usable(const posix_rules& posix) {
  const bool names = posix.standard_name.size() <= abbreviation::capacity &&
                     posix.daylight_name.size() <= abbreviation::capacity &&
                     (posix.has_daylight_time || posix.daylight_name.empty());
  const bool offsets = in_range(posix.standard_offset, -widest_offset, widest_offset) &&
                       in_range(posix.daylight_offset, -widest_offset, widest_offset + 3600);
  const bool rule = !posix.has_daylight_time || (date_usable(posix.start) && date_usable(posix.end));
  return names && offsets && rule;
}

// ---- the object ---------------------------------------------------------------

// A bool holds 0 or 1, and a load of any other byte as one has no value:
// the flags are read as bytes before the record is taken for one.
bool flag_usable(const timelib_zone& zone, std::size_t offset) {
  return zone.opaque.bytes[offset] <= 1;
}

const rule_zone* marked_rules(const timelib_zone& zone) {
  std::uint32_t mark = 0;
  std::memcpy(&mark, zone.opaque.bytes + mark_offset, sizeof mark);
  if (mark != filled_mark || !flag_usable(zone, offsetof(rule_zone, has_daylight_time)) ||
      !flag_usable(zone, offsetof(rule_zone, ordinary))) {
    return nullptr;
  }
  // A record of integers, bytes and checked flags: the caller's bytes, however
  // they were written, are one, as any bytes of an array of unsigned char
  // may hold a record of plain fields.
  return &std::launder(reinterpret_cast<const stored_zone*>(zone.opaque.bytes))->rules;
}

}  // namespace

void store(timelib_zone& zone, const rule_zone& rules) noexcept {
  ::new (static_cast<void*>(zone.opaque.bytes)) stored_zone{rules, filled_mark};
}

const rule_zone* stored_rules(const timelib_zone& zone) noexcept {
  const rule_zone* rules = marked_rules(zone);
  return rules != nullptr && convertible(*rules) ? rules : nullptr;
}

bool rules_as_read_usable(const timelib_zone& zone) noexcept {
  const rule_zone* rules = stored_rules(zone);
  if (rules == nullptr) return false;
#ifndef TIMELIB_COMPACT_ZONE
  // A compact zone's POSIX rule takes this flag from the record's own.
  if (!flag_usable(zone, offsetof(rule_zone, posix) + offsetof(posix_rules, has_daylight_time))) return false;
#endif
  return rules->source == rule_zone::grammar::tz ? tz_usable(rules->tz) : posix_usable(detail::posix_rules_of(*rules));
}

}  // namespace timelib::c_interface
