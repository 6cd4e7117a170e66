// SPDX-License-Identifier: MIT
// The whole program on plain values: arguments in; report, messages and exit
// status out. main() only supplies the system and writes the results.
#pragma once

#include <string>
#include <vector>

#include "tools/tzcheck/platform.h"

namespace tzcheck {

struct run_result {
  int status = 0;      // 0: all well; 1: a problem found; 2: a usage error
  std::string output;  // for standard output
  std::string errors;  // for standard error: "tzcheck: message" lines
};

run_result run(const std::vector<std::string>& arguments, const platform& system);

}  // namespace tzcheck
