// SPDX-License-Identifier: MIT
// The pieces of text every report is made of: bytes shown escaped, years,
// local times and changes of time, and problems with carets under a window
// of the bytes they concern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/describe.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"
#include "tools/tzcheck/zone_reading.h"

namespace tzcheck {

using timelib::quoted;

// For a shell: in single quotes when printable ASCII, else bash's $'...'.
std::string shell_quoted(std::string_view bytes);

// "1996 to 2037", "1981, 1984 to 1987 and 1996 to 2037", "2026".
std::string years_text(const std::vector<timelib::year_range>& runs);

std::int64_t year_of(std::int64_t seconds);
std::int64_t seconds_of(std::chrono::sys_seconds instant);
std::int64_t seconds_of(std::chrono::local_seconds local);

// Seconds as hours: whole, or to a tenth ("12.5").
std::string hours_text(std::int64_t seconds);

// "2026 (936 h), 2027 (912 h)": the first ten years, and how many more.
std::string hours_by_year(const std::vector<timelib::year_wrong>& years);

// The years of such a list as runs.
std::vector<timelib::year_range> runs_of(const std::vector<timelib::year_wrong>& years);

// "2026-03-29 03:00:00 CEST +02:00"
std::string local_text(const timelib::local_time_info& local);

// Each kind of change in one wording, for the list of transitions and for
// check's causes alike: "daylight time starts", "daylight time ends",
// "offset changes", "the name changes".
std::string change_words(timelib::transition_kind kind);

// "2026-03-29 01:00:00 UTC  2026-03-29 01:59:59 CET +01:00 -> 03:00:00 CEST
// +02:00  daylight time starts": the date after the arrow only when it is
// another day.
std::string transition_text(const timelib::transition& change);

// "2026-03-29  01:59:59 CET -> 03:00:00 CEST  daylight time starts"
std::string change_summary(const timelib::transition& change);

// The changes of time whose local time (the clock before them, a second
// on) falls in the years.
std::vector<timelib::transition> changes_in(const timelib::zone& zone, std::int64_t first_year, std::int64_t last_year);

// How the reading came about, and the other readings of the same text:
//   "Europe/Berlin" read as a zone name: the zone file /usr/share/zoneinfo/Europe/Berlin
// Whether the line on how TZ would read the same text ("As TZ, this
// library reads it by its own grammar instead...") is shown: where it helps,
// in explain and check, which are about what TZ holds, and once.
enum class tz_reading_line : bool { left_out, shown };
std::string reading_text(const zone_reading& reading, tz_reading_line tz_line = tz_reading_line::left_out);

// Each problem under the text it concerns, or the file: a window of the
// text around its bytes with carets under them, then its message and code.
// A text longer than a window is shown whole once, in the heading, and
// here only in windows.
std::string problems_text(const zone_reading& reading);

}  // namespace tzcheck
