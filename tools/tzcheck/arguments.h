// SPDX-License-Identifier: MIT
// The command line: a subcommand, options and one operand, read with
// getopt_long. Options may come before or after the operands; "--" ends
// them, for a TZ value that starts with "-".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tzcheck {

enum class subcommand { check, explain, transitions, calendar, posix, from };

struct command_line {
  subcommand command = subcommand::check;
  bool json = false;
  bool help = false;
  bool version = false;
  std::optional<std::int64_t> from_year;  // [1, 9999]
  std::optional<std::int64_t> to_year;    // [1, 9999]
  std::optional<std::int64_t> year;       // [1, 9999]
  // The TZ value, or for `from` the zone; none when left out.
  std::optional<std::string> operand;
};

struct parsed_arguments {
  std::optional<command_line> line;  // none for a usage error
  std::string error;                 // the usage error, without the program's name
};

// arguments[0] is the program's name. Safe to call more than once in a
// process: getopt_long's state is reset first.
parsed_arguments parse_arguments(const std::vector<std::string>& arguments);

// The years a command covers: the options given, the defaults for the rest.
// When only one end is given and the other's default lies on its wrong
// side, the range is that one year.
struct year_range {
  std::int64_t first;
  std::int64_t last;
};
year_range years_of(const command_line& line, year_range defaults);

}  // namespace tzcheck
