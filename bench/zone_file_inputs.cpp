// SPDX-License-Identifier: MIT
#include "bench/zone_file_inputs.h"

#include <cctz/time_zone.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "bench/zone_inputs.h"
#include "bench/zones.h"

namespace varnel_bench {

namespace {

using namespace std::chrono;

constexpr int first_year = 1900;
constexpr int last_year = 2100;

std::int64_t count(const cctz::civil_second& local) {
  return (local - cctz::civil_second(1970, 1, 1, 0, 0, 0));
}

// A reading no instant shows, or two show: inside the stretch of local time
// that the first change of offset after `instant` skips or repeats. A
// change of name or daylight flag alone moves no reading and is passed by.
bool reading_at_change(const cctz::time_zone& zone, sys_seconds instant, std::mt19937_64& generator,
                       std::int64_t& reading) {
  cctz::time_zone::civil_transition change{};
  for (int tries = 0; tries < 8 && zone.next_transition(instant, &change); ++tries) {
    const std::int64_t from = count(change.from);
    const std::int64_t to = count(change.to);
    if (from != to) {
      // Skipped: [from, to); repeated: [to, from).
      std::uniform_int_distribution<std::int64_t> within(from < to ? from : to, (from < to ? to : from) - 1);
      reading = within(generator);
      return true;
    }
    instant = zone.lookup(change.to).trans;
  }
  return false;
}

zone_file_inputs generate() {
  zone_file_inputs in{};
  const cctz::time_zone& berlin = german_cctz_zone();
  std::mt19937_64 generator(19160430);
  const auto first = sys_seconds{sys_days{year{first_year} / January / 1}}.time_since_epoch().count();
  const auto end = sys_seconds{sys_days{year{last_year + 1} / January / 1}}.time_since_epoch().count();
  std::uniform_int_distribution<std::int64_t> second(first, end - 1);
  std::uniform_int_distribution<int> eighth(0, 7);

  for (std::size_t i = 0; i < input_count; ++i) {
    const sys_seconds instant{seconds{second(generator)}};
    in.instants[i] = instant;
    in.libc_instants[i] = static_cast<std::time_t>(instant.time_since_epoch().count());

    std::int64_t reading = count(berlin.lookup(instant).cs);
    if (eighth(generator) == 0) reading_at_change(berlin, instant, generator, reading);
    in.readings[i] = local_seconds{seconds{reading}};
    in.libc_readings[i] = broken_down(reading);
    in.cctz_readings[i] = cctz::civil_second(1970, 1, 1, 0, 0, 0) + reading;
  }
  return in;
}

}  // namespace

const zone_file_inputs& zone_file_value_inputs() {
  static const zone_file_inputs built = generate();
  return built;
}

}  // namespace varnel_bench
