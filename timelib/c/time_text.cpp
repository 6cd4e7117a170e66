// SPDX-License-Identifier: MIT
// The C interface's times as text (timelib_format, timelib_parse_*) and the
// join of a date and a time to seconds, over the core's writer and readers.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/civil.h"
#include "timelib/core/time_text.h"
#include "timelib/timelib_c.h"

namespace {

namespace detail = timelib::detail;

// Writes times as text, reads them back, and joins calendar fields to a count of seconds. Both
// formatters check their arguments, come by a local time record and go through format_local() and
// write_moment(). The three parsers check theirs, let a core reader produce a time_reading and
// leave the result to finish(), which turns to the zone only when the text fixed neither an
// instant nor an offset. The join uses none of these steps. Text and patterns come as pointer and
// length, so a null pointer is accepted with length 0.
bool text_arguments_usable(const char* text, size_t length) {
  return text != nullptr || length == 0;
}

timelib_status write_moment(const detail::zoned_moment& moment, const char* pattern, size_t pattern_length,
                            char* buffer, size_t capacity, size_t* length) {
  const std::size_t size = detail::format_moment(moment, {pattern, pattern_length}, buffer, capacity);
  *length = size;
  // The zero byte needs a place of its own: with a capacity of 10, a text of 9 bytes fits and one
  // of 10 doesn't. Emptying the buffer keeps a cut text from being taken for a whole one, and a
  // capacity of 0 leaves no byte to write.
  if (size >= capacity) {
    if (capacity != 0) buffer[0] = '\0';
    return timelib_text_too_long;
  }
  buffer[size] = '\0';
  return timelib_ok;
}

timelib_status format_local(const timelib_local_time& local, uint32_t nanoseconds, int fraction_digits,
                            const char* pattern, size_t pattern_length, char* buffer, size_t capacity, size_t* length) {
  // The name may fill its array with no zero byte, so the search is bounded by the array's size.
  std::size_t name_size = 0;
  while (name_size < sizeof local.name && local.name[name_size] != '\0') ++name_size;
  // An offset of any 64-bit value is taken as far as the zone's clock can
  // have one (a day and more either way), so that every sum below is defined.
  const std::int64_t day = timelib::civil::seconds_per_day;
  const std::int64_t offset = local.offset < -2 * day ? -2 * day : (local.offset > 2 * day ? 2 * day : local.offset);
  std::int64_t instant = 0;
  // The instant is local time minus offset. A positive offset can only overflow downwards and a
  // negative one upwards, so the result stops at the limit it passed: 10 seconds above INT64_MIN
  // with offset 3600 gives INT64_MIN.
  if (__builtin_sub_overflow(local.local, offset, &instant)) instant = offset > 0 ? INT64_MIN : INT64_MAX;
  // The offset fits 32 bits because of the clamp above. Nanoseconds of a second or more drop the
  // whole seconds without carrying them: 1500000000 is written as 500000000.
  const detail::zoned_moment moment{instant,
                                    local.local,
                                    static_cast<std::int32_t>(offset),
                                    {local.name, name_size},
                                    nanoseconds % 1000000000,
                                    static_cast<std::uint32_t>(fraction_digits)};
  return write_moment(moment, pattern, pattern_length, buffer, capacity, length);
}

bool format_arguments_usable(int fraction_digits, const char* pattern, size_t pattern_length, const char* buffer,
                             size_t capacity, const size_t* length) {
  // The digit range is what makes the later cast to unsigned sound. A null buffer with capacity 0
  // is accepted and serves to ask for the length alone.
  return fraction_digits >= 0 && fraction_digits <= 9 && text_arguments_usable(pattern, pattern_length) &&
         (buffer != nullptr || capacity == 0) && length != nullptr;
}

// A reading as the caller's record, through the zone for a local time.
timelib_status finish(const detail::time_reading& found, const timelib_zone* zone, int which,
                      timelib_time_reading* reading, timelib_problem* problem) {
  // The problem record is optional and is written only here; a failure leaves the caller's reading
  // untouched.
  if (!found.read) {
    if (problem != nullptr) *problem = {found.offset, found.length, static_cast<timelib_problem_code>(found.code)};
    return timelib_text_unreadable;
  }
  timelib_time_reading result{};
  result.nanoseconds = found.nanoseconds;
  result.local = found.local;
  result.kind = timelib_local_unique;
  // The text itself settles the instant, so the zone isn't consulted and the kind stays unique.
  if (found.has_instant || found.has_offset) {
    result.instant = found.instant;
    result.offset = found.offset_seconds;
    result.offset_written = 1;
  } else {
    timelib_instant instant{};
    // A local time may occur twice or not at all in the zone, so `which` goes along and the kind
    // found is reported. The result is built aside, so a failing status leaves the caller's
    // reading as it was.
    const timelib_status status = timelib_to_sys(zone, found.local, which, &instant);
    if (status != timelib_ok) return status;
    result.instant = instant.instant;
    result.offset = found.local - instant.instant;  // within a day or two either way
    result.kind = instant.kind;
  }
  *reading = result;
  return timelib_ok;
}

}  // namespace

extern "C" timelib_status timelib_format(const timelib_zone* zone, int64_t instant, uint32_t nanoseconds,
                                         int fraction_digits, const char* pattern, size_t pattern_length, char* buffer,
                                         size_t capacity, size_t* length) {
  if (zone == nullptr || !format_arguments_usable(fraction_digits, pattern, pattern_length, buffer, capacity, length)) {
    return timelib_invalid_argument;
  }
  timelib_local_time local{};
  // Only the local record goes on from here; format_local() works the instant out again from local
  // time and offset.
  const timelib_status status = timelib_to_local(zone, instant, &local);
  if (status != timelib_ok) return status;
  return format_local(local, nanoseconds, fraction_digits, pattern, pattern_length, buffer, capacity, length);
}

extern "C" timelib_status timelib_format_local(const timelib_local_time* local, uint32_t nanoseconds,
                                               int fraction_digits, const char* pattern, size_t pattern_length,
                                               char* buffer, size_t capacity, size_t* length) {
  if (local == nullptr ||
      !format_arguments_usable(fraction_digits, pattern, pattern_length, buffer, capacity, length)) {
    return timelib_invalid_argument;
  }
  return format_local(*local, nanoseconds, fraction_digits, pattern, pattern_length, buffer, capacity, length);
}

extern "C" timelib_status timelib_parse_rfc3339(const char* text, size_t length, timelib_time_reading* reading,
                                                timelib_problem* problem) {
  if (!text_arguments_usable(text, length) || reading == nullptr) return timelib_invalid_argument;
  // The zone is null, so this relies on the reader giving an instant or an offset with every
  // successful reading; `which` then plays no part.
  return finish(detail::read_rfc3339({text, length}, true), nullptr, timelib_earliest, reading, problem);
}

extern "C" timelib_status timelib_parse_local_time(const timelib_zone* zone, const char* text, size_t length, int which,
                                                   timelib_time_reading* reading, timelib_problem* problem) {
  // `which` is checked before the text is read, so a bad value is refused even when the text
  // carries its own offset.
  if (zone == nullptr || !text_arguments_usable(text, length) || reading == nullptr ||
      (which != timelib_earliest && which != timelib_latest)) {
    return timelib_invalid_argument;
  }
  return finish(detail::read_rfc3339({text, length}, false), zone, which, reading, problem);
}

extern "C" timelib_status timelib_parse_time(const timelib_zone* zone, const char* pattern, size_t pattern_length,
                                             const char* text, size_t length, int which, timelib_time_reading* reading,
                                             timelib_problem* problem) {
  if (zone == nullptr || !text_arguments_usable(pattern, pattern_length) || !text_arguments_usable(text, length) ||
      reading == nullptr || (which != timelib_earliest && which != timelib_latest)) {
    return timelib_invalid_argument;
  }
  return finish(detail::read_with_pattern({pattern, pattern_length}, {text, length}), zone, which, reading, problem);
}

extern "C" timelib_status timelib_join_time(const timelib_civil_time* time, int64_t* seconds) {
  namespace civil = timelib::civil;
  if (time == nullptr || seconds == nullptr) return timelib_invalid_argument;
  if (time->year > civil::year_limit || time->year < -civil::year_limit) return timelib_beyond_range;
  // Months carry into years; days, hours, minutes and seconds into the
  // count: with |year| <= 2^40 and int fields, each term below stays far
  // inside 64 bits, and only their sum is checked.
  const std::int64_t months = std::int64_t{time->month} - 1;
  // Floor division keeps the month in [1, 12] for counts below 1 too: month 14 becomes February of
  // the next year, month 0 December of the year before.
  const std::int64_t year = time->year + civil::floor_div(months, 12);
  const auto month = static_cast<std::int32_t>(civil::floor_mod(months, 12) + 1);
  // The day is added to the first of the month as a plain count, so day 0 is the last day of the
  // month before and 30 February runs on into March.
  const std::int64_t days = civil::days_from_civil(year, month, 1) + (std::int64_t{time->day} - 1);
  std::int64_t time_of_day =
      std::int64_t{time->hour} * 3600 + std::int64_t{time->minute} * 60 + std::int64_t{time->second};
  // A day before 1970 is counted from the start of the next, so that the
  // least day's seconds, whose own start lies before the range, are reached.
  const std::int64_t whole_days = days < 0 ? days + 1 : days;
  if (days < 0) time_of_day -= civil::seconds_per_day;
  std::int64_t day_seconds = 0;
  std::int64_t sum = 0;
  // The year limit alone doesn't keep the product within 64 bits, so the multiplication is checked
  // as well as the addition; `seconds` is written only when both succeed.
  if (__builtin_mul_overflow(whole_days, civil::seconds_per_day, &day_seconds) ||
      __builtin_add_overflow(day_seconds, time_of_day, &sum)) {
    return timelib_beyond_range;
  }
  *seconds = sum;
  return timelib_ok;
}
