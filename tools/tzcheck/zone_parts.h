// SPDX-License-Identifier: MIT
// A zone's rules in words and as JSON, whatever it was read from: this
// library's grammar (names, offset, the nine numbers and where the rule
// came from), a POSIX TZ string, or a zone file's closing rule.
#pragma once

#include <string>

#include "timelib/zone.h"
#include "tools/tzcheck/json_writer.h"

namespace tzcheck {

// One labelled line each: standard time, daylight time, its start, end
// and, for this library's grammar, where its rule came from.
std::string zone_parts_text(const timelib::zone& zone);

// "standard", "daylight" (with "start", "end", "rule_origin") and "footer".
void write_zone_parts(const timelib::zone& zone, json_writer& json);

}  // namespace tzcheck
