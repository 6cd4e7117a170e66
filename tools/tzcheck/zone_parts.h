// SPDX-License-Identifier: MIT
// Every part of a zone in words, and as the "standard" and "daylight" JSON
// objects: names, offsets, the daylight-saving rule and where it comes from.
#pragma once

#include <cstdint>
#include <string>

#include "timelib/zone.h"
#include "tools/tzcheck/json_writer.h"

namespace tzcheck {

// The parts, one to a line, and the changes of time of `year`.
std::string zone_parts_text(const timelib::zone& zone, std::int64_t year);

// "standard": {"name", "utc_offset"}, "daylight": {"name", "utc_offset",
// "shift", "start", "end", "rule_origin"} or null.
void write_zone_parts_json(const timelib::zone& zone, json_writer& json);

}  // namespace tzcheck
