// SPDX-License-Identifier: MIT
#include "tools/tzcheck/run.h"

#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/commands.h"

#ifndef TZCHECK_VERSION
#define TZCHECK_VERSION "unknown"
#endif

namespace tzcheck {

namespace {

constexpr const char* usage_text =
    "Usage: tzcheck [--json] [TZ-VALUE]\n"
    "  or:  tzcheck explain [--json] [TZ-VALUE]\n"
    "  or:  tzcheck transitions [--from YEAR] [--to YEAR] [--json] [TZ-VALUE]\n"
    "  or:  tzcheck calendar [--year YEAR] [--json] [TZ-VALUE]\n"
    "  or:  tzcheck posix [--from YEAR] [--to YEAR] [--json] [TZ-VALUE]\n"
    "  or:  tzcheck from [--from YEAR] [--to YEAR] [--json] ZONE\n";

constexpr const char* help_text =
    "Explain a TZ value of timelib's grammar and check it against this machine.\n"
    "TZ-VALUE defaults to the environment's TZ; unset or empty, it is the built-in rules.\n"
    "\n"
    "  (no subcommand)  explain the value, show the changes of time around now, and hold\n"
    "                   it against the machine's zone and clock (also: check)\n"
    "  explain          every part of the value in words, and each problem found in it\n"
    "  transitions      every change of time in the years (default: this year and the next)\n"
    "  calendar         the year's months, with daylight time and the change days marked\n"
    "  posix            the equivalent POSIX TZ string, checked for 1970 to 2037 by default\n"
    "  from             the value of this grammar for ZONE: a zone name such as\n"
    "                   Europe/Berlin, a zone file, or a POSIX TZ string; checked from\n"
    "                   this year to 2037 by default\n"
    "\n"
    "Options:\n"
    "      --json       write one JSON object instead of text\n"
    "      --from YEAR  first year (1 to 9999)\n"
    "      --to YEAR    last year (1 to 9999)\n"
    "      --year YEAR  the calendar's year (1 to 9999)\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Exit status: 0 when all is well, 1 when the check finds a problem, 2 for a usage error.\n"
    "Put \"--\" before a TZ-VALUE that starts with \"-\". See tzcheck(1).\n";

}  // namespace

run_result run(const std::vector<std::string>& arguments, const platform& system) {
  run_result result;
  const parsed_arguments parsed = parse_arguments(arguments);
  if (!parsed.line) {
    result.status = status_usage_error;
    result.errors = "tzcheck: " + parsed.error + "\nTry 'tzcheck --help' for more information.\n";
    return result;
  }
  const command_line& line = *parsed.line;
  if (line.help) {
    result.output = std::string(usage_text) + help_text;
    return result;
  }
  if (line.version) {
    result.output = "tzcheck (Varnel) " TZCHECK_VERSION "\n";
    return result;
  }
  switch (line.command) {
    case subcommand::check:
      result.status = run_check(line, system, result.output);
      break;
    case subcommand::explain:
      result.status = run_explain(line, system, result.output);
      break;
    case subcommand::transitions:
      result.status = run_transitions(line, system, result.output);
      break;
    case subcommand::calendar:
      result.status = run_calendar(line, system, result.output);
      break;
    case subcommand::posix:
      result.status = run_posix(line, system, result.output);
      break;
    case subcommand::from:
      result.status = run_from(line, system, result.output);
      break;
  }
  return result;
}

}  // namespace tzcheck
