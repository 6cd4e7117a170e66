// SPDX-License-Identifier: MIT
// timelib/format.h: an instant as text, with its zone's own offset and name.
//
// The pattern language is strftime()'s, less what depends on a locale, and
// the text comes from the zone's reading, never from the process's TZ or
// locale: any thread may format any zone at once.
//
//   const timelib::zone berlin = timelib::parse_posix_zone("CET-1CEST,M3.5.0,M10.5.0/3").value;
//   timelib::format("%F %T %Z (%:z)", berlin, sys_seconds{1000000000s});   // "2001-09-09 03:46:40 CEST (+02:00)"
//   timelib::format_rfc3339(berlin, sys_time<milliseconds>{1000000000123ms}); // "2001-09-09T03:46:40.123+02:00"
//
// Conversions: %Y %m %d %H %M %S %j %a %A %b %h %B %e %I %p %u %w %U %W %V
// %G %g %C %y %D %F %T %R %s %n %t %% as strftime() has them in the C
// locale, and %z (+hhmm), %:z (+hh:mm) and %Z from the zone. The forms it
// chooses where strftime() leaves room (years outside 0 to 9999 with a sign
// and at least four digits; %:z with :ss for an offset with seconds;
// fractional seconds in %S and %T) are set out in timelib/core/time_text.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ratio>
#include <span>
#include <string>
#include <string_view>

#include "timelib/zone.h"

namespace timelib {

// The fraction of a second a text shows: `digits` ([0, 9]) of `nanoseconds`.
struct second_fraction {
  std::uint32_t nanoseconds = 0;  // [0, 999999999]
  std::uint32_t digits = 0;
  bool operator==(const second_fraction&) const = default;
};

// What formatting wrote: the whole text's length, and whether the buffer
// held it. A buffer too small holds the text's first bytes; call again with
// `length` bytes.
struct format_result {
  std::size_t length;
  bool fits;
  bool operator==(const format_result&) const = default;
};

// The pattern of RFC 3339 text.
inline constexpr std::string_view rfc3339_format = "%Y-%m-%dT%H:%M:%S%:z";

// Into the caller's buffer: no heap. No zero byte is written.
format_result format_to(std::span<char> buffer, std::string_view pattern, const local_time_info& local,
                        second_fraction fraction = {}) noexcept;
format_result format_to(std::span<char> buffer, std::string_view pattern, const zone& zone,
                        std::chrono::sys_seconds instant, second_fraction fraction = {}) noexcept;

std::string format(std::string_view pattern, const local_time_info& local, second_fraction fraction = {});

// The fraction a time point of `Duration` holds: as many digits as its
// period needs when that is a power of ten below a second, else nine.
template <class Duration>
constexpr second_fraction fraction_of(std::chrono::sys_time<Duration> time) {
  using period = typename Duration::period;
  std::uint32_t digits = 9;
  if constexpr (period::num >= period::den) {
    digits = 0;
  } else if constexpr (period::num == 1) {
    std::intmax_t scale = 1;
    std::uint32_t powers = 0;
    while (scale < period::den && powers < 9) {
      scale *= 10;
      ++powers;
    }
    if (scale == period::den) digits = powers;
  }
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time - seconds).count();
  return {static_cast<std::uint32_t>(nanoseconds), digits};
}

template <class Duration>
std::string format(std::string_view pattern, const zone& zone, std::chrono::sys_time<Duration> time) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  return format(pattern, zone.to_local(std::chrono::sys_seconds{seconds}), fraction_of(time));
}

template <class Duration>
std::string format_rfc3339(const zone& zone, std::chrono::sys_time<Duration> time) {
  return format(rfc3339_format, zone, time);
}

}  // namespace timelib
