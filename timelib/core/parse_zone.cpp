// SPDX-License-Identifier: MIT
// parse_zone(): the TZ reader against a zone's settings, with every problem
// it reports put into words.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/civil.h"
#include "timelib/core/posix_hint.h"
#include "timelib/core/rule_zone.h"
#include "timelib/core/tz_reader.h"
#include "timelib/core/zone_access.h"
#include "timelib/describe.h"
#include "timelib/zone.h"

namespace timelib {

namespace {

using detail::problem_report;
using tz_reader::rule_field;

// Reads a TZ value on top of an earlier zone's settings and turns each report of the reader into a
// worded problem. parse_zone() gives read_tz() a sink whose function is collect(), which passes
// each report, with the shared message_context, to message_for(). That picks a sentence by problem
// code and leaves the longer ones to helpers. Reports carry offsets into the text, so the words
// are cut from the same text that was read. After the reading, a flawed value is also tried as a
// POSIX string, and the problems are sorted by where they start.
std::string number(std::int64_t value) {
  return std::to_string(value);
}

// A number of the grammar, west positive, in the library's east-positive words.
std::string west_in_words(std::int64_t seconds_west) {
  return side_of_universal_time(-seconds_west);
}

// Reaches collect() through the sink's untyped pointer. It owns neither the text nor the problem
// list: one is the caller's, the other sits in parse_zone()'s result, and both must outlive the
// reading.
struct message_context {
  std::string_view text;
  // A copy, because the reader works on the settings object itself, while the words about kept
  // dates need the rule as it stood before.
  detail::tz_settings before;  // the settings read against, as they were
  std::vector<problem>* problems;
};

// The part is a bare number that each reader numbers its own way, so this cast suits only the TZ
// reader's reports on rule fields; the POSIX reader stores a posix_part there.
rule_field field_of(const problem_report& report) {
  return static_cast<rule_field>(report.part);
}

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
    // The shift shares the final return, so a number outside the enumeration still yields a string
    // instead of running off the end.
    case rule_field::shift:
      break;
  }
  return "shift";
}

std::string expected_range(const problem_report& report) {
  switch (field_of(report)) {
    case rule_field::start_month:
    case rule_field::end_month:
      return "must be 1 to 12";
    case rule_field::start_week:
    case rule_field::end_week:
      return "must be -4 to 4";
    case rule_field::start_day:
    case rule_field::end_day:
      // For a day, `other` holds the week it goes with: week 0 makes it a day of the month,
      // another week a weekday counted from 0.
      return report.other == 0 ? "must be 1 to 31 with week 0" : "must be 0 to 6 with a week other than 0";
    default:
      return "must be present";
  }
}

// The dates come from the copy in the context, not from the settings being filled in. An origin
// other than the built-in one is worded as a rule read before.
std::string kept_rule_words(const message_context& context) {
  const detail::tz_settings& before = context.before;
  const std::string dates = change_day_words(before.start) + " to " + change_day_words(before.end);
  if (before.origin == rule_origin::builtin) return "those of the built-in rule (" + dates + ")";
  return "those of the rule read before (" + dates + ")";
}

std::string rule_dropped_message(const problem_report& report, const message_context& context) {
  // An offset equal to the text's size gives an empty excerpt here; substr() throws only beyond
  // that.
  const std::string at = quoted_excerpt(context.text.substr(report.offset, report.length));
  const std::string kept = ", so the daylight dates stay " + kept_rule_words(context);
  const std::string field = field_name(field_of(report));
  switch (report.code) {
    case problem_code::rule_field_missing:
      // A comma stood there, with no digits after it.
      if (report.other == 1) {
        // With length 0 there are no bytes to quote, so the field is called empty instead.
        if (report.length == 0) return "the rule is dropped: the " + field + " is empty" + kept;
        return "the rule is dropped at " + at + ", where the " + field + " was expected" + kept;
      }
      // At the end of the value there is no byte to point at, so the message names the end itself.
      // This test must come before the one that quotes.
      if (report.offset >= context.text.size()) {
        return "the rule is dropped at the end of the value, where a comma and the " + field + " were expected" + kept;
      }
      return "the rule is dropped at " + at + ", where a comma and the " + field + " were expected" + kept;
    case problem_code::rule_field_out_of_range:
      return "the rule is dropped at the " + field + " " + at + ", which " + expected_range(report) + kept;
    default:
      break;
  }
  // Reached for text_after_shift, the one other code message_for() sends here.
  return "the rule is dropped at " + at + ": the value should end after the shift" + kept;
}

// Expects the month, 1 to 12, in `other` and the day in `value`. For day 31 of month 4 the length
// is 30, so the message says that it falls on May 1.
std::string day_past_month_end_message(const problem_report& report) {
  const auto month = static_cast<std::int32_t>(report.other);
  const std::int64_t day = report.value;
  const std::string side = field_of(report) == rule_field::start_day ? "start" : "end";
  // The remainder wraps month 12 round to 1; the other months simply move on by one.
  const std::string next_month(month_name(month % 12 + 1));
  const std::int32_t length = civil::days_in_month(2001, month);  // a common year
  const std::string falls_on = "the " + side + " day " + number(day) + " falls on " + next_month + ' ';
  if (month == 2) {
    return "February has 28 days (29 in leap years): " + falls_on + number(day - 28) + " (" + next_month + ' ' +
           number(day - 29) + " in leap years)";
  }
  return std::string(month_name(month)) + " has " + number(length) + " days: " + falls_on + number(day - length);
}

// The offset as written, with its first sign turned: what was likely meant.
std::string with_sign_turned(std::string_view offset) {
  if (!offset.empty() && offset.front() == '-') return "+" + std::string(offset.substr(1));
  if (!offset.empty() && offset.front() == '+') return "-" + std::string(offset.substr(1));
  // No sign counts as plus, so "5" becomes "-5".
  return "-" + std::string(offset);
}

std::string time_too_small_message(const problem_report& report, const std::string& bytes) {
  const rule_field field = field_of(report);
  const std::int64_t value = report.value;
  if (field == rule_field::shift) {
    // A shift within 24 either way is taken as hours, a larger one as minutes: 1 and 60 both come
    // to 3600 seconds.
    const std::int64_t meant = value >= -24 && value <= 24 ? value * 3600 : value * 60;
    return "the shift " + bytes + " is " + duration_words(value) + ": a shift counts seconds, so " +
           duration_words(meant) + " is written " + number(meant);
  }
  // Change times are taken as hours whatever their size, so 2 is suggested as 7200.
  return "the " + std::string(field_name(field)) + " " + bytes + " is " + duration_words(value) +
         " after midnight: change times count seconds, so " + time_of_day_text(value * 3600) + " is written " +
         number(value * 3600);
}

// What `value` and `other` hold depends on the code, units included: some offsets arrive in
// minutes and are multiplied by 60 here, others are in seconds already. A new case must match what
// the reader stores for its code.
std::string message_for(const problem_report& report, const message_context& context) {
  const std::string bytes = quoted_excerpt(context.text.substr(report.offset, report.length));
  switch (report.code) {
    case problem_code::text_after_zero_byte:
      // The reported length includes the zero byte itself, so 3 reported bytes mean 2 after it.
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
      return "letters follow the standard-time name " + quoted_excerpt(context.text.substr(0, 3)) +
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
      // The sum arrives in minutes west: -30 becomes -1800 seconds west, which is worded as 1800
      // seconds east.
      return "a sign belongs to its own part only: " + bytes + " adds up to " + west_in_words(report.value * 60) +
             "; give each part its sign, as in \"-1:-30\"";
    case problem_code::seconds_rounded:
      // The two numbers differ in unit: `other` is the rounded offset in minutes, `value` the
      // exact one in seconds.
      return "conversions count the offset in whole minutes: " + bytes + " is used as " +
             west_in_words(report.other * 60) + ", though the offset to the second, " + west_in_words(report.value) +
             ", is kept";
    case problem_code::offset_beyond_a_day:
      return "the offset " + bytes + ", " + west_in_words(report.value * 60) +
             ", lies outside a day either way, so conversions use " + west_in_words(detail::fallback_utc_offset);
    case problem_code::daylight_name_not_letters:
      return "the daylight-time name " + bytes +
             " holds bytes other than letters: the name is the up to three bytes after the offset, whatever they are";
    case problem_code::daylight_name_too_long:
      // The kept name is the three bytes just before the reported ones. The offset must be at
      // least 3, or the unsigned subtraction wraps and substr() throws.
      return "letters follow the daylight-time name " + quoted_excerpt(context.text.substr(report.offset - 3, 3)) +
             ": a name has at most three bytes, so " + bytes + " is read where the rule should start";
    case problem_code::rule_field_missing:
    case problem_code::rule_field_out_of_range:
    case problem_code::text_after_shift:
      return rule_dropped_message(report, context);
    case problem_code::rule_field_empty:
      return "the " + std::string(field_name(field_of(report))) +
             (report.length == 0 ? " is empty" : " " + bytes + " has no digits") + ": it reads as 0";
    case problem_code::day_past_month_end:
      return day_past_month_end_message(report);
    case problem_code::sign_likely_east: {
      const std::string_view name = context.text.substr(0, 3);
      const std::string_view offset = context.text.substr(report.offset, report.length);
      // The excerpt runs from the start of the value through the offset, so name and number appear
      // together. For "CET1", with 3600 in `value`, the suggestion is "CET-1".
      return "offsets count west of universal time: " +
             quoted_excerpt(context.text.substr(0, report.offset + report.length)) + " is " +
             west_in_words(report.value) + "; for " + west_in_words(-report.value) + " write " +
             quoted(std::string(name) + with_sign_turned(offset));
    }
    case problem_code::time_too_small:
      return time_too_small_message(report, bytes);
    default:
      // A code without a case of its own still gets a message, from its general summary and the
      // bytes concerned.
      break;
  }
  return std::string(problem_code_summary(report.code)) + ": " + bytes;
}

// The function behind the sink. The cast checks nothing, so `context` must be the message_context
// that parse_zone() stored beside it.
void collect(void* context, const problem_report& report) {
  auto& messages = *static_cast<message_context*>(context);
  messages.problems->push_back({report.offset, report.length, report.code, message_for(report, messages)});
}

// A value that doesn't read whole in this grammar but does as a POSIX TZ
// string was very likely meant as one.
void suggest_posix_reading(std::string_view tz, const detail::rule_zone& ours, std::vector<problem>& problems) {
  detail::rule_zone as_posix{};
  // Nothing is added when the text fails as POSIX, or when both readings convert alike.
  if (!detail::reads_as_other_posix_zone(tz, ours, as_posix)) return;
  const zone posix = detail::zone_access::make(as_posix);
  // Two tries at writing the zone in this grammar: first with its names intact, then with them
  // cut. The message uses the first that succeeds and says so when neither does.
  const std::optional<std::string> equivalent = posix.tz_text();
  const std::optional<std::string> with_names_cut = posix.tz_text(name_fit::cut);
  std::string message = "this is a POSIX TZ string, which this grammar reads otherwise";
  if (equivalent) {
    message += ": here the same zone is written " + quoted(*equivalent);
  } else if (with_names_cut) {
    message += ": here the same zone, with its names cut to three bytes, is written " + quoted(*with_names_cut);
  } else {
    message += ": this grammar has no value for the same zone";
  }
  // The problem covers the whole text from offset 0. Being added last, it sorts after other
  // problems at offset 0 but before those further on.
  problems.push_back({0, tz.size(), problem_code::posix_syntax_in_value, message});
}

}  // namespace

parsed_zone parse_zone(std::string_view tz, const zone& before) {
  parsed_zone result;
  detail::tz_settings settings = detail::zone_access::rules_of(before).tz;
  // Only a zone of the TZ kind has settings worth carrying over; another kind starts from the
  // built-in ones. This must come before the context takes its copy.
  if (before.kind() != zone_kind::tz) settings = tz_reader::builtin_settings();
  // Built before the origin is changed below and before anything is read, so messages describe the
  // rule as it was.
  message_context context{tz, settings, &result.problems};
  // A rule kept from `before` that came from its own value is now one from before.
  if (settings.origin == rule_origin::text) settings.origin = rule_origin::before;
  const detail::problem_sink sink{collect, &context};
  tz_reader::read_tz(tz, settings, &sink);
  // Bytes after a zero byte don't count as a flaw, so a value with only that problem isn't tried
  // as POSIX.
  const bool misread = std::any_of(result.problems.begin(), result.problems.end(),
                                   [](const problem& p) { return detail::suggests_another_grammar(p.code); });
  const detail::rule_zone read = detail::make_rule_zone(settings);
  // Without a zero byte find() gives npos, and substr() then takes the whole text. The cut is
  // needed because the POSIX reader would stop at a zero byte and fail.
  if (misread) suggest_posix_reading(tz.substr(0, tz.find('\0')), read, result.problems);
  // Stable, so problems at the same offset keep the order in which they were reported.
  std::stable_sort(result.problems.begin(), result.problems.end(),
                   [](const problem& a, const problem& b) { return a.offset < b.offset; });
  result.value = detail::zone_access::make(read);
  return result;
}

}  // namespace timelib
