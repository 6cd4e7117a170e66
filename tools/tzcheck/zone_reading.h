// SPDX-License-Identifier: MIT
// How tzcheck reads a zone operand, and TZ, into a zone: the one rule that
// every subcommand follows and tzcheck(1) states.
//
// An operand is read
//   1. with --posix, as a POSIX TZ string;
//   2. as a value of this library's grammar when it reads whole as one
//      (the library's own reading, as TZ would be read);
//   3. else as a zone name or a zone file's path, when one is found, or when
//      it starts with ":", or names something that is refused (a directory,
//      a file that is no zone file, too large, links that loop);
//   4. else as a POSIX TZ string, when it reads whole as one (with the one
//      mistake both grammars share, a sign that likely means east);
//   5. else as a zone name when it holds a "/" (there is no such zone);
//   6. else as a value of this library's grammar, with its problems.
// TZ from the environment is always read as this library's grammar, since
// that is what a program on the library does with it; a zone name or POSIX
// string there is a problem with a hint.
//
// Whichever reading is taken, the others the same text has are found too:
// "EST5EDT" is a value of this grammar, a zone file and a POSIX string, and
// the three give different local times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "timelib/zone.h"
#include "timelib/zone_clock.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/vocabulary.h"

namespace tzcheck {

// A problem, and whether its offset counts in the text or in a zone file.
struct found_problem {
  timelib::problem problem;
  bool in_file = false;
};

// Another reading of the same text than the one taken.
struct other_reading {
  source kind;
  std::optional<std::string> path;  // the zone file, for a zone name
  bool whole;                       // read whole, without a problem
  bool same;                        // the same local time as the reading taken, in the years compared
  // For a zone file that is there but gives no zone (one that can't be
  // read, a directory, no zone file): why.
  std::optional<timelib::problem> refusal = std::nullopt;
};

struct zone_reading {
  std::optional<std::string> text;  // the operand or TZ; none when TZ is unset
  source kind = source::tz;
  std::optional<timelib::zone> value;  // none when there is no zone: no such file, or a refusal
  std::optional<std::string> path;     // the zone file read or looked for
  std::vector<found_problem> problems;
  std::vector<other_reading> also;
  std::int64_t compared_from = 0;  // the years `same` covers
  std::int64_t compared_to = 0;

  bool whole() const { return value.has_value() && problems.empty(); }
};

// How far ahead a command looks by default: to the last year of 32-bit
// time, as the classic calls see it, or for a string a device keeps for
// years (posix), to 2100.
enum class horizon : std::uint8_t { classic, device };
inline constexpr std::int64_t last_classic_year = timelib::last_clock_year;
inline constexpr std::int64_t last_device_year = 2100;

// The years a command covers by default, and over which readings are
// compared and a hint's value is fitted: this year on, to the horizon. The
// one home of the default years: every command takes them from here.
years default_years(const platform& system, horizon reach = horizon::classic);

// Whether the two zones show the same offset and daylight flag at every
// instant of the years: what `same` says of another reading.
bool same_local_time(const timelib::zone& a, const timelib::zone& b, years span);

zone_reading read_operand(const std::string& text, bool force_posix, const platform& system);

// TZ of the environment, or the built-in rules when it is unset.
zone_reading read_environment(const platform& system);

// The operand when the command line has one, else TZ.
zone_reading read_zone(const std::optional<std::string>& operand, bool force_posix, const platform& system);

}  // namespace tzcheck
