// SPDX-License-Identifier: MIT
// Fuzzes times as text: any instant, fraction and zone, formatted, reads
// back to itself, and any text is read without harm.
//
//   - RFC 3339 text of any instant in any zone (POSIX TZ of any bytes, read
//     as far as it goes) reads back to the instant and to the fraction cut
//     to the digits shown, through parse_rfc3339() for the years 0 to 9999
//     and through the same pattern read back for every year; where the
//     local time lies past the 64-bit range the reading says so
//     (time-beyond-range) and nothing else;
//   - the C interface writes the same text, or says how long it is when the
//     buffer is too small, leaving it empty;
//   - any bytes, read as RFC 3339 text, as a local time in the zone, and as
//     text of any pattern, give an instant or one problem whose bytes lie in
//     the text (or the pattern); an instant read from RFC 3339 text, written
//     as RFC 3339 text in universal time, reads back to itself.
//
// Input: 8 bytes of instant, 4 of nanoseconds, a byte of fraction digits
// and one of buffer room, a byte giving the zone's length, the zone, a byte
// giving the pattern's length, the pattern, then the text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/byte_reader.h"
#include "fuzz/fuzz_check.h"
#include "timelib/format.h"
#include "timelib/parse.h"
#include "timelib/timelib_c.h"
#include "timelib/zone.h"

namespace {

using varnel_fuzz::require;

std::string_view take_text(varnel_fuzz::byte_reader& in, std::size_t size) {
  const std::size_t left = in.size - (in.used < in.size ? in.used : in.size);
  const std::size_t taken = size < left ? size : left;
  const std::string_view text(reinterpret_cast<const char*>(in.data) + in.used, taken);
  in.used += taken;
  return text;
}

bool problem_in(const timelib::parsed_time& parsed, std::string_view text, std::string_view pattern) {
  if (parsed.problems.size() != 1) return false;
  const timelib::problem& p = parsed.problems[0];
  const std::size_t size = p.code == timelib::problem_code::time_pattern_unknown ? pattern.size() : text.size();
  return p.offset <= size && p.length <= size - p.offset;
}

bool read_or_refused(const timelib::parsed_time& parsed, std::string_view text, std::string_view pattern) {
  return parsed.instant.has_value() ? parsed.problems.empty() : problem_in(parsed, text, pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varnel_fuzz::byte_reader in{data, size, 0};
  const auto instant = static_cast<std::int64_t>(std::uint64_t{varnel_fuzz::take_u32(in)} |
                                                 std::uint64_t{varnel_fuzz::take_u32(in)} << 32);
  const std::uint32_t nanoseconds = varnel_fuzz::take_u32(in) % 1000000000;
  const std::uint32_t digits = varnel_fuzz::take_byte(in) % 10u;
  const std::size_t room = varnel_fuzz::take_byte(in);
  const std::string_view zone_text = take_text(in, varnel_fuzz::take_byte(in));
  const std::string_view pattern = take_text(in, varnel_fuzz::take_byte(in) % 64u);
  const std::string_view text = take_text(in, in.size);

  const timelib::zone zone = timelib::parse_posix_zone(zone_text).value;
  const timelib::local_time_info local = zone.to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}});
  const timelib::second_fraction fraction{nanoseconds, digits};
  const std::string written = timelib::format(timelib::rfc3339_format, local, fraction);

  // Read back, as RFC 3339 where the year allows and as its pattern always.
  std::uint32_t shown = nanoseconds;
  for (std::uint32_t i = digits; i < 9; ++i) shown /= 10;
  for (std::uint32_t i = digits; i < 9; ++i) shown *= 10;
  const timelib::parsed_time by_pattern = timelib::parse_time(timelib::rfc3339_format, written, zone);
  // Within a day of the ends of the range the zone's reading may stop at
  // them (zone.h); the text then names the instant of the reading shown.
  const std::int64_t local_count = local.time.time_since_epoch().count();
  std::int64_t shown_instant = 0;
  const bool reading_exact =
      !__builtin_add_overflow(instant, local.offset.count(), &shown_instant) && shown_instant == local_count;
  // Read back only when it fits; else the reading refuses, as checked below.
  if (!reading_exact && __builtin_sub_overflow(local_count, local.offset.count(), &shown_instant)) shown_instant = 0;
  if (by_pattern.instant) {
    require(by_pattern.instant->time_since_epoch().count() == (reading_exact ? instant : shown_instant),
            "RFC 3339 text reads back to its instant");
    require(by_pattern.subsecond.count() == shown, "and to its fraction as shown");
    if (written.size() >= 4 && written[0] >= '0' && written[0] <= '9' && written[4] == '-') {
      const timelib::parsed_time by_rfc3339 = timelib::parse_rfc3339(written);
      require(by_rfc3339.instant == by_pattern.instant && by_rfc3339.subsecond == by_pattern.subsecond,
              "parse_rfc3339() reads it alike");
    }
  } else {
    require(by_pattern.problems.size() == 1 && by_pattern.problems[0].code == timelib::problem_code::time_beyond_range,
            "only a local time past the 64-bit range fails to read back");
    require(local_count < INT64_MIN + 2 * 86400 || local_count > INT64_MAX - 2 * 86400,
            "and only near the ends of the range");
  }

  // The C interface writes the same text, into any room.
  timelib_zone c_zone;
  std::size_t problem_count = 0;
  timelib_parse_posix(&c_zone, zone_text.data(), zone_text.size(), nullptr, 0, &problem_count);
  char buffer[256];
  std::size_t length = 0;
  const std::size_t capacity = room < sizeof buffer ? room : sizeof buffer;
  const timelib_status status =
      timelib_format(&c_zone, instant, nanoseconds, static_cast<int>(digits), timelib::rfc3339_format.data(),
                     timelib::rfc3339_format.size(), capacity == 0 ? nullptr : buffer, capacity, &length);
  require(length == written.size(), "the C interface counts the same text");
  if (status == timelib_ok) {
    require(std::string_view(buffer, length) == written && buffer[length] == '\0', "and writes it");
  } else {
    require(status == timelib_text_too_long && length >= capacity && (capacity == 0 || buffer[0] == '\0'),
            "or says it is too long, leaving an empty text");
  }

  // Any text, any pattern.
  const timelib::parsed_time rfc3339 = timelib::parse_rfc3339(text);
  require(read_or_refused(rfc3339, text, {}), "RFC 3339 text reads or is refused at its bytes");
  if (rfc3339.instant) {
    const timelib::zone utc = timelib::parse_posix_zone("UTC0").value;
    const std::string again = timelib::format(timelib::rfc3339_format, utc.to_local(*rfc3339.instant),
                                              {static_cast<std::uint32_t>(rfc3339.subsecond.count()), 9});
    const timelib::parsed_time back = timelib::parse_time(timelib::rfc3339_format, again, utc);
    require(back.instant == rfc3339.instant && back.subsecond == rfc3339.subsecond,
            "an instant read, written in universal time, reads back");
  }
  require(read_or_refused(timelib::parse_local_time(text, zone, timelib::choose::latest), text, {}),
          "a local time reads or is refused at its bytes");
  require(read_or_refused(timelib::parse_time(pattern, text, zone), text, pattern),
          "text of a pattern reads or is refused at its bytes");
  return 0;
}
