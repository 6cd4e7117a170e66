// SPDX-License-Identifier: MIT
// The first load of a zone in a new process, one library at a time: reads
// Europe/Berlin (or the zone named second) and converts one instant with
// it, as a program's first conversion in a zone does. Timed as whole
// processes with hyperfine, and counted with callgrind around the load:
//
//   hyperfine -N --warmup 100 --runs 2000 'build/bench/bench/first_load timelib' 'build/bench/bench/first_load libc'
//   valgrind --tool=callgrind --toggle-collect='load_with_timelib*' build/bench/bench/first_load timelib
//   valgrind --tool=callgrind --toggle-collect='load_with_libc*' build/bench/bench/first_load libc

#include <cctz/time_zone.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "timelib/zone.h"
#include "timelib/zone_cache.h"
#include "timelib/zone_database.h"

namespace {

constexpr std::time_t instant = 1'000'000'000;

// Kept apart and out of line, so that callgrind can count each alone.
[[gnu::noinline]] long load_with_timelib(const char* name) {
  const timelib::loaded_zone berlin = timelib::load_zone(name);
  return berlin.value ? berlin.value->to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}}).offset.count()
                      : -1;
}

[[gnu::noinline]] long load_with_cache(const char* name) {
  const timelib::loaded_zone& berlin = timelib::shared_zone_cache().find(name);
  return berlin.value ? berlin.value->to_local(std::chrono::sys_seconds{std::chrono::seconds{instant}}).offset.count()
                      : -1;
}

[[gnu::noinline]] long load_with_libc(const char* name) {
  setenv("TZ", (std::string(":") + name).c_str(), 1);
  tzset();
  std::tm local{};
  return localtime_r(&instant, &local) != nullptr ? local.tm_gmtoff : -1;
}

[[gnu::noinline]] long load_with_cctz(const char* name) {
  cctz::time_zone zone;
  if (!cctz::load_time_zone(name, &zone)) return -1;
  return zone.lookup(std::chrono::system_clock::from_time_t(instant)).offset;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string side = argc > 1 ? argv[1] : "";
  const char* name = argc > 2 ? argv[2] : "Europe/Berlin";
  long offset = -1;
  if (side == "timelib")
    offset = load_with_timelib(name);
  else if (side == "cache")
    offset = load_with_cache(name);
  else if (side == "libc")
    offset = load_with_libc(name);
  else if (side == "cctz")
    offset = load_with_cctz(name);
  else {
    std::fputs("usage: first_load timelib|cache|libc|cctz [zone]\n", stderr);
    return 2;
  }
  return offset == 7200 || argc > 2 ? 0 : 1;
}
