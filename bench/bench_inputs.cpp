// SPDX-License-Identifier: MIT
#include "bench/bench_inputs.h"

#include <climits>
#include <cstdint>
#include <random>

namespace varnel_bench {

namespace {

// Draws instants and local readings from one seeded generator, each turn of the loop filling slot
// i of all six arrays. The records are derived from the instant in the same slot, so a failing
// record can be named by its time.
constexpr std::int32_t two_days = 2 * 86400;

timelib::tm to_timelib(const std::tm& host) {
  return {host.tm_sec,  host.tm_min,  host.tm_hour, host.tm_mday, host.tm_mon,
          host.tm_year, host.tm_wday, host.tm_yday, host.tm_isdst};
}

bench_inputs generate() {
  bench_inputs in{};
  std::mt19937 generator(19970414);
  std::uniform_int_distribution<timelib::time_t> instant(two_days, INT32_MAX - two_days);
  std::uniform_int_distribution<int> year(71, 136);
  std::uniform_int_distribution<int> month(0, 11);
  // Stopping at 28 makes every drawn day exist in every month, February included.
  std::uniform_int_distribution<int> day(1, 28);
  std::uniform_int_distribution<int> hour(0, 23);
  std::uniform_int_distribution<int> minute_or_second(0, 59);

  for (std::size_t i = 0; i < input_count; ++i) {
    const timelib::time_t t = instant(generator);
    in.timelib_times[i] = t;
    in.libc_times[i] = t;

    std::tm record{};
    gmtime_r(&in.libc_times[i], &record);
    in.libc_records[i] = record;
    in.timelib_records[i] = to_timelib(record);

    std::tm reading{};
    reading.tm_year = year(generator);
    reading.tm_mon = month(generator);
    reading.tm_mday = day(generator);
    reading.tm_hour = hour(generator);
    reading.tm_min = minute_or_second(generator);
    reading.tm_sec = minute_or_second(generator);
    // Left at 0, this would declare standard time, and mktime would take a summer reading an hour
    // off.
    reading.tm_isdst = -1;
    in.libc_readings[i] = reading;
    in.timelib_readings[i] = to_timelib(reading);
  }
  return in;
}

}  // namespace

const bench_inputs& inputs() {
  // Built once, by the first call, which bears the whole cost of generate().
  static const bench_inputs built = generate();
  return built;
}

}  // namespace varnel_bench
