// SPDX-License-Identifier: MIT
// The command line: a subcommand, options and operands, read with
// getopt_long. Options may come before or after the operands; "--" ends
// them, for an operand that starts with "-".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "timelib/c_library.h"
#include "timelib/zone_rules.h"

namespace tzcheck {

enum class subcommand { check, explain, transitions, calendar, posix, from, compare, convert, help };

// The subcommands, in the order the help lists them.
struct subcommand_entry {
  std::string_view name;
  subcommand command;
  std::string_view synopsis;  // what follows "tzcheck NAME"
  std::string_view summary;   // one line
};
std::span<const subcommand_entry> subcommands();
const subcommand_entry& entry_of(subcommand command);

struct command_line {
  subcommand command = subcommand::check;
  bool json = false;
  bool csv = false;    // from --all
  bool all = false;    // from
  bool posix = false;  // read the operand as a POSIX TZ string
  bool help = false;
  bool version = false;
  std::optional<timelib::choose> choice;   // convert: --earliest or --latest
  std::optional<std::string> format;       // convert: --format PATTERN (timelib/format.h)
  std::optional<std::int64_t> from_year;   // [1, 9999]
  std::optional<std::int64_t> to_year;     // [1, 9999]
  std::optional<std::int64_t> year;        // [1, 9999]
  std::optional<timelib::c_library> libc;  // explain, check: read the value as this C library does
  std::optional<std::string> against;      // from --all: an earlier table's JSON file
  std::vector<std::string> operands;       // after the subcommand's name
};

struct parsed_arguments {
  std::optional<command_line> line;  // none for a usage error
  std::string error;                 // the usage error, without the program's name
};

// arguments[0] is the program's name. Safe to call more than once in a
// process: getopt_long's state is reset first.
parsed_arguments parse_arguments(const std::vector<std::string>& arguments);

// The subcommand a mistyped word likely meant: one or two letters off, or
// the start of exactly one name; none for a word that means none.
std::optional<std::string_view> likely_subcommand(std::string_view word);

// The years a command covers: the options given, the defaults for the rest.
// When only one end is given and the other's default lies on its wrong
// side, the range is that one year.
struct years {
  std::int64_t first;
  std::int64_t last;
};
years years_of(const command_line& line, years defaults);

}  // namespace tzcheck
