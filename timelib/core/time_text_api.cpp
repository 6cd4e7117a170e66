// SPDX-License-Identifier: MIT
// The C++ faces of times as text (format.h, parse.h) over the core's writer
// and readers (time_text.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "timelib/core/time_text.h"
#include "timelib/describe.h"
#include "timelib/format.h"
#include "timelib/parse.h"

namespace timelib {

namespace {

// The result holds the zone name as a string_view, not a copy, so use it only while the name
// behind `local` lives.
detail::zoned_moment moment_of(const local_time_info& local, second_fraction fraction) {
  const std::int64_t local_count = local.time.time_since_epoch().count();
  const auto offset = static_cast<std::int32_t>(local.offset.count());
  // Universal time is local minus offset: 1000007200 at +7200 gives 1000000000. Subtracting a
  // positive offset can only pass the low end and a negative one only the high end, hence the
  // choice of limit.
  std::int64_t instant = 0;
  // Only a reading at the very ends of the range can leave it; %s then stops there.
  if (__builtin_sub_overflow(local_count, std::int64_t{offset}, &instant)) instant = offset > 0 ? INT64_MIN : INT64_MAX;
  // Brings the caller's fraction into the ranges the writer expects. Excess nanoseconds are
  // dropped, not carried into the seconds: 1500000000 becomes 500000000.
  return {instant,
          local_count,
          offset,
          local.name.view(),
          fraction.nanoseconds % 1000000000,
          fraction.digits < 9 ? fraction.digits : 9};
}

// `length` is what the whole text needs, even when it was cut. No zero byte is written, so 25
// characters fit a capacity of exactly 25.
format_result result_of(std::size_t length, std::size_t capacity) {
  return {length, length <= capacity};
}

// The problem of a failed reading, with the bytes it concerns quoted.
problem problem_of(const detail::time_reading& reading, std::string_view text, std::string_view pattern) {
  // For this one code the reader's offset counts bytes of the pattern; for the others, bytes of
  // the text.
  const std::string_view source = reading.code == problem_code::time_pattern_unknown ? pattern : text;
  std::string message(problem_code_summary(reading.code));
  // substr() throws when its start lies past the end, so the position is clamped first.
  const std::size_t offset = reading.offset < source.size() ? reading.offset : source.size();
  if (reading.length != 0) {
    message += ": " + quoted_excerpt(source.substr(offset, reading.length));
  } else if (offset < source.size()) {
    message += " before " + quoted_excerpt(source.substr(offset));
  } else {
    message += " at the end";
  }
  if (reading.code == problem_code::time_pattern_unknown) message += " in the pattern";
  return {reading.offset, reading.length, reading.code, message};
}

// Failure returns before any other field of the reading is used, as those mean nothing then.
parsed_time finish(const detail::time_reading& reading, std::string_view text, std::string_view pattern,
                   const zone* zone, choose which) {
  parsed_time result;
  if (!reading.read) {
    result.problems.push_back(problem_of(reading, text, pattern));
    return result;
  }
  result.subsecond = std::chrono::nanoseconds{reading.nanoseconds};
  result.local = std::chrono::local_seconds{std::chrono::seconds{reading.local}};
  if (reading.has_offset) result.offset = std::chrono::seconds{reading.offset_seconds};
  // An instant or offset in the text wins over the zone, which is then not consulted, and `kind`
  // keeps its initial value.
  if (reading.has_instant || reading.has_offset) {
    result.instant = std::chrono::sys_seconds{std::chrono::seconds{reading.instant}};
  } else if (zone != nullptr) {
    const local_lookup found = zone->lookup(result.local);
    result.kind = found.kind;
    result.instant = which == choose::earliest ? found.earlier : found.later;
  } else {
    // With neither offset nor zone, the local time stays in the result beside the problem. Length
    // 0 at text.size() makes the message finish with "at the end".
    detail::time_reading missing = reading;
    missing.code = problem_code::time_offset_missing;
    missing.offset = text.size();
    missing.length = 0;
    result.problems.push_back(problem_of(missing, text, pattern));
  }
  return result;
}

}  // namespace

format_result format_to(std::span<char> buffer, std::string_view pattern, const local_time_info& local,
                        second_fraction fraction) noexcept {
  return result_of(detail::format_moment(moment_of(local, fraction), pattern, buffer.data(), buffer.size()),
                   buffer.size());
}

format_result format_to(std::span<char> buffer, std::string_view pattern, const zone& zone,
                        std::chrono::sys_seconds instant, second_fraction fraction) noexcept {
  return format_to(buffer, pattern, zone.to_local(instant), fraction);
}

std::string format(std::string_view pattern, const local_time_info& local, second_fraction fraction) {
  const detail::zoned_moment moment = moment_of(local, fraction);
  char small[64];
  const std::size_t length = detail::format_moment(moment, pattern, small, sizeof small);
  // Up to 64 characters need one pass; beyond that the first pass has measured the text, and a
  // second writes it into a string of exactly that size.
  if (length <= sizeof small) return std::string(small, length);
  std::string text(length, '\0');
  detail::format_moment(moment, pattern, text.data(), text.size());
  return text;
}

parsed_time parse_rfc3339(std::string_view text) {
  // Without a zone the `choose` argument has no effect.
  return finish(detail::read_rfc3339(text, true), text, {}, nullptr, choose::earliest);
}

parsed_time parse_local_time(std::string_view text, const zone& zone, choose which) {
  return finish(detail::read_rfc3339(text, false), text, {}, &zone, which);
}

parsed_time parse_time(std::string_view pattern, std::string_view text, const zone& zone, choose which) {
  return finish(detail::read_with_pattern(pattern, text), text, pattern, &zone, which);
}

}  // namespace timelib
