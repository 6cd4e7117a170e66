// SPDX-License-Identifier: MIT
// The zone the machine is set to: /etc/localtime, read by the library's
// own zone-file reader, and the name of the zone it links to.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/zone_source.h"

namespace tzcheck {

inline constexpr const char* machine_zone_path = "/etc/localtime";

struct machine_zone {
  // The zone's name: the part of the link's target after "zoneinfo/"
  // ("Europe/Berlin"), else the target itself, else the file's own path; and
  // "UTC" when there is no usable zone file, as the machine's clock then
  // keeps universal time.
  std::string name;
  std::optional<std::string> file;  // the zone file, when usable
  std::optional<std::string> rule;  // the POSIX TZ string of its footer
  std::unique_ptr<zone_source> source;
};

machine_zone read_machine_zone(const platform& system);

// The zone directory: $TZDIR, else /usr/share/zoneinfo.
std::string zone_directory(const platform& system);

// A zone for `from`: a zone name of the zone directory, a path to a zone
// file (either may follow a ":"), or a POSIX TZ string, tried in that order.
struct found_zone {
  const char* kind = "";  // "zone file" or "POSIX TZ string"
  std::optional<std::string> path;
  std::unique_ptr<zone_source> source;
  std::string error;  // why there is none
};

found_zone find_zone(const std::string& zone, const platform& system);

}  // namespace tzcheck
