// SPDX-License-Identifier: MIT
#include "bench/zone_inputs.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace varnel_bench {

namespace {

using namespace std::chrono;

constexpr int first_year = 1996;
constexpr int last_year = 2037;

// The days the German clock changes: the last Sundays of March and October.
bool is_change_day(const year_month_day& date) {
  if (date.month() != March && date.month() != October) return false;
  // Sunday[last] resolves to a full date within that month: for March 2001 it is the 25th, so only
  // that day matches.
  return sys_days{date} == sys_days{date.year() / date.month() / Sunday[last]};
}

zone_inputs generate() {
  zone_inputs in{};
  std::mt19937_64 generator(20010909);
  const auto first = sys_seconds{sys_days{year{first_year} / January / 1}}.time_since_epoch().count();
  const auto end = sys_seconds{sys_days{year{last_year + 1} / January / 1}}.time_since_epoch().count();
  // The distribution includes both its bounds, hence end - 1: the last second drawn is 23:59:59 on
  // 31 December of last_year.
  std::uniform_int_distribution<std::int64_t> second(first, end - 1);

  // Instants and readings share one generator, so an added, dropped or reordered draw changes the
  // values that follow it.
  for (std::size_t i = 0; i < input_count; ++i) {
    const sys_seconds instant{seconds{second(generator)}};
    in.instants[i] = instant;
    in.libc_instants[i] = static_cast<std::time_t>(instant.time_since_epoch().count());

    // A reading: the same kind of draw, read as local time, off change days.
    std::int64_t reading = 0;
    // Drawing again, rather than shifting the reading, keeps the remaining days evenly likely.
    do {
      reading = second(generator);
    } while (is_change_day(year_month_day{sys_days{floor<days>(seconds{reading})}}));
    in.readings[i] = local_seconds{seconds{reading}};
    in.libc_readings[i] = broken_down(reading);
  }
  return in;
}

}  // namespace

std::tm broken_down(std::int64_t reading) {
  // floor, not truncation, keeps readings before 1970 right: -1 falls on day -1 with 86399 seconds
  // left, which is 1969-12-31 23:59:59.
  const auto day = floor<days>(seconds{reading});
  const year_month_day date{sys_days{day}};
  const hh_mm_ss<seconds> time_of_day{seconds{reading} - day};
  std::tm tm{};
  tm.tm_year = static_cast<int>(date.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  tm.tm_hour = static_cast<int>(time_of_day.hours().count());
  tm.tm_min = static_cast<int>(time_of_day.minutes().count());
  tm.tm_sec = static_cast<int>(time_of_day.seconds().count());
  // mktime then works out daylight time itself; 0 would declare a summer reading to be standard
  // time and move the result by the daylight shift.
  tm.tm_isdst = -1;
  return tm;
}

const zone_inputs& zone_value_inputs() {
  static const zone_inputs built = generate();
  return built;
}

}  // namespace varnel_bench
