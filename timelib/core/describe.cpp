// SPDX-License-Identifier: MIT
// The library's one vocabulary for zones, in English.

#include "timelib/describe.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "timelib/civil.h"

namespace timelib {

namespace {

// Puts zone rules, second counts and raw bytes into English phrases or fixed-layout text. The name
// tables serve both kinds of rule: change_day_words for change_rule and posix_date_words for
// posix_date. Calendar arithmetic goes to civil, and duration_words gives the unsigned length to
// which side_of_universal_time and ahead_or_behind add a direction. Rule fields index the tables
// directly, so both rule functions need fields already in range, whereas month_name and
// weekday_name take any number. Nothing is kept between calls.
constexpr std::string_view month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view weekday_names[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr const char* small_numbers[] = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                         "seven", "eight", "nine", "ten",   "eleven", "twelve"};
constexpr const char* ordinals[] = {"first", "second", "third", "fourth"};

// Days in a month (from 0) at most, February counted with its leap day, and at least.
std::int32_t longest_month(std::int32_t month) {
  // 2000 is a leap year and the 2001 used below is not, so only February differs: 29 against 28.
  // The + 1 turns the month from 0 into the calendar's month from 1.
  return civil::days_in_month(2000, month + 1);
}
std::int32_t shortest_month(std::int32_t month) {
  return civil::days_in_month(2001, month + 1);
}

// The count must not be negative, since it indexes small_numbers. Above twelve the table ends and
// digits take over even when words are asked for: "twelve hours", but "13 hours".
std::string count_of(std::int64_t count, const char* unit, bool in_words) {
  const std::string number = in_words && count <= 12 ? std::string(small_numbers[count]) : std::to_string(count);
  return number + ' ' + unit + (count == 1 ? "" : "s");
}

std::string text_of(std::string_view view) {
  return std::string(view);
}

// The text placed between date and time is the only difference between date_time_text and
// iso_text. Years are padded to four digits, and longer ones are written in full.
std::string formatted(std::int64_t seconds, const char* between) {
  const civil::civil_second t = civil::split_seconds(seconds);
  char text[80];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02d%s%02d:%02d:%02d", t.date.year, t.date.month, t.date.day,
                between, t.hour, t.minute, t.second);
  return text;
}

}  // namespace

std::string quoted(std::string_view bytes) {
  return '"' + shown_bytes(bytes) + '"';
}

// Printable ASCII stays as it is; a quote or backslash gains a backslash, so the result can stand
// between the quotes that quoted() adds. Any other byte becomes \x and two hex digits: a newline
// gives \x0a.
std::string shown_bytes(std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and its shift would index
    // outside hex.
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
  return text;
}

// A month outside 1 to 12 gives an empty view, not an error.
std::string_view month_name(std::int32_t month) noexcept {
  return month >= 1 && month <= 12 ? month_names[month - 1] : std::string_view{};
}

std::string_view weekday_name(std::int32_t weekday) noexcept {
  return weekday >= 0 && weekday <= 6 ? weekday_names[weekday] : std::string_view{};
}

// The sign is dropped and parts that are zero are left out: -12600 gives "three hours 30 minutes".
// Only hours are spelled out, and zero seconds gives "no time".
std::string duration_words(std::int64_t seconds) {
  // Negating in unsigned arithmetic keeps the lowest 64-bit value from overflowing, as -seconds
  // would.
  const std::uint64_t magnitude =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  const auto hours = static_cast<std::int64_t>(magnitude / 3600);
  const auto minutes = static_cast<std::int64_t>(magnitude / 60 % 60);
  const auto rest = static_cast<std::int64_t>(magnitude % 60);
  std::string text;
  const auto part = [&](std::int64_t count, const char* unit, bool in_words) {
    if (count == 0) return;
    if (!text.empty()) text += ' ';
    text += count_of(count, unit, in_words);
  };
  part(hours, "hour", true);
  part(minutes, "minute", false);
  part(rest, "second", false);
  return text.empty() ? "no time" : text;
}

std::string side_of_universal_time(std::int64_t seconds_east) {
  if (seconds_east == 0) return "universal time itself";
  return duration_words(seconds_east) + (seconds_east > 0 ? " east" : " west") + " of universal time";
}

std::string ahead_or_behind(std::int64_t seconds) {
  if (seconds == 0) return "the same as";
  return duration_words(seconds) + (seconds > 0 ? " ahead of" : " behind");
}

// Week 0 means a fixed day of the month; otherwise the week picks a Sunday, counted from the
// month's start when positive and from its end when negative, and day is the number of days after
// it.
std::string change_day_words(const change_rule& side) {
  const std::int32_t month = side.month - 1;  // [0, 11]
  const std::string next_month = text_of(month_names[(month + 1) % 12]);
  if (side.week == 0) {
    std::string text = text_of(month_names[month]) + ' ' + std::to_string(side.day);
    // A fixed day may run past its month. February 30 reads "February 30, that is March 1 (March 2
    // outside leap years)": 30 - 29 in leap years, 30 - 28 in others.
    if (side.day > longest_month(month)) {
      text += ", that is " + next_month + ' ' + std::to_string(side.day - longest_month(month));
    }
    if (month == 1 && side.day == 29) text += " (March 1 outside leap years)";
    if (month == 1 && side.day > 29) text += " (March " + std::to_string(side.day - 28) + " outside leap years)";
    return text;
  }
  const std::string which = side.week == -1 ? std::string("last")
                            : side.week < 0 ? std::string(ordinals[-side.week - 1]) + "-to-last"
                                            : std::string(ordinals[side.week - 1]);
  const std::string sunday = "the " + which + " Sunday in " + text_of(month_names[month]);
  if (side.day == 0) return sunday;
  // The latest day of the month that Sunday can be, plus the days after it.
  const std::int32_t latest = (side.week > 0 ? 7 * side.week : longest_month(month) + 7 * (side.week + 1)) + side.day;
  std::string text = "the " + text_of(weekday_names[side.day]) + " after " + sunday;
  // A day past December lies past the year's end, where the rule's year
  // never reaches it.
  if (latest > shortest_month(month)) {
    text += month == 11 ? ", which in some years lies past the year's end, and then never comes"
                        : ", which can fall in " + next_month;
  }
  return text;
}

std::string posix_date_words(const posix_date& date) {
  switch (date.form) {
    case posix_day_form::julian: {
      // Day n of a year without February 29.
      const civil::civil_day day = civil::split_days(civil::days_from_civil(2001, 1, date.day));
      return text_of(month_names[day.month - 1]) + ' ' + std::to_string(day.day) + " (day " + std::to_string(date.day) +
             ", February 29 never counted)";
    }
    case posix_day_form::zero_based: {
      // The same count is laid on a common year and a leap year. Days 0 to 58 name one date in
      // both; day 59 is March 1 in 2001 but February 29 in 2000, so both are given. The + 1 moves
      // the count from 0 to a day of January counted from 1.
      const civil::civil_day common = civil::split_days(civil::days_from_civil(2001, 1, date.day + 1));
      const civil::civil_day leap = civil::split_days(civil::days_from_civil(2000, 1, date.day + 1));
      const std::string in_common = text_of(month_names[common.month - 1]) + ' ' + std::to_string(common.day);
      const std::string in_leap = text_of(month_names[leap.month - 1]) + ' ' + std::to_string(leap.day);
      if (in_common == in_leap) return in_common + " (day " + std::to_string(date.day) + " counted from 0)";
      return "day " + std::to_string(date.day) + " counted from 0 (" + in_leap + " in leap years, else " + in_common +
             ")";
    }
    case posix_day_form::month_week_day:
      break;
  }
  // Week 5 stands for the last one and is taken out before the lookup, as ordinals ends at
  // "fourth".
  const std::string which = date.week == 5 ? std::string("last") : std::string(ordinals[date.week - 1]);
  return "the " + which + ' ' + text_of(weekday_name(date.day)) + " in " + text_of(month_name(date.month));
}

// Hours are not wrapped at 24, so 90000 gives "25:00". The sign is written apart from the digits,
// which keeps it when the hours are zero: -1800 gives "-00:30". Seconds appear only when they are
// not zero.
std::string time_of_day_text(std::int64_t seconds) {
  const std::uint64_t magnitude =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  char text[48];
  const int written = std::snprintf(text, sizeof text, "%s%02" PRIu64 ":%02" PRIu64, seconds < 0 ? "-" : "",
                                    magnitude / 3600, magnitude / 60 % 60);
  if (magnitude % 60 != 0) {
    std::snprintf(text + written, sizeof text - static_cast<std::size_t>(written), ":%02" PRIu64, magnitude % 60);
  }
  return text;
}

// The same hours and minutes, with the sign always shown.
std::string offset_text(std::int64_t seconds_east) {
  // time_of_day_text already writes the minus, so only the plus is added here; zero gives
  // "+00:00".
  return (seconds_east < 0 ? "" : "+") + time_of_day_text(seconds_east);
}

std::string date_text(std::int64_t seconds) {
  const civil::civil_day date = civil::split_seconds(seconds).date;
  char text[48];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string date_time_text(std::int64_t seconds) {
  return formatted(seconds, " ");
}

std::string iso_text(std::int64_t seconds) {
  return formatted(seconds, "T");
}

}  // namespace timelib
