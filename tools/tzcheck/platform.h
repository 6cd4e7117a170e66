// SPDX-License-Identifier: MIT
// What tzcheck asks of the system, behind one seam, so that tests and the
// fuzz target can give a fixed clock, an environment, a terminal or none,
// and zones, a machine zone and a zone directory of their own. The real
// one reads zones through the library alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace tzcheck {

// The zone the machine is set to, read as its clock reads it, and its name.
struct machine_zone {
  timelib::loaded_zone loaded;
  timelib::machine_zone_name name;
};

struct platform {
  // The true universal time, seconds since 1970 (clock_gettime).
  std::function<std::int64_t()> now;
  // An environment variable; none when unset.
  std::function<std::optional<std::string>(const char* name)> environment;
  // Whether standard output, and standard error, is a terminal.
  std::function<bool()> output_is_terminal;
  std::function<bool()> errors_is_terminal;
  // A steady clock, milliseconds, for how long a run has taken.
  std::function<std::int64_t()> milliseconds;
  // Writes to standard error at once, for progress on a terminal.
  std::function<void(std::string_view text)> show_progress;
  // timelib::load_zone(), name_machine_zone() with load_machine_zone(),
  // list_zones() and zone_directory().
  std::function<timelib::loaded_zone(std::string_view name)> load_zone;
  std::function<machine_zone()> read_machine_zone;
  std::function<timelib::zone_listing()> list_zones;
  std::function<std::string()> zone_directory;
  // A file's bytes, up to `limit`; none when it can't be read or is larger,
  // with the reason in `error`.
  std::function<std::optional<std::string>(const std::string& path, std::size_t limit, std::string& error)> read_file;
};

platform system_platform();

}  // namespace tzcheck
