// SPDX-License-Identifier: MIT
// What the library's classic time() returns: the machine's clock reading
// (its wall clock, in its own zone) taken as local time under TZ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "timelib/core/clock_reading.h"

namespace tzcheck {

// timelib::time() with TZ set to `value` (unset when none) and the clock
// reading `reading`; -1 when it has no answer. It goes through the
// process-wide settings and leaves them as this TZ sets them; the
// environment table is rebuilt from the process environment afterwards.
std::int32_t classic_time(const std::optional<std::string>& value, const timelib::clock_reading& reading);

}  // namespace tzcheck
