// SPDX-License-Identifier: MIT
// What tzcheck asks of the system, behind one seam so that tests can give a
// fixed clock, a chosen environment, a terminal or none, and files of their
// own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tzcheck {

struct platform {
  // The true universal time, seconds since 1970 (clock_gettime).
  std::function<std::int64_t()> now;
  // An environment variable; none when unset.
  std::function<std::optional<std::string>(const char* name)> environment;
  // Whether standard output is a terminal.
  std::function<bool()> output_is_terminal;
  // A regular file's whole contents; none when it is missing, not a regular
  // file, larger than a zone file can sensibly be, or unreadable.
  std::function<std::optional<std::string>(const std::string& path)> read_file;
  // Where a symbolic link points; none when the path is no link.
  std::function<std::optional<std::string>(const std::string& path)> read_link;
};

platform system_platform();

}  // namespace tzcheck
