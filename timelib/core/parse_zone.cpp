// SPDX-License-Identifier: MIT
// parse_zone(): the TZ reader against a zone's settings, with every problem
// it reports put into words.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/core/tz_reader.h"
#include "timelib/core/zone_access.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using tz_reader::problem_code;
using tz_reader::problem_report;
using tz_reader::rule_failure;
using tz_reader::rule_field;

// The bytes in double quotes, with anything that is not printable ASCII, a
// quote or a backslash written as an escape, so a message is always plain
// text whatever the value holds.
std::string quoted(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      text += c;
    } else {
      text += "\\x";
      text += hex[byte >> 4];
      text += hex[byte & 0xf];
    }
  }
  return text + '"';
}

std::string number(std::int64_t value) {
  return std::to_string(value);
}

// "1 hour", "5 hours 30 minutes", "45 seconds"; the magnitude only.
std::string duration_words(std::int64_t total_seconds) {
  const std::int64_t magnitude = total_seconds < 0 ? -total_seconds : total_seconds;
  const std::int64_t hours = magnitude / 3600;
  const std::int64_t minutes = magnitude / 60 % 60;
  const std::int64_t seconds = magnitude % 60;
  std::string text;
  const auto part = [&](std::int64_t count, const char* unit) {
    if (count == 0) return;
    if (!text.empty()) text += ' ';
    text += number(count) + ' ' + unit + (count == 1 ? "" : "s");
  };
  part(hours, "hour");
  part(minutes, "minute");
  part(seconds, "second");
  return text.empty() ? "0 seconds" : text;
}

// West is positive in TZ; people think of east and west.
std::string side_of_universal_time(std::int64_t seconds_west) {
  if (seconds_west == 0) return "universal time itself";
  return duration_words(seconds_west) + (seconds_west > 0 ? " west" : " east") + " of universal time";
}

constexpr const char* month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* ordinals[] = {"first", "second", "third", "fourth"};
constexpr const char* weekday_names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// "the last Sunday in October", "day 15 of March", "2 days after the second
// Sunday in March"; the rule is one the reader accepted.
std::string change_day_words(const change_rule& rule) {
  const std::string month = month_names[rule.month - 1];
  if (rule.week == 0) return "day " + number(rule.day) + " of " + month;
  const std::string which = rule.week == -1 ? std::string("last")
                            : rule.week < 0 ? std::string(ordinals[-rule.week - 1]) + " last"
                                            : ordinals[rule.week - 1];
  const std::string sunday = "the " + which + " Sunday in " + month;
  if (rule.day == 0) return sunday;
  return "the " + std::string(weekday_names[rule.day]) + " after " + sunday;
}

struct message_context {
  std::string_view text;
  detail::zone_settings before;  // the settings read against, as they were
  std::vector<problem>* problems;
};

const char* field_name(rule_field field) {
  switch (field) {
    case rule_field::start_month:
      return "start month";
    case rule_field::start_week:
      return "start week";
    case rule_field::start_day:
      return "start day";
    case rule_field::start_time:
      return "start time";
    case rule_field::end_month:
      return "end month";
    case rule_field::end_week:
      return "end week";
    case rule_field::end_day:
      return "end day";
    case rule_field::end_time:
      return "end time";
    case rule_field::shift:
      break;
  }
  return "shift";
}

std::string expected_range(const problem_report& report) {
  switch (report.field) {
    case rule_field::start_month:
    case rule_field::end_month:
      return "must be 1 to 12";
    case rule_field::start_week:
    case rule_field::end_week:
      return "must be -4 to 4";
    case rule_field::start_day:
    case rule_field::end_day:
      return report.other == 0 ? "must be 1 to 31 with week 0" : "must be 0 to 6 with a week other than 0";
    default:
      return "must be present";
  }
}

std::string kept_rule_words(const message_context& context) {
  const detail::zone_settings& before = context.before;
  const std::string dates = change_day_words(before.start) + " to " + change_day_words(before.end);
  if (before.origin == rule_origin::builtin) return "those of the built-in rule (" + dates + ")";
  return "those of the rule read before (" + dates + ")";
}

std::string rule_dropped_message(const problem_report& report, const message_context& context) {
  const std::string at = quoted(context.text.substr(report.offset, report.length));
  const std::string kept = ", so the daylight dates stay " + kept_rule_words(context);
  switch (report.failure) {
    case rule_failure::missing:
      if (report.offset >= context.text.size()) {
        return "the rule is dropped at the end of the value, where a comma and the " +
               std::string(field_name(report.field)) + " were expected" + kept;
      }
      return "the rule is dropped at " + at + ", where a comma and the " + field_name(report.field) + " were expected" +
             kept;
    case rule_failure::out_of_range:
      return "the rule is dropped at the " + std::string(field_name(report.field)) + " " + at + ", which " +
             expected_range(report) + kept;
    case rule_failure::text_after_shift:
      break;
  }
  return "the rule is dropped at " + at + ": the value should end after the shift" + kept;
}

std::string day_past_month_end_message(const problem_report& report) {
  const auto month = static_cast<std::int32_t>(report.other);
  const std::int64_t day = report.value;
  const std::string side = report.field == rule_field::start_day ? "start" : "end";
  const std::string next_month = month_names[month % 12];
  if (month == 2) {
    return "February has 28 days (29 in leap years): the " + side + " day " + number(day) + " falls on " +
           number(day - 28) + " " + next_month + " (" + number(day - 29) + " " + next_month + " in leap years)";
  }
  const std::int64_t length = day > 30 && (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
  return std::string(month_names[month - 1]) + " has " + number(length) + " days: the " + side + " day " + number(day) +
         " falls on " + number(day - length) + " " + next_month;
}

std::string message_for(const problem_report& report, const message_context& context) {
  const std::string bytes = quoted(context.text.substr(report.offset, report.length));
  switch (report.code) {
    case problem_code::text_after_zero_byte:
      return "a zero byte ends the value: the " + number(static_cast<std::int64_t>(report.length) - 1) +
             " bytes after it are not read";
    case problem_code::value_too_short:
      return "a value of " + number(static_cast<std::int64_t>(report.length)) +
             (report.length == 1 ? " byte" : " bytes") +
             " is ignored whole: a zone needs a name of three bytes, so every setting stays as it was";
    case problem_code::standard_name_not_letters:
      return "the standard-time name " + bytes +
             " holds bytes other than letters: the name is the first three bytes, whatever they are";
    case problem_code::standard_name_too_long:
      return "letters follow the standard-time name " + quoted(context.text.substr(0, 3)) +
             " where its offset was expected: a name has exactly three bytes, so the offset is 0 and " + bytes +
             " starts the daylight-time name";
    case problem_code::offset_missing:
      return "no offset after the standard-time name, where hours west of universal time were expected: 0 is used";
    case problem_code::part_without_digits:
      return bytes + " has no digits after it: 0 is used";
    case problem_code::number_too_large:
      return bytes + " does not fit in 32 bits: it is read as " + number(report.value);
    case problem_code::minutes_past_59:
      return "the minutes " + bytes + " should be 0 to 59: they count as they stand, " +
             duration_words(report.value * 60);
    case problem_code::seconds_past_59:
      return "the seconds " + bytes + " should be 0 to 59: they count as they stand, " + duration_words(report.value);
    case problem_code::signs_differ:
      return "a sign belongs to its own part only: " + bytes + " adds up to " +
             side_of_universal_time(report.value * 60) + "; give each part its sign, as in \"-1:-30\"";
    case problem_code::seconds_rounded:
      return "conversions count the offset in whole minutes: " + bytes + " is used as " +
             side_of_universal_time(report.other * 60) + ", though the offset to the second, " + number(report.value) +
             " seconds west, is kept";
    case problem_code::offset_beyond_a_day:
      return "the offset " + bytes + ", " + side_of_universal_time(report.value * 60) +
             ", lies outside a day either way, so conversions use 5 hours west";
    case problem_code::daylight_name_not_letters:
      return "the daylight-time name " + bytes +
             " holds bytes other than letters: the name is the up to three bytes after the offset, whatever they are";
    case problem_code::rule_dropped:
      return rule_dropped_message(report, context);
    case problem_code::day_past_month_end:
      return day_past_month_end_message(report);
  }
  return bytes;
}

void collect(void* context, const problem_report& report) {
  auto& messages = *static_cast<message_context*>(context);
  messages.problems->push_back({report.offset, report.length, message_for(report, messages)});
}

}  // namespace

parsed_zone parse_zone(std::string_view tz, const zone& before) {
  parsed_zone result;
  detail::zone_settings settings = detail::zone_access::settings_of(before);
  message_context context{tz, settings, &result.problems};
  // A rule kept from `before` that came from its own value is now one from before.
  if (settings.origin == rule_origin::text) settings.origin = rule_origin::before;
  const tz_reader::problem_sink sink{collect, &context};
  tz_reader::read_tz(tz, settings, &sink);
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const problem& a, const problem& b) { return a.offset < b.offset; });
  result.value = detail::zone_access::make(settings);
  return result;
}

}  // namespace timelib
