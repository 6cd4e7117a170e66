// SPDX-License-Identifier: MIT
#include "tools/tzcheck/zone_parts.h"

#include <algorithm>

#include "timelib/describe.h"
#include "tools/tzcheck/labelled_lines.h"
#include "tools/tzcheck/text.h"

namespace tzcheck {

namespace {

// Puts a zone's standard time, daylight time and change rules into labelled lines or JSON fields.
// Both public functions take the same path: no daylight time first, then the settings from tz(),
// and otherwise the rules from posix(). That last branch dereferences the rules unchecked, so it
// relies on a zone with daylight time having one or the other. Offsets are seconds east of
// universal time, except in tz_offset(), which takes them west.
constexpr std::int64_t day_seconds = 86400;

std::string offset_words(std::int64_t east) {
  return "UTC" + timelib::offset_text(east) + ": " + timelib::side_of_universal_time(east);
}

// This grammar writes its offset west of universal time, with a sign on
// each part.
std::string tz_offset(std::int64_t west) {
  // For -19800 the magnitude gives 5 hours and 30 minutes, and the sign goes on each part:
  // "-5:-30". Working from the magnitude keeps the division and remainders free of negative
  // values.
  const std::int64_t magnitude = west < 0 ? -west : west;
  const std::string sign = west < 0 ? "-" : "";
  std::string text = sign + std::to_string(magnitude / 3600);
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t seconds = magnitude % 60;
  // Zero minutes are still written when seconds follow, or the seconds would stand in the minutes'
  // place: 3605 gives "1:00:05".
  if (minutes != 0 || seconds != 0) text += ":" + sign + (minutes < 10 ? "0" : "") + std::to_string(minutes);
  if (seconds != 0) text += ":" + sign + (seconds < 10 ? "0" : "") + std::to_string(seconds);
  return text;
}

std::string standard_text(const timelib::zone& zone, std::int64_t east) {
  std::string text = labelled("standard time", quoted(zone.standard_name()) + ", " + offset_words(east));
  // At offset 0 there is no side to explain, so neither note is added. For 3600 east, tz_offset()
  // gets -3600 and the note shows "-1".
  if (zone.kind() == timelib::zone_kind::tz && east != 0) {
    text += labelled("", "(this grammar counts hours west of universal time, so " +
                             std::string(east > 0 ? "east" : "west") + " is written " + tz_offset(-east) +
                             (east > 0 ? ", with a minus sign)" : ", without a sign)"));
  }
  if (zone.kind() != timelib::zone_kind::tz && east != 0) {
    text += labelled("", "(POSIX counts hours west of universal time, so " + std::string(east > 0 ? "east" : "west") +
                             " is written with" + (east > 0 ? " a minus sign)" : "out a sign)"));
  }
  return text;
}

// Where the clock changes on the start day, on the standard-time scale, as
// this grammar decides it: the start time, less a negative shift, kept
// within the day.
std::string tz_start_text(const timelib::tz_grammar_settings& settings) {
  const timelib::change_rule start = settings.start;
  std::string text =
      timelib::change_day_words(start) + " at " + timelib::time_of_day_text(start.time) + " standard time";
  // Only a negative shift moves the start: 7200 with a shift of -3600 gives 3600, while a shift of
  // 3600 leaves 7200. The sum is made in 64 bits.
  const std::int64_t threshold = std::int64_t{start.time} + std::min(settings.shift, 0);
  // The shifted time is shown only when it lies within the day, with 86400 itself still counted
  // in. Otherwise one of the two lines below tells which edge of the day applies.
  if (threshold != start.time && threshold >= 0 && threshold <= day_seconds) {
    text += ", less the shift behind it: " + timelib::time_of_day_text(threshold);
  }
  if (threshold < 0) text += ", before the day begins, so at the day's start";
  if (threshold > day_seconds) text += ", past the day's end, so as the day ends";
  return text;
}

std::string tz_end_text(const timelib::tz_grammar_settings& settings) {
  const timelib::change_rule end = settings.end;
  std::string text = timelib::change_day_words(end) + " at " + timelib::time_of_day_text(end.time) + " daylight time";
  // The end time is on the daylight clock, so taking off the shift puts it on the standard scale.
  // With a shift of 3600, an end at 1800 gives -1800, which falls before the day and is held to
  // its start.
  const std::int64_t threshold = std::int64_t{end.time} - settings.shift;
  if (threshold < 0) text += ", before the day begins in standard time, so at the day's start";
  if (threshold > day_seconds) text += ", past the day's end in standard time, so as the day ends";
  return text;
}

std::string origin_text(timelib::rule_origin origin) {
  switch (origin) {
    case timelib::rule_origin::text:
      return "from the value";
    case timelib::rule_origin::before:
      return "kept from the zone read before";
    case timelib::rule_origin::builtin:
      // The built-in case leaves the switch for the return below, which also serves a value
      // outside the enumerators.
      break;
  }
  return "the built-in dates: no rule of the value's own holds";
}

std::string posix_side_text(const timelib::posix_date& date, const char* clock) {
  return timelib::posix_date_words(date) + " at " + timelib::time_of_day_text(date.time) + " " + clock;
}

void write_tz_side(field key, const timelib::change_rule& side, json_writer& json) {
  json.key(key);
  json.begin_object();
  // Week 0 marks a rule by day of the month; another week makes `day` a day of the week. The form
  // tells the JSON's reader which of the two meanings applies.
  json.string_field(field::form, name_of(side.week == 0 ? rule_form::month_day : rule_form::week_day));
  json.number_field(field::month, side.month);
  json.number_field(field::week, side.week);
  json.number_field(field::day, side.day);
  json.number_field(field::time, side.time);
  json.end_object();
}

rule_form form_of(timelib::posix_day_form form) {
  switch (form) {
    case timelib::posix_day_form::julian:
      return rule_form::julian;
    case timelib::posix_day_form::zero_based:
      return rule_form::zero_based;
    case timelib::posix_day_form::month_week_day:
      // Leaves the switch so that the function returns a form on every path.
      break;
  }
  return rule_form::month_week_day;
}

void write_posix_side(field key, const timelib::posix_date& side, json_writer& json) {
  json.key(key);
  json.begin_object();
  // The keys match those of write_tz_side(), and all are written whatever the form, so a reader
  // must look at the form before using month, week or day.
  json.string_field(field::form, name_of(form_of(side.form)));
  json.number_field(field::month, side.month);
  json.number_field(field::week, side.week);
  json.number_field(field::day, side.day);
  json.number_field(field::time, side.time);
  json.end_object();
}

}  // namespace

std::string zone_parts_text(const timelib::zone& zone) {
  std::string text;
  const bool file = zone.kind() == timelib::zone_kind::tzif;
  const std::optional<timelib::posix_rules> rules = zone.posix();
  if (file) {
    // A file without a closing rule has no start or end to describe, so the text ends with the
    // offset and name of its standard time.
    if (!rules) {
      return labelled("after the table", "the file's last type holds: " + quoted(zone.standard_name()) + ", " +
                                             offset_words(zone.standard_offset().count()) +
                                             " (the file has no closing rule)");
    }
    text += labelled("after the table", "the file's closing rule, " + quoted(zone.posix_text().value_or("")) + ":");
  }
  const std::int64_t east = zone.standard_offset().count();
  text += standard_text(zone, east);
  if (!zone.has_daylight_time()) return text + labelled("daylight time", "none");
  if (const std::optional<timelib::tz_grammar_settings> settings = zone.tz()) {
    const std::int64_t shift = settings->shift;
    // This grammar keeps the shift, so the daylight offset is a sum: 3600 east with a shift of
    // 3600 gives 7200. A shift of 0 still has a daylight name to show.
    text += labelled("daylight time", quoted(zone.daylight_name()) + ", UTC" + timelib::offset_text(east + shift) +
                                          ": " + timelib::ahead_or_behind(shift) + " standard time" +
                                          (shift == 0 ? ", so only the name changes" : ""));
    text += labelled("  starts", tz_start_text(*settings));
    text += labelled("  ends", tz_end_text(*settings));
    text += labelled("  rule", origin_text(settings->origin));
    return text;
  }
  // POSIX rules hold the daylight offset itself, so here the shift is the derived value: 7200 less
  // 3600 gives 3600.
  const std::int64_t shift = std::int64_t{rules->daylight_offset} - rules->standard_offset;
  text +=
      labelled("daylight time", quoted(zone.daylight_name()) + ", UTC" + timelib::offset_text(rules->daylight_offset) +
                                    ": " + timelib::ahead_or_behind(shift) + " standard time");
  // Each change is told on the clock in force just before it: standard time for the start,
  // daylight time for the end.
  text += labelled("  starts", posix_side_text(rules->start, "standard time"));
  text += labelled("  ends", posix_side_text(rules->end, "daylight time"));
  return text;
}

void write_zone_parts(const timelib::zone& zone, json_writer& json) {
  const std::optional<timelib::posix_rules> rules = zone.posix();
  // The keys go straight into the object being written, so the caller must have begun one and must
  // end it.
  json.key(field::standard);
  json.begin_object();
  json.string_field(field::name, zone.standard_name());
  json.number_field(field::utc_offset, zone.standard_offset().count());
  json.end_object();
  if (!zone.has_daylight_time()) {
    // The key is written with null instead of being left out, so a reader can count on finding it.
    json.null_field(field::daylight);
  } else if (const std::optional<timelib::tz_grammar_settings> settings = zone.tz()) {
    json.key(field::daylight);
    json.begin_object();
    json.string_field(field::name, zone.daylight_name());
    json.number_field(field::utc_offset, zone.standard_offset().count() + settings->shift);
    json.number_field(field::shift, settings->shift);
    write_tz_side(field::start, settings->start, json);
    write_tz_side(field::end, settings->end, json);
    json.string_field(field::rule_origin, name_of(settings->origin));
    json.end_object();
  } else {
    json.key(field::daylight);
    json.begin_object();
    json.string_field(field::name, zone.daylight_name());
    json.number_field(field::utc_offset, rules->daylight_offset);
    json.number_field(field::shift, std::int64_t{rules->daylight_offset} - rules->standard_offset);
    write_posix_side(field::start, rules->start, json);
    write_posix_side(field::end, rules->end, json);
    // Only this grammar's settings carry an origin; null keeps the same keys in both kinds of
    // daylight object.
    json.null_field(field::rule_origin);
    json.end_object();
  }
  // A zone read from a POSIX string gets null here even if it has a text, since the footer belongs
  // to zone files.
  json.string_or_null_field(field::footer, zone.kind() == timelib::zone_kind::tzif ? zone.posix_text() : std::nullopt);
}

}  // namespace tzcheck
