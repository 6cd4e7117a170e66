// SPDX-License-Identifier: MIT
// Seeded random inputs shared by both sides of every benchmark pair, so that
// timelib and the C library convert exactly the same values.
#pragma once

#include <array>
#include <cstddef>
#include <ctime>

#include "timelib/timelib.h"

namespace varnel_bench {

// A power of two, so the next input is picked with a mask: too many values
// for a branch predictor to learn the sequence, few enough to stay in cache.
inline constexpr std::size_t input_count = 4096;
inline constexpr std::size_t input_mask = input_count - 1;

// Each array holds the same values in the two libraries' types.
struct bench_inputs {
  // Instants from 1970-01-03 to 2038-01-17, so that no local time under a
  // zone up to a day from universal time leaves timelib's range.
  std::array<timelib::time_t, input_count> timelib_times;
  std::array<std::time_t, input_count> libc_times;

  // The universal time of those instants, for asctime.
  std::array<timelib::tm, input_count> timelib_records;
  std::array<std::tm, input_count> libc_records;

  // Local readings, 1971 to 2036, days 1 to 28, tm_isdst -1 ("decide"), for
  // local_tm_to_time and mktime.
  std::array<timelib::tm, input_count> timelib_readings;
  std::array<std::tm, input_count> libc_readings;
};

// Built on first use from a fixed seed; the same on every run.
const bench_inputs& inputs();

}  // namespace varnel_bench
