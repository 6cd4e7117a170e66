// SPDX-License-Identifier: MIT
// timelib against the C library, operation by operation.
//
// Each operation is a pair, <operation>/timelib and <operation>/libc, in the
// same run, on the same seeded inputs (bench_inputs.h), each side in the same
// zone (zones.h). Before timing, every benchmark checks that the two sides
// give the same answers on those inputs (agreement.h); a pair that disagrees
// is marked failed and the program exits with status 1.
//
// The zone value's conversions, to_local and to_sys, are timed three ways:
// <operation>/zone, <operation>/libc and <operation>/date, the last through
// the date library's reading of the system's zone files (zone_inputs.h).
// The same rules read from a POSIX string, to_local_posix/timelib, are timed
// beside to_local/zone. Under a zone file, Europe/Berlin, the conversions
// to_local_tzif and to_sys_tzif are timed against the C library, the date
// library and cctz (zone_file_inputs.h), and loading the file against the
// date library's loading of it.
//
// A zone asked for again by name, cached_zone, is timed through the shared
// zone cache against cctz's load_time_zone, which keeps what it loaded. The
// same conversions over 2^20 random inputs, and a row per shape of zone
// beside the floor, are in shape_bench.cpp.
//
// Times as text, formatting and RFC 3339 reading, are timed against the C
// library and the date library in time_text_bench.cpp.
//
// Per iteration both sides do the same work: pick the next input with a
// mask, make one call, and keep its result from being optimised away.

#include <benchmark/benchmark.h>
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <date/tz.h>
#include <date/tz_private.h>  // completes date::time_zone, so that load_zone/date can make and drop one

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/agreement.h"
#include "bench/bench_inputs.h"
#include "bench/shape_bench.h"
#include "bench/time_text_bench.h"
#include "bench/zone_file_inputs.h"
#include "bench/zone_inputs.h"
#include "bench/zones.h"
#include "timelib/classic/internal.h"
#include "timelib/timelib.h"
#include "timelib/zone.h"
#include "timelib/zone_cache.h"
#include "timelib/zone_database.h"

namespace {

using varnel_bench::input_mask;
using varnel_bench::inputs;
using varnel_bench::zone_pair;

bool any_disagreement = false;

bool sides_agree(benchmark::State& state, const std::string& problem) {
  if (problem.empty()) return true;
  any_disagreement = true;
  state.SkipWithError(problem.c_str());
  return false;
}

// Both sides, because the check compares them, and every benchmark sets its
// own zone: benchmarks may run in any order, even interleaved.
void use_zone(const zone_pair& zone) {
  varnel_bench::use_timelib_zone(zone);
  varnel_bench::use_libc_zone(zone);
}

// ---- gmtime ------------------------------------------------------------------

void gmtime_timelib(benchmark::State& state) {
  use_zone(varnel_bench::universal_zone);
  if (!sides_agree(state, varnel_bench::gmtime_disagreement())) return;
  const auto& times = inputs().timelib_times;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(timelib::gmtime(&times[next++ & input_mask]));
}

void gmtime_libc(benchmark::State& state) {
  use_zone(varnel_bench::universal_zone);
  if (!sides_agree(state, varnel_bench::gmtime_disagreement())) return;
  const auto& times = inputs().libc_times;
  std::tm out{};
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gmtime_r(&times[next++ & input_mask], &out));
}

// ---- localtime -----------------------------------------------------------------

void localtime_timelib(benchmark::State& state, const zone_pair& zone) {
  use_zone(zone);
  if (!sides_agree(state, varnel_bench::localtime_disagreement())) return;
  const auto& times = inputs().timelib_times;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(timelib::localtime(&times[next++ & input_mask]));
}

void localtime_libc(benchmark::State& state, const zone_pair& zone) {
  use_zone(zone);
  if (!sides_agree(state, varnel_bench::localtime_disagreement())) return;
  const auto& times = inputs().libc_times;
  std::tm out{};
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(localtime_r(&times[next++ & input_mask], &out));
}

// ---- local time to calendar time ---------------------------------------------------

// Both calls rewrite their argument, so each iteration converts a fresh copy.
void local_tm_to_time_timelib(benchmark::State& state) {
  use_zone(varnel_bench::german_zone);
  if (!sides_agree(state, varnel_bench::local_tm_to_time_disagreement())) return;
  const auto& readings = inputs().timelib_readings;
  std::size_t next = 0;
  for (auto _ : state) {
    timelib::tm reading = readings[next++ & input_mask];
    benchmark::DoNotOptimize(timelib::local_tm_to_time(&reading));
  }
}

void local_tm_to_time_libc(benchmark::State& state) {
  use_zone(varnel_bench::german_zone);
  if (!sides_agree(state, varnel_bench::local_tm_to_time_disagreement())) return;
  const auto& readings = inputs().libc_readings;
  std::size_t next = 0;
  for (auto _ : state) {
    std::tm reading = readings[next++ & input_mask];
    benchmark::DoNotOptimize(std::mktime(&reading));
  }
}

// ---- asctime -------------------------------------------------------------------

void asctime_timelib(benchmark::State& state) {
  if (!sides_agree(state, varnel_bench::asctime_disagreement())) return;
  const auto& records = inputs().timelib_records;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(timelib::asctime(&records[next++ & input_mask]));
}

void asctime_libc(benchmark::State& state) {
  if (!sides_agree(state, varnel_bench::asctime_disagreement())) return;
  const auto& records = inputs().libc_records;
  char text[26];
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(asctime_r(&records[next++ & input_mask], text));
}

// ---- tzset ---------------------------------------------------------------------

// The two zones tzset alternates between, so that every call parses a value
// other than the one in force.
const zone_pair tzset_zones[2] = {varnel_bench::builtin_spelled_out_zone, varnel_bench::german_zone};

// Each zone, set on both sides, must convert alike: then both parsed it.
std::string tzset_disagreement() {
  for (const zone_pair& zone : tzset_zones) {
    use_zone(zone);
    if (std::string problem = varnel_bench::localtime_disagreement(); !problem.empty()) return problem;
  }
  return {};
}

// Both sides pay for changing the environment and then for parsing it. The C
// library takes a new TZ through setenv; timelib, which reads the environment
// only at start-up, through fill_environment_table with a list built
// beforehand, of the same length as the C library's environment.
void tzset_timelib(benchmark::State& state) {
  if (!sides_agree(state, tzset_disagreement())) return;
  const std::vector<const char*> environments[2] = {varnel_bench::environment_with(tzset_zones[0].timelib_entry),
                                                    varnel_bench::environment_with(tzset_zones[1].timelib_entry)};
  std::size_t next = 0;
  for (auto _ : state) {
    timelib::fill_environment_table(environments[next++ & 1].data());
    timelib::tzset();
  }
}

void tzset_libc(benchmark::State& state) {
  if (!sides_agree(state, tzset_disagreement())) return;
  std::size_t next = 0;
  for (auto _ : state) {
    setenv("TZ", tzset_zones[next++ & 1].posix_value, 1);
    tzset();
  }
}

// ---- the zone value: universal to local time ---------------------------------------

// Only the C library's side needs the zone set; the other two hold theirs.
void to_local_zone(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_value_zone);
  if (!sides_agree(state, varnel_bench::to_local_disagreement())) return;
  const timelib::zone& german = varnel_bench::german_zone_value();
  const auto& instants = varnel_bench::zone_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(german.to_local(instants[next++ & input_mask]));
}

void to_local_libc(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_value_zone);
  if (!sides_agree(state, varnel_bench::to_local_disagreement())) return;
  const auto& instants = varnel_bench::zone_value_inputs().libc_instants;
  std::tm out{};
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(localtime_r(&instants[next++ & input_mask], &out));
}

void to_local_date(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_value_zone);
  if (!sides_agree(state, varnel_bench::to_local_disagreement())) return;
  const date::time_zone* berlin = varnel_bench::german_date_zone();
  const auto& instants = varnel_bench::zone_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(berlin->to_local(instants[next++ & input_mask]));
}

// ---- the zone value: local to universal time ---------------------------------------

void to_sys_zone(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_value_zone);
  if (!sides_agree(state, varnel_bench::to_sys_disagreement())) return;
  const timelib::zone& german = varnel_bench::german_zone_value();
  const auto& readings = varnel_bench::zone_value_inputs().readings;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(german.to_sys(readings[next++ & input_mask], timelib::choose::earliest));
  }
}

// mktime rewrites its argument, so each iteration converts a fresh copy.
void to_sys_libc(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_value_zone);
  if (!sides_agree(state, varnel_bench::to_sys_disagreement())) return;
  const auto& readings = varnel_bench::zone_value_inputs().libc_readings;
  std::size_t next = 0;
  for (auto _ : state) {
    std::tm reading = readings[next++ & input_mask];
    benchmark::DoNotOptimize(std::mktime(&reading));
  }
}

void to_sys_date(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_value_zone);
  if (!sides_agree(state, varnel_bench::to_sys_disagreement())) return;
  const date::time_zone* berlin = varnel_bench::german_date_zone();
  const auto& readings = varnel_bench::zone_value_inputs().readings;
  std::size_t next = 0;
  for (auto _ : state) {
    const date::local_seconds reading{readings[next++ & input_mask].time_since_epoch()};
    benchmark::DoNotOptimize(berlin->to_sys(reading, date::choose::earliest));
  }
}

// ---- the same rules read from a POSIX string ---------------------------------------

void to_local_posix_timelib(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_posix_rules);
  if (!sides_agree(state, varnel_bench::to_local_posix_disagreement())) return;
  const timelib::zone& german = varnel_bench::german_posix_zone_value();
  const auto& instants = varnel_bench::zone_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(german.to_local(instants[next++ & input_mask]));
}

// ---- a zone file: universal to local time --------------------------------------------

// Every side holds Europe/Berlin's zone file: timelib's load_zone(), the C
// library's TZ=":Europe/Berlin", the date library's locate_zone() and cctz's
// load_time_zone(), each made before the loop.
void to_local_tzif_timelib(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_local_zone_file_disagreement())) return;
  const timelib::zone& berlin = varnel_bench::german_file_zone_value();
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(berlin.to_local(instants[next++ & input_mask]));
}

void to_local_tzif_libc(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_local_zone_file_disagreement())) return;
  const auto& instants = varnel_bench::zone_file_value_inputs().libc_instants;
  std::tm out{};
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(localtime_r(&instants[next++ & input_mask], &out));
}

void to_local_tzif_date(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_local_zone_file_disagreement())) return;
  const date::time_zone* berlin = varnel_bench::german_date_zone();
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(berlin->to_local(instants[next++ & input_mask]));
}

// cctz's lookup gives what timelib's to_local gives: the local time, the
// offset, the daylight flag and the name.
void to_local_tzif_cctz(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_local_zone_file_disagreement())) return;
  const cctz::time_zone& berlin = varnel_bench::german_cctz_zone();
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(berlin.lookup(instants[next++ & input_mask]));
}

// ---- a zone file: local to universal time --------------------------------------------

void to_sys_tzif_timelib(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_sys_zone_file_disagreement())) return;
  const timelib::zone& berlin = varnel_bench::german_file_zone_value();
  const auto& readings = varnel_bench::zone_file_value_inputs().readings;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(berlin.to_sys(readings[next++ & input_mask], timelib::choose::earliest));
  }
}

// mktime rewrites its argument, so each iteration converts a fresh copy.
void to_sys_tzif_libc(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_sys_zone_file_disagreement())) return;
  const auto& readings = varnel_bench::zone_file_value_inputs().libc_readings;
  std::size_t next = 0;
  for (auto _ : state) {
    std::tm reading = readings[next++ & input_mask];
    benchmark::DoNotOptimize(std::mktime(&reading));
  }
}

void to_sys_tzif_date(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_sys_zone_file_disagreement())) return;
  const date::time_zone* berlin = varnel_bench::german_date_zone();
  const auto& readings = varnel_bench::zone_file_value_inputs().readings;
  std::size_t next = 0;
  for (auto _ : state) {
    const date::local_seconds reading{readings[next++ & input_mask].time_since_epoch()};
    benchmark::DoNotOptimize(berlin->to_sys(reading, date::choose::earliest));
  }
}

// cctz's lookup gives the instants with the offsets before and after a
// change; the earliest is picked as timelib's choose::earliest picks it.
void to_sys_tzif_cctz(benchmark::State& state) {
  varnel_bench::use_libc_zone(varnel_bench::german_zone_file_tz);
  if (!sides_agree(state, varnel_bench::to_sys_zone_file_disagreement())) return;
  const cctz::time_zone& berlin = varnel_bench::german_cctz_zone();
  const auto& readings = varnel_bench::zone_file_value_inputs().cctz_readings;
  std::size_t next = 0;
  for (auto _ : state) {
    const cctz::time_zone::civil_lookup found = berlin.lookup(readings[next++ & input_mask]);
    benchmark::DoNotOptimize(found.kind == cctz::time_zone::civil_lookup::SKIPPED ? found.post : found.pre);
  }
}

// ---- loading a zone file -------------------------------------------------------------

// Each side reads and parses Europe/Berlin's file afresh and converts one
// instant with it. timelib: load_zone() reads the file whole and builds the
// zone's table; then one to_local(). The date library: locate_zone() only
// finds a zone in the database it listed at its first call, and a zone's
// file is read at its first conversion, once; so each iteration makes a
// zone as that database makes each of its own, from the name, and its first
// to_local() reads and parses the file. Both then free what they built.
void load_zone_timelib(benchmark::State& state) {
  if (!sides_agree(state, varnel_bench::load_zone_disagreement())) return;
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  std::size_t next = 0;
  for (auto _ : state) {
    const timelib::loaded_zone berlin = timelib::load_zone(varnel_bench::german_zone_file);
    benchmark::DoNotOptimize(berlin.value->to_local(instants[next++ & input_mask]));
  }
}

void load_zone_date(benchmark::State& state) {
  if (!sides_agree(state, varnel_bench::load_zone_disagreement())) return;
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  const std::string name = varnel_bench::german_zone_file;
  std::size_t next = 0;
  for (auto _ : state) {
    const date::time_zone berlin(name, date::detail::undocumented{});
    benchmark::DoNotOptimize(berlin.to_local(instants[next++ & input_mask]));
  }
}

// For reference, not a side: the system calls that reading the file as
// load_zone() does takes, and nothing else: open it without blocking, make
// sure it is a regular file (fstat), read it (one read, asking one byte
// more than its size, which comes back short at the end) and close it. No
// reader that refuses what is not a regular file can do with less; the
// date library makes three of these (open, one read, close) and checks
// nothing.
void load_zone_system_calls(benchmark::State& state) {
  const char* const directory = std::getenv("TZDIR");
  const std::string path =
      std::string(directory != nullptr && directory[0] != '\0' ? directory : "/usr/share/zoneinfo") + "/" +
      varnel_bench::german_zone_file;
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
      state.SkipWithError("the zone file can't be read");
      return;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size + 1 > buffer.size() || ::read(descriptor, buffer.data(), size + 1) != static_cast<ssize_t>(size)) {
      state.SkipWithError("the zone file isn't read in one read");
      ::close(descriptor);
      return;
    }
    ::close(descriptor);
  }
}

// ---- a zone from a cache ------------------------------------------------------------

// A zone already loaded, asked for again by name: timelib's shared cache
// against cctz's load_time_zone(), which keeps every zone it loaded. Both
// find the name, hand out the zone, and convert one instant with it.
void cached_zone_timelib(benchmark::State& state) {
  if (!sides_agree(state, varnel_bench::load_zone_disagreement())) return;
  timelib::zone_cache& zones = timelib::shared_zone_cache();
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  const std::string name = varnel_bench::german_zone_file;
  (void)zones.find(name);
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(zones.find(name).value->to_local(instants[next++ & input_mask]));
}

void cached_zone_cctz(benchmark::State& state) {
  if (!sides_agree(state, varnel_bench::load_zone_disagreement())) return;
  const auto& instants = varnel_bench::zone_file_value_inputs().instants;
  const std::string name = varnel_bench::german_zone_file;
  cctz::time_zone berlin;
  (void)cctz::load_time_zone(name, &berlin);
  std::size_t next = 0;
  for (auto _ : state) {
    cctz::load_time_zone(name, &berlin);
    benchmark::DoNotOptimize(berlin.lookup(instants[next++ & input_mask]));
  }
}

void register_pairs() {
  benchmark::RegisterBenchmark("gmtime/timelib", gmtime_timelib);
  benchmark::RegisterBenchmark("gmtime/libc", gmtime_libc);
  benchmark::RegisterBenchmark("localtime_builtin/timelib", localtime_timelib, varnel_bench::builtin_zone);
  benchmark::RegisterBenchmark("localtime_builtin/libc", localtime_libc, varnel_bench::builtin_zone);
  benchmark::RegisterBenchmark("localtime_german/timelib", localtime_timelib, varnel_bench::german_zone);
  benchmark::RegisterBenchmark("localtime_german/libc", localtime_libc, varnel_bench::german_zone);
  benchmark::RegisterBenchmark("local_tm_to_time/timelib", local_tm_to_time_timelib);
  benchmark::RegisterBenchmark("local_tm_to_time/libc", local_tm_to_time_libc);
  benchmark::RegisterBenchmark("asctime/timelib", asctime_timelib);
  benchmark::RegisterBenchmark("asctime/libc", asctime_libc);
  benchmark::RegisterBenchmark("tzset/timelib", tzset_timelib);
  benchmark::RegisterBenchmark("tzset/libc", tzset_libc);
  benchmark::RegisterBenchmark("to_local/zone", to_local_zone);
  benchmark::RegisterBenchmark("to_local/libc", to_local_libc);
  benchmark::RegisterBenchmark("to_local/date", to_local_date);
  benchmark::RegisterBenchmark("to_sys/zone", to_sys_zone);
  benchmark::RegisterBenchmark("to_sys/libc", to_sys_libc);
  benchmark::RegisterBenchmark("to_sys/date", to_sys_date);
  benchmark::RegisterBenchmark("to_local_posix/timelib", to_local_posix_timelib);
  benchmark::RegisterBenchmark("to_local_tzif/timelib", to_local_tzif_timelib);
  benchmark::RegisterBenchmark("to_local_tzif/libc", to_local_tzif_libc);
  benchmark::RegisterBenchmark("to_local_tzif/date", to_local_tzif_date);
  benchmark::RegisterBenchmark("to_local_tzif/cctz", to_local_tzif_cctz);
  benchmark::RegisterBenchmark("to_sys_tzif/timelib", to_sys_tzif_timelib);
  benchmark::RegisterBenchmark("to_sys_tzif/libc", to_sys_tzif_libc);
  benchmark::RegisterBenchmark("to_sys_tzif/date", to_sys_tzif_date);
  benchmark::RegisterBenchmark("to_sys_tzif/cctz", to_sys_tzif_cctz);
  benchmark::RegisterBenchmark("load_zone/timelib", load_zone_timelib);
  benchmark::RegisterBenchmark("load_zone/date", load_zone_date);
  benchmark::RegisterBenchmark("load_zone/system_calls", load_zone_system_calls);
  benchmark::RegisterBenchmark("cached_zone/timelib", cached_zone_timelib);
  benchmark::RegisterBenchmark("cached_zone/cctz", cached_zone_cctz);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_pairs();
  varnel_bench::register_shapes();
  varnel_bench::register_time_text_pairs();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return any_disagreement || varnel_bench::shapes_disagreed() || varnel_bench::time_text_sides_disagreed() ? 1 : 0;
}
