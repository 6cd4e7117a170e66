// SPDX-License-Identifier: MIT
// The whole program on plain values: arguments in; report, messages and exit
// status out. main() only supplies the system and writes the results.
#pragma once

#include <string>
#include <vector>

#include "tools/tzcheck/platform.h"

namespace tzcheck {

// 0: done, nothing wrong; 1: the check found a problem; 2: a usage error.
inline constexpr int status_usage_error = 2;

struct run_result {
  int status = 0;
  std::string output;  // for standard output
  std::string errors;  // for standard error: "tzcheck: message" lines
};

run_result run(const std::vector<std::string>& arguments, const platform& system);

}  // namespace tzcheck
