// SPDX-License-Identifier: MIT
// The TZ value a command looks at: its operand, else the environment's TZ,
// read by parse_zone() as tzset() would read it in a fresh process.
#pragma once

#include <optional>
#include <string>

#include "timelib/zone.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/platform.h"

namespace tzcheck {

struct tz_value {
  std::optional<std::string> text;  // none: TZ is unset
  timelib::parsed_zone parsed;
};

tz_value read_value(const command_line& line, const platform& system);

// "TZ value "CET-1"", "TZ is not set", "TZ is empty".
std::string value_heading(const tz_value& value);

// Each problem: the value, carets under the bytes concerned, the message.
// Nothing when the value was read whole.
std::string problems_text(const tz_value& value);

// "value" (a string, or null when TZ is unset) and "problems".
void write_value_json(const tz_value& value, json_writer& json);

// A byte string for a shell: in single quotes when it is printable ASCII,
// else in bash's $'...' with escapes.
std::string shell_quoted(std::string_view bytes);

}  // namespace tzcheck
