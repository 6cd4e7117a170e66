// SPDX-License-Identifier: MIT
// Seeded inputs for the conversions under a zone file, Europe/Berlin, shared
// by timelib, the C library, the date library and cctz, each in its own type,
// so all four convert the same values.
#pragma once

#include <cctz/civil_time.h>

#include <array>
#include <chrono>
#include <ctime>

#include "bench/bench_inputs.h"

namespace varnel_bench {

struct zone_file_inputs {
  // Instants from 1900-01-01 to 2100-12-31 universal time. Europe/Berlin's
  // file lists its transitions up to 2037, so about two thirds of them fall
  // among the transitions and the rest in years its footer's rule decides.
  std::array<std::chrono::sys_seconds, input_count> instants;  // timelib's, the date library's and cctz's type
  std::array<std::time_t, input_count> libc_instants;

  // The local time of each instant in Europe/Berlin; one in eight instead a
  // reading in the gap or the overlap of the first change of offset after
  // the instant, which no instant or two instants show.
  std::array<std::chrono::local_seconds, input_count> readings;  // timelib's and the date library's type
  std::array<std::tm, input_count> libc_readings;                // tm_isdst -1: "decide"
  std::array<cctz::civil_second, input_count> cctz_readings;
};

// Built on first use from a fixed seed, with cctz's reading of the zone file
// (an independent one) for the local times and the changes of offset.
const zone_file_inputs& zone_file_value_inputs();

}  // namespace varnel_bench
