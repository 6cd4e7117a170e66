// SPDX-License-Identifier: MIT
#include "tools/tzcheck/time_text.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>

#include "timelib/core/civil.h"

namespace tzcheck {

namespace {

using timelib::civil::floor_div;
using timelib::civil::seconds_per_day;

// The functions here turn a count of seconds into text by way of split(), which separates it into
// a calendar day and a second of that day. No offset is applied, so the same functions serve
// universal and local time, as long as the caller passes a count already on the scale it wants
// shown. Durations and offsets take another path, through time_of_day_text(), which isn't tied to
// a calendar day.
struct split_time {
  timelib::civil::civil_day date;
  std::int64_t second_of_day;  // [0, 86399]
};

// Rounds the days down, not towards zero, so that times before 1970 keep a second of day that
// isn't negative: -1 gives day -1 and second 86399, which is 1969-12-31 23:59:59.
split_time split(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, seconds_per_day);
  return {timelib::civil::split_days(days), seconds - days * seconds_per_day};
}

std::string formatted(std::int64_t seconds, const char* between) {
  const split_time t = split(seconds);
  char text[80];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02d%s%02" PRId64 ":%02" PRId64 ":%02" PRId64, t.date.year,
                t.date.month, t.date.day, between, t.second_of_day / 3600, t.second_of_day / 60 % 60,
                t.second_of_day % 60);
  return text;
}

}  // namespace

std::int64_t year_start(std::int64_t year) {
  return timelib::civil::days_from_civil(year, 1, 1) * seconds_per_day;
}

std::int64_t year_of(std::int64_t seconds) {
  return split(seconds).date.year;
}

std::string date_text(std::int64_t seconds) {
  const split_time t = split(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02d", t.date.year, t.date.month, t.date.day);
  return text;
}

std::string date_time_text(std::int64_t seconds) {
  return formatted(seconds, " ");
}

std::string iso_text(std::int64_t seconds) {
  return formatted(seconds, "T");
}

std::string time_of_day_text(std::int64_t seconds) {
  // Negating in unsigned arithmetic avoids the overflow that the least int64 value would cause.
  const std::uint64_t magnitude =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  char text[48];
  const int written = std::snprintf(text, sizeof text, "%s%02" PRIu64 ":%02" PRIu64, seconds < 0 ? "-" : "",
                                    magnitude / 3600, magnitude / 60 % 60);
  // Seconds are written over the terminating null of the first part, and only when there are some:
  // 100000 gives "27:46:40", 7200 just "02:00".
  if (magnitude % 60 != 0) {
    std::snprintf(text + written, sizeof text - static_cast<std::size_t>(written), ":%02" PRIu64, magnitude % 60);
  }
  return text;
}

// The same hours and minutes, with the sign always shown.
std::string offset_text(std::int64_t seconds_east) {
  // A negative value already gets its minus from time_of_day_text(); zero counts as east and gives
  // "+00:00".
  return (seconds_east < 0 ? "" : "+") + time_of_day_text(seconds_east);
}

}  // namespace tzcheck
