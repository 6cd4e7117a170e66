// SPDX-License-Identifier: MIT
// The subcommands. Each computes a result value from the command line and
// the system; a text writer and a JSON writer render it; its status says
// whether it found a problem. run() ties them together.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/calendar_layout.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/libc_reading.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/vocabulary.h"
#include "tools/tzcheck/zone_reading.h"

namespace tzcheck {

// Exit statuses: all well; a problem found; a usage error or an output
// that can't be written.
inline constexpr int status_fine = 0;
inline constexpr int status_problem = 1;
inline constexpr int status_usage_error = 2;

// Reports a long run's progress on a terminal; see progress.h.
class progress;

// ---- explain ----------------------------------------------------------------------

struct explain_result {
  zone_reading zone;
  std::int64_t year;  // this year, whose changes are shown
  std::vector<timelib::transition> changes;
  std::optional<libc_result> libc;  // with --libc
};
explain_result compute_explain(const command_line& line, const platform& system);
std::string explain_text(const explain_result& result);
void explain_json(const explain_result& result, json_writer& json);
int explain_status(const explain_result& result);

// ---- transitions --------------------------------------------------------------------

struct transitions_result {
  zone_reading zone;
  years range;
  std::vector<timelib::transition> changes;
};
transitions_result compute_transitions(const command_line& line, const platform& system);
std::string transitions_text(const transitions_result& result);
void transitions_json(const transitions_result& result, json_writer& json);

// ---- calendar ---------------------------------------------------------------------

struct calendar_result {
  zone_reading zone;
  std::int64_t year;
  std::vector<day_kind> days;  // one per day of the year
  bool colour;                 // for a terminal that shows colour
};
calendar_result compute_calendar(const command_line& line, const platform& system);
std::string calendar_report_text(const calendar_result& result);
void calendar_json(const calendar_result& result, json_writer& json);

// ---- posix and from ------------------------------------------------------------------

struct fit_result {
  zone_reading zone;
  timelib::zone_kind grammar;  // posix for `posix`, tz for `from`
  years range;
  std::optional<timelib::rule_fit> fit;    // none, or a fit exact in no year, when there is no answer
  std::string reason;                      // why there is none
  std::optional<timelib::c_library> libc;  // posix --libc: only strings it reads as written
};
fit_result compute_fit(const command_line& line, const platform& system);
std::string fit_text(const fit_result& result);
void fit_json(const fit_result& result, json_writer& json);
int fit_status(const fit_result& result);

// ---- from --all ---------------------------------------------------------------------

struct zone_row {
  std::string name;
  std::string link_to;
  std::optional<timelib::rule_fit> tz;
  std::optional<timelib::rule_fit> posix;
  std::vector<timelib::problem> problems;  // why the zone couldn't be read
};
// A zone whose POSIX string is not the one an earlier table gave.
struct changed_zone {
  std::string name;
  std::optional<std::string> earlier;  // none: the earlier table had none, or no such zone
  std::optional<std::string> now;      // none: there is none now, or no such zone
  // The instant the earlier string first gives another local time than
  // the zone now, within the years; none when it never does there, or
  // there is nothing to hold it against.
  std::optional<std::int64_t> wrong_from;
};

// from --all --against: the earlier table, and what changed since.
struct earlier_table {
  std::string path;
  std::string version;
  std::vector<std::pair<std::string, std::optional<std::string>>> strings;  // its zones' POSIX strings, as read
  std::vector<changed_zone> changes;  // in the order of the zone names, once held against
  std::string error;                  // why the file can't be used; empty when it can
};

struct all_zones_result {
  std::string directory;
  std::string version;
  years range;
  std::vector<zone_row> rows;
  std::vector<timelib::problem> problems;  // why the directory couldn't be listed
  std::optional<earlier_table> against;
  std::optional<timelib::c_library> libc;  // --libc: POSIX strings only as it reads them as written
};

// The earlier table read for --against, before any zone is fitted: a file
// that can't be used is a usage error, found at once.
earlier_table read_earlier_table(const std::string& path, const platform& system);
// The zones whose POSIX string differs from the earlier table's, each with
// where the earlier string goes wrong against the zone now.
void hold_against(all_zones_result& result, earlier_table earlier, const platform& system);
all_zones_result compute_all_zones(const command_line& line, const platform& system, progress& shown);
std::string all_zones_text(const all_zones_result& result);
std::string all_zones_csv(const all_zones_result& result);
void all_zones_json(const all_zones_result& result, json_writer& json);
int all_zones_status(const all_zones_result& result);

// ---- convert -------------------------------------------------------------------------

struct converted {
  std::chrono::sys_seconds at;
  timelib::local_time_info local;     // in ZONE
  timelib::local_time_info to_local;  // in TO-ZONE, or universal time
};

struct convert_result {
  std::string time_text;
  std::optional<time_input> input;  // none when TIME can't be read
  std::string time_error;           // why not
  zone_reading zone;
  std::optional<zone_reading> to_zone;  // none: universal time
  timelib::local_kind kind = timelib::local_kind::unique;
  std::optional<timelib::choose> choice;
  std::optional<std::string> format;  // --format: each result as this pattern, and nothing else
  std::vector<converted> results;     // one, or two for a time not unique and no choice
};
convert_result compute_convert(const command_line& line, const platform& system);
std::string convert_text(const convert_result& result);
void convert_json(const convert_result& result, json_writer& json);
int convert_status(const convert_result& result);

// ---- compare ------------------------------------------------------------------------

// Two zones over the years asked: where they first part, and the seconds
// their local times (offset or daylight flag) differ, by the first zone's
// local years.
struct compare_result {
  zone_reading zone;
  zone_reading other;
  years range;
  timelib::disagreement apart;  // none first when they never part, or can't be compared
};
compare_result compute_compare(const command_line& line, const platform& system);
std::string compare_text(const compare_result& result);
void compare_json(const compare_result& result, json_writer& json);
int compare_status(const compare_result& result);

// ---- check --------------------------------------------------------------------------

// A stretch [from, to) in which the value's local time is `difference`
// seconds ahead of the machine's (behind when negative); never 0.
struct difference_period {
  std::int64_t from;
  std::int64_t to;
  std::int64_t difference;
  std::string reason;  // the changes that open and close it
};

struct check_result {
  zone_reading zone;
  std::int64_t now;
  std::optional<timelib::local_time_info> local_now;
  std::optional<timelib::transition> previous;
  std::optional<timelib::transition> next;
  machine_zone machine;
  timelib::zone machine_value;       // the machine's zone, or universal time
  std::optional<std::int64_t> time;  // what time() gives under the value; none for -1
  std::int64_t local_from;           // the machine's local years compared, as instants
  std::int64_t local_to;
  std::int64_t first_year;
  std::vector<difference_period> periods;
  bool agrees;
  years suggestion_years;
  std::optional<timelib::rule_fit> suggestion;
  std::optional<libc_result> libc;  // with --libc
};
check_result compute_check(const command_line& line, const platform& system);
std::string check_text(const check_result& result);
void check_json(const check_result& result, json_writer& json);
int check_status(const check_result& result);

// The machine's zone name for text: escaped, or "the machine's zone".
std::string machine_name_text(const machine_zone& machine);

}  // namespace tzcheck
