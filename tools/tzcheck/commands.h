// SPDX-License-Identifier: MIT
// The subcommands. Each writes its report, text or JSON, to `output` and
// returns the exit status: 0, or 1 when it finds a problem (a value not read
// whole, a value that disagrees with the machine, no exact equivalent).
#pragma once

#include <string>

#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/platform.h"

namespace tzcheck {

int run_check(const command_line& line, const platform& system, std::string& output);
int run_explain(const command_line& line, const platform& system, std::string& output);
int run_transitions(const command_line& line, const platform& system, std::string& output);
int run_calendar(const command_line& line, const platform& system, std::string& output);
int run_posix(const command_line& line, const platform& system, std::string& output);
int run_from(const command_line& line, const platform& system, std::string& output);

}  // namespace tzcheck
