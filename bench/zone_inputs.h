// SPDX-License-Identifier: MIT
// Seeded inputs for the zone value's conversions, shared by the zone value,
// the C library and the date library, so all three convert the same values.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "bench/bench_inputs.h"

namespace varnel_bench {

struct zone_inputs {
  // Instants from 1996-01-01 to 2037-12-31 universal time: since 1996 the
  // German rules are those of Europe/Berlin's zone file (before, daylight
  // time ended in September), and the file lists its changes up to 2037.
  std::array<std::chrono::sys_seconds, input_count> instants;  // the zone value's and the date library's type
  std::array<std::time_t, input_count> libc_instants;

  // Local readings in the same years, none on a day the clock changes (the
  // last Sunday of March and of October), so that each is shown by exactly
  // one instant and every library must give the same one.
  std::array<std::chrono::local_seconds, input_count> readings;
  std::array<std::tm, input_count> libc_readings;  // tm_isdst -1: "decide"
};

// Built on first use from a fixed seed; the same on every run.
const zone_inputs& zone_value_inputs();

// A local reading, in seconds since 1970 as if local time were universal, as
// mktime() takes it: the date and time of day, tm_isdst -1.
std::tm broken_down(std::int64_t reading);

}  // namespace varnel_bench
