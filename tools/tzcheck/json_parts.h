// SPDX-License-Identifier: MIT
// The JSON objects several commands share: a zone's reading, a local time,
// a change of time, a fitted rule and its runs of years.
#pragma once

#include <optional>
#include <vector>

#include "timelib/agreement.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/zone_reading.h"

namespace tzcheck {

// {"value", "source", "path", "usable", "problems", "also"} under `key`.
void write_reading(field key, const zone_reading& reading, json_writer& json);

// {"offset", "length", "code", "message", "in"}
void write_problem(const timelib::problem& problem, bool in_file, json_writer& json);

// "local", "utc_offset", "daylight", "name", into the object being written.
void write_local_fields(const timelib::local_time_info& local, json_writer& json);
void write_local(field key, const timelib::local_time_info& local, json_writer& json);

// {"at", "utc", "before", "after"}
void write_transition(const timelib::transition& change, json_writer& json);
void write_optional_transition(field key, const std::optional<timelib::transition>& change, json_writer& json);

// [{"first", "last"}, ...] under `key`.
void write_year_runs(field key, const std::vector<timelib::year_range>& runs, json_writer& json);

// The text under `text_key` (null without a fit), "exact", "exact_years",
// "exact_count" and "names".
void write_fit(field text_key, const std::optional<timelib::rule_fit>& fit, std::int64_t first_year,
               std::int64_t last_year, json_writer& json);

// "2026-03-29T01:00:00Z"
std::string utc_text(std::int64_t instant);

}  // namespace tzcheck
