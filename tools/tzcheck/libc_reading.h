// SPDX-License-Identifier: MIT
// --libc NAME: how a device's C library reads the value (explain, check):
// as written, or what it gets instead and the local time it then shows,
// with the reasons.
#pragma once

#include <optional>
#include <string>

#include "timelib/c_library.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/zone_reading.h"

namespace tzcheck {

struct libc_result {
  timelib::c_library library;
  std::string value;  // what the device's TZ holds: the operand or TZ as given
  timelib::c_library_reading reading;
  std::optional<std::string> path;                    // the zone file a library reads, for outcome zone_file
  std::optional<timelib::local_time_info> shown_now;  // what the library shows now; none when unknown
};

// None without --libc, or without a value to read (TZ unset).
std::optional<libc_result> compute_libc(const command_line& line, const zone_reading& zone, const platform& system);

// "As newlib 3.3.0 reads it ..." and the problems, with carets.
std::string libc_text(const libc_result& result);

// "libc": {"name", "version", "as_written", "outcome", "reads_as", "path", "now", "problems"}
void write_libc(const std::optional<libc_result>& result, json_writer& json);

}  // namespace tzcheck
