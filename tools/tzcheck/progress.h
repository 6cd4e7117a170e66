// SPDX-License-Identifier: MIT
// Progress of a long run, on a terminal only: once a run has taken more
// than a second, a line on standard error says how far it is, rewritten in
// place, and cleared when the run ends. In a pipe or a file nothing is
// shown, so what a script reads never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/tzcheck/platform.h"

namespace tzcheck {

class progress {
 public:
  progress(const platform& system, std::string_view what);
  ~progress();
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;

  // `done` of `total` steps, the last one `item` (bytes from outside: shown escaped).
  void step(std::size_t done, std::size_t total, std::string_view item);

 private:
  const platform& system_;
  std::string what_;
  bool terminal_;
  std::int64_t started_;
  std::int64_t last_shown_ = 0;
  bool shown_ = false;
};

}  // namespace tzcheck
