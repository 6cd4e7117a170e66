// SPDX-License-Identifier: MIT
// timelib/describe.h: the parts of a zone in English words and in text, the
// one vocabulary of the library's messages and of the tools built on it.
// Offsets count east of universal time, as everywhere outside this
// library's own TZ grammar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "timelib/zone_rules.h"

namespace timelib {

// Bytes as text can show them whatever they hold: printable ASCII as it is,
// a quote or backslash after a backslash, any other byte as \xHH. Every
// byte of outside input (a value, a name, a path) is shown this way, so
// none can upset a terminal and each can be pointed at.
std::string shown_bytes(std::string_view bytes);

// The bytes in double quotes as shown_bytes() shows them: "Europe/Paris".
std::string quoted(std::string_view bytes);

// The most bytes of a value a problem's message quotes. A message about a
// stretch of the value (the rest of it after a name, a run of digits)
// quotes its first bytes only, so a long value is not written out again in
// every message that concerns it: a caller shows the value itself once.
inline constexpr std::size_t quoted_excerpt_bytes = 48;

// The bytes in double quotes as shown_bytes() shows them, cut after
// quoted_excerpt_bytes with "..." after the closing quote:
// "xxxxxxxx"... for a longer stretch of x.
std::string quoted_excerpt(std::string_view bytes);

// "January" .. "December" for 1 to 12; "Sunday" .. "Saturday" for 0 to 6.
std::string_view month_name(std::int32_t month) noexcept;
std::string_view weekday_name(std::int32_t weekday) noexcept;

// "one hour", "five hours 30 minutes", "45 seconds", "no time": the
// magnitude only, whole hours up to twelve in words.
std::string duration_words(std::int64_t seconds);
// "one hour east of universal time", "universal time itself".
std::string side_of_universal_time(std::int64_t seconds_east);
// "one hour ahead of", "30 minutes behind", "the same as".
std::string ahead_or_behind(std::int64_t seconds);

// The day one side of this library's rule names: "the last Sunday in
// March", "the second-to-last Sunday in October", "the Friday after the
// second Sunday in March, which can fall in April", "March 15", "April 31,
// that is May 1". The side holds values the TZ reader accepts.
std::string change_day_words(const change_rule& side);

// The day a POSIX date names: "the last Sunday in March", "the second Monday
// in March", "March 1 (day 60, February 29 never counted)", "day 59 counted
// from 0 (February 29 in leap years, else March 1)".
std::string posix_date_words(const posix_date& date);

// A time of day from seconds after midnight: "02:00", "02:30:15", and for a
// time outside a day, e.g. "27:46:40" or "-01:00".
std::string time_of_day_text(std::int64_t seconds);
// Local time minus universal time: "+01:00", "-03:30", "+00:00:30".
std::string offset_text(std::int64_t seconds_east);

// A count of seconds since 1970-01-01 00:00:00 on the library's calendar,
// universal or local alike: "2026-03-29", "2026-03-29 02:00:00",
// "2026-03-29T02:00:00". Years 1 to 9999 take four digits; others show as
// they are.
std::string date_text(std::int64_t seconds);
std::string date_time_text(std::int64_t seconds);
std::string iso_text(std::int64_t seconds);

}  // namespace timelib
