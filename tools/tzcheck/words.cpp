// SPDX-License-Identifier: MIT
#include "tools/tzcheck/words.h"

namespace tzcheck {

// Turns seconds and rule sides into English phrases. duration_words() gives the size alone;
// side_of_universal_time() and ahead_or_behind() settle zero first and then add a direction from
// the sign. change_day_words() uses a side's fields as table indexes without checking them, so
// month must be 1 to 12, week -4 to 4, and day 0 to 6 unless week is 0.
const char* const month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const weekday_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

namespace {

constexpr const char* small_numbers[] = {"zero",  "one",   "two",  "three", "four",   "five",  "six",
                                         "seven", "eight", "nine", "ten",   "eleven", "twelve"};
constexpr const char* ordinals[] = {"first", "second", "third", "fourth"};

std::string count_of(std::int64_t count, const char* unit, bool in_words) {
  // The table ends at twelve, and a negative count would index before it; duration_words() passes
  // magnitudes only.
  const std::string number = in_words && count <= 12 ? std::string(small_numbers[count]) : std::to_string(count);
  return number + ' ' + unit + (count == 1 ? "" : "s");
}

// Days in a month at most, February counted with its leap day.
constexpr std::int32_t longest_month[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Differs from the table above in February alone.
constexpr std::int32_t shortest_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

std::string duration_words(std::int64_t seconds) {
  // Negating as unsigned keeps the lowest 64-bit value from overflowing.
  const std::uint64_t magnitude =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  // 19800 seconds give 5 hours, 30 minutes and no rest: "five hours 30 minutes".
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

std::string change_day_words(const timelib::change_rule& side) {
  const std::int32_t month = side.month - 1;  // [0, 11]
  // The remainder takes December on to January.
  const char* next_month = month_names[(month + 1) % 12];
  if (side.week == 0) {
    std::string text = std::string(month_names[month]) + ' ' + std::to_string(side.day);
    if (side.day > longest_month[month]) {
      text += ", that is " + std::string(next_month) + ' ' + std::to_string(side.day - longest_month[month]);
    }
    if (month == 1 && side.day == 29) text += " (March 1 outside leap years)";
    // February 30 is March 1 in a leap year, as the text above says, and 30 - 28 = March 2 in
    // other years.
    if (month == 1 && side.day > 29) text += " (March " + std::to_string(side.day - 28) + " outside leap years)";
    return text;
  }
  // Week -2 takes ordinals[1], "second-to-last"; -1 is plain "last".
  const std::string which = side.week == -1 ? std::string("last")
                            : side.week < 0 ? std::string(ordinals[-side.week - 1]) + "-to-last"
                                            : std::string(ordinals[side.week - 1]);
  const std::string sunday = "the " + which + " Sunday in " + month_names[month];
  if (side.day == 0) return sunday;
  // The latest day of the month that Sunday can be, plus the days after it.
  const std::int32_t latest = (side.week > 0 ? 7 * side.week : longest_month[month] + 7 * (side.week + 1)) + side.day;
  std::string text = "the " + std::string(weekday_names[side.day]) + " after " + sunday;
  // A day past December lies past the year's end, where the rule's year
  // never reaches it.
  if (latest > shortest_month[month]) {
    text += month == 11 ? ", which in some years lies past the year's end, and then never comes"
                        : ", which can fall in " + std::string(next_month);
  }
  return text;
}

}  // namespace tzcheck
