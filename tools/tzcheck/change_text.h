// SPDX-License-Identifier: MIT
// A zone's local time at an instant, and its changes of time, as a line of
// text and as JSON.
#pragma once

#include <string>

#include "timelib/zone.h"
#include "tools/tzcheck/json_writer.h"

namespace tzcheck {

// The name the zone shows for a local time.
std::string_view name_of(const timelib::zone& zone, const timelib::local_time_info& local);

// "2026-03-29 03:00:00 CDT +02:00"
std::string local_text(const timelib::zone& zone, const timelib::local_time_info& local);

// "daylight time starts", "daylight time ends", or for a change between two
// daylight states, "the clock changes".
std::string change_words(const timelib::transition& change);

// "2026-03-29 01:00:00 UTC  2026-03-29 01:59:59 CET +01:00 -> 03:00:00 CDT
// +02:00  daylight time starts": the local time after the change has its
// date only when it is another day.
std::string transition_text(const timelib::zone& zone, const timelib::transition& change);

// "2026-03-29  01:59:59 CET -> 03:00:00 CDT  daylight time starts": the
// local date, the local time just before the change and at it.
std::string change_summary(const timelib::zone& zone, const timelib::transition& change);

// "local", "utc_offset", "daylight", "name", into the object being written.
void write_local_fields(const timelib::zone& zone, const timelib::local_time_info& local, json_writer& json);

// {"local", "utc_offset", "daylight", "name"}
void write_local_json(const timelib::zone& zone, const timelib::local_time_info& local, json_writer& json);

// {"at", "utc", "before", "after"}
void write_transition_json(const timelib::zone& zone, const timelib::transition& change, json_writer& json);

}  // namespace tzcheck
