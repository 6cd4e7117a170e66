// SPDX-License-Identifier: MIT
// timelib/parse.h: text back to an instant: RFC 3339, a local date and time
// read in a zone, and text of a pattern (the language of timelib/format.h).
//
//   timelib::parse_rfc3339("2001-09-09T03:46:40.5+02:00").instant;   // 1000000000 s, subsecond 500 ms
//   timelib::parse_local_time("2001-03-25 02:30:00", berlin, choose::earliest)
//   // kind skipped: the clock jumps from 02:00 to 03:00; the instant reads it with the offset after the change
//   timelib::parse_time("%d %b %Y %H:%M %z", "9 Sep 2001 03:46 +0200", berlin).instant;
//
// A text that can't be read gives no instant and one problem: its code,
// and the bytes it concerns in the text (for time-pattern-unknown, in the
// pattern).
#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "timelib/zone.h"

namespace timelib {

struct parsed_time {
  std::optional<std::chrono::sys_seconds> instant;  // none when the text can't be read
  std::chrono::nanoseconds subsecond{0};            // the fraction written, [0, 1 s)
  std::chrono::local_seconds local{};               // the date and time written
  // The offset the text gives; none when it gives none and the zone's was used.
  std::optional<std::chrono::seconds> offset;
  // How many instants show the local time, when the zone's offset was used:
  // the instant is then the one `choose` picks, as zone::to_sys() picks.
  // Unique when the text gives its offset or the instant itself.
  local_kind kind = local_kind::unique;
  std::vector<problem> problems;
};

// RFC 3339 and its common relatives: "T", "t" or a space between date and
// time; "Z", "z" or +hh:mm (also +hhmm, +hh and +hh:mm:ss) for the offset,
// which must be there; a fraction of a second after "." or ",", of any
// length (cut to nanoseconds).
parsed_time parse_rfc3339(std::string_view text);

// The same, with the offset optional: a text without one is a local time of
// `zone`, read as zone::to_sys() reads it.
parsed_time parse_local_time(std::string_view text, const zone& zone, choose which = choose::earliest);

// Text of `pattern`; without %z or %s it is a local time of `zone`, as above.
parsed_time parse_time(std::string_view pattern, std::string_view text, const zone& zone,
                       choose which = choose::earliest);

}  // namespace timelib
