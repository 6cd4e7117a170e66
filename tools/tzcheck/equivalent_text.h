// SPDX-License-Identifier: MIT
// How `posix` and `from` report the string they found: text lines and the
// JSON fields "exact", "differs" and "notes".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tzcheck/json_writer.h"

namespace tzcheck {

// "1971, 1976 and 1982"; a run of three or more as "1970 to 1995".
std::string years_text(const std::vector<std::int64_t>& years);

// "the same local time at every instant from 2026 to 2037", or where it
// differs.
std::string verdict_text(bool exact, const std::vector<std::int64_t>& differs, std::int64_t first_year,
                         std::int64_t last_year);

void write_verdict_json(bool exact, const std::vector<std::int64_t>& differs, const std::vector<std::string>& notes,
                        json_writer& json);

}  // namespace tzcheck
