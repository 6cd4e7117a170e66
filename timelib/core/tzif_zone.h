// SPDX-License-Identifier: MIT
// A zone file made a zone value, for the readers of zone files by name and
// of the machine's zone.
#pragma once

#include <string_view>
#include <vector>

#include "timelib/core/transition_table.h"
#include "timelib/core/tzif_reader.h"
#include "timelib/zone.h"

namespace timelib::detail {

// The sound part of a read file as a table of transitions.
shared_table build_transition_table(const tzif_view& view);

// Reads `bytes` as a zone file into `value`, its problems put into words and
// added to `problems`. False, with `value` untouched, when nothing of it is
// usable.
bool read_tzif_zone(std::string_view bytes, zone& value, std::vector<problem>& problems);

// Universal time, named "UTC": what a clock without a usable zone keeps.
zone universal_time();

}  // namespace timelib::detail
