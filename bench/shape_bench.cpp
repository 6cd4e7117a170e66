// SPDX-License-Identifier: MIT
// Benchmarks that no cache flatters.
//
// The pairs of timelib_bench cycle 4,096 inputs, which stay in every cache
// and whose branches a predictor half learns. Here each row takes 2^20
// seeded random inputs (8 MiB of instants, past the L2 cache), so that a
// table's index and its periods are fetched as a real program's scattered
// calls fetch them.
//
// <operation>_random/<side>: the four conversions of timelib_bench's rows,
// over random instants (and their local times) of the same years.
//
// shape_<shape>/<side>: one row per shape of zone, random inputs within the
// years that make the shape, beside
// - floor: what no table-driven conversion can do without, a bare
//   branch-free binary search over the zone's changes of offset (as cctz
//   lists them up to the end of the years) and one add of the offset found;
// - cctz and date, where they read the zone.
// Before timing, timelib's answers are checked against cctz's on every
// input of the row; a row that disagrees is marked failed.

#include "bench/shape_bench.h"

#include <benchmark/benchmark.h>
#include <cctz/civil_time.h>
#include <cctz/time_zone.h>
#include <date/tz.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/zone_inputs.h"
#include "bench/zones.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace varnel_bench {

namespace {

using namespace std::chrono;

constexpr std::size_t random_count = std::size_t{1} << 20;
constexpr std::size_t random_mask = random_count - 1;

bool any_disagreement = false;

std::int64_t year_start(int year_number) {
  return sys_seconds{sys_days{year{year_number} / January / 1}}.time_since_epoch().count();
}

const cctz::civil_second epoch_reading(1970, 1, 1, 0, 0, 0);

// Years first to last, whole.
struct years {
  int first;
  int last;
};

std::vector<sys_seconds> random_instants(years span, std::uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::uniform_int_distribution<std::int64_t> second(year_start(span.first), year_start(span.last + 1) - 1);
  std::vector<sys_seconds> instants(random_count);
  for (sys_seconds& instant : instants) instant = sys_seconds{seconds{second(generator)}};
  return instants;
}

const cctz::time_zone& cctz_zone(const std::string& name) {
  static std::map<std::string, cctz::time_zone> loaded;
  auto [place, added] = loaded.try_emplace(name);
  if (added && !cctz::load_time_zone(name, &place->second)) {
    std::fprintf(stderr, "cctz can't load %s\n", name.c_str());
    std::exit(1);
  }
  return place->second;
}

const timelib::zone& timelib_zone(const std::string& name) {
  static std::map<std::string, timelib::zone> loaded;
  auto place = loaded.find(name);
  if (place == loaded.end()) {
    timelib::loaded_zone read = timelib::load_zone(name);
    if (!read.value || !read.problems.empty()) {
      std::fprintf(stderr, "timelib can't load %s whole\n", name.c_str());
      std::exit(1);
    }
    place = loaded.emplace(name, *read.value).first;
  }
  return place->second;
}

std::int64_t local_reading(const cctz::time_zone& zone, sys_seconds instant) {
  return zone.lookup(instant).cs - epoch_reading;
}

// ---- the floor ----------------------------------------------------------------

// A zone's changes of offset, as cctz lists them up to `end`, the least
// instant first so that every instant has its entry; and the same with the
// local time each change begins at, for readings.
struct floor_table {
  std::vector<std::int64_t> starts;
  std::vector<std::int64_t> local_starts;
  std::vector<std::int32_t> offsets;
};

floor_table floor_of(const std::string& name, std::int64_t end) {
  const cctz::time_zone& zone = cctz_zone(name);
  floor_table table;
  sys_seconds at{seconds{year_start(1600)}};
  table.starts.push_back(std::numeric_limits<std::int64_t>::min());
  table.local_starts.push_back(std::numeric_limits<std::int64_t>::min());
  table.offsets.push_back(zone.lookup(at).offset);
  cctz::time_zone::civil_transition change{};
  while (zone.next_transition(at, &change)) {
    at = zone.lookup(change.to).trans;
    if (at.time_since_epoch().count() > end) break;
    const std::int32_t offset = zone.lookup(at).offset;
    if (offset == table.offsets.back()) continue;
    table.starts.push_back(at.time_since_epoch().count());
    table.local_starts.push_back(at.time_since_epoch().count() + offset);
    table.offsets.push_back(offset);
  }
  return table;
}

// The last of `count` increasing values at or before `key`, values[0]
// being at or before it: conditional moves, no jumps to mispredict.
inline std::size_t bare_search(const std::int64_t* values, std::size_t count, std::int64_t key) {
  const std::int64_t* first = values;
  while (count > 1) {
    const std::size_t half = count / 2;
    first = first[half] <= key ? first + half : first;
    count -= half;
  }
  return static_cast<std::size_t>(first - values);
}

// ---- shapes ---------------------------------------------------------------------

enum class conversion : std::uint8_t { to_local, to_sys };

// Which readings a to_sys row takes: the local times of random instants,
// or readings inside the gaps and repeats around the changes of offset.
enum class readings_of : std::uint8_t { instants, changes };

struct shape {
  const char* row;         // shape_<row>
  const char* zone;        // timelib's and the peers'
  const char* floor_zone;  // the zone whose changes the floor searches: cctz reads no leap seconds
  years span;
  conversion converts;
  readings_of readings;
  bool peers;  // cctz and date read the zone as timelib does
};

const shape shapes[] = {
    {"many_changes_berlin",
     "Europe/Berlin",
     "Europe/Berlin",
     {1900, 2037},
     conversion::to_local,
     readings_of::instants,
     true},
    {"no_daylight_after_last_kolkata",
     "Asia/Kolkata",
     "Asia/Kolkata",
     {1900, 2100},
     conversion::to_local,
     readings_of::instants,
     true},
    {"no_daylight_after_last_tokyo",
     "Asia/Tokyo",
     "Asia/Tokyo",
     {1900, 2100},
     conversion::to_local,
     readings_of::instants,
     true},
    {"no_daylight_after_last_shanghai",
     "Asia/Shanghai",
     "Asia/Shanghai",
     {1900, 2100},
     conversion::to_local,
     readings_of::instants,
     true},
    {"no_daylight_after_last_sao_paulo",
     "America/Sao_Paulo",
     "America/Sao_Paulo",
     {1900, 2100},
     conversion::to_local,
     readings_of::instants,
     true},
    {"utc", "UTC", "UTC", {1900, 2100}, conversion::to_local, readings_of::instants, true},
    {"fixed_offset", "Etc/GMT-5", "Etc/GMT-5", {1900, 2100}, conversion::to_local, readings_of::instants, true},
    {"before_first_change_berlin",
     "Europe/Berlin",
     "Europe/Berlin",
     {1700, 1892},
     conversion::to_local,
     readings_of::instants,
     true},
    {"years_2038_2400_berlin",
     "Europe/Berlin",
     "Europe/Berlin",
     {2038, 2400},
     conversion::to_local,
     readings_of::instants,
     true},
    {"leap_seconds_right_berlin",
     "right/Europe/Berlin",
     "Europe/Berlin",
     {1900, 2100},
     conversion::to_local,
     readings_of::instants,
     false},
    {"to_sys_kolkata", "Asia/Kolkata", "Asia/Kolkata", {1900, 2100}, conversion::to_sys, readings_of::instants, true},
    {"to_sys_gaps_repeats_berlin",
     "Europe/Berlin",
     "Europe/Berlin",
     {1900, 2100},
     conversion::to_sys,
     readings_of::changes,
     true},
    {"to_sys_gaps_repeats_right_berlin",
     "right/Europe/Berlin",
     "Europe/Berlin",
     {1900, 2100},
     conversion::to_sys,
     readings_of::changes,
     false},
};

// A reading inside the stretch of local time skipped or repeated by the
// first change of offset after `instant`.
std::int64_t reading_at_change(const cctz::time_zone& zone, sys_seconds instant, std::mt19937_64& generator) {
  cctz::time_zone::civil_transition change{};
  while (zone.next_transition(instant, &change)) {
    const std::int64_t from = change.from - epoch_reading;
    const std::int64_t to = change.to - epoch_reading;
    if (from != to) {
      std::uniform_int_distribution<std::int64_t> within(from < to ? from : to, (from < to ? to : from) - 1);
      return within(generator);
    }
    instant = zone.lookup(change.to).trans;
  }
  return local_reading(zone, instant);
}

// A shape's inputs, made on first use: its instants, or its readings.
struct shape_inputs {
  std::vector<std::int64_t> keys;  // instants, or readings, in seconds since 1970
  floor_table floor;
  std::string disagreement;  // empty when timelib agrees with cctz on every key
};

std::string check_against_cctz(const shape& form, const std::vector<std::int64_t>& keys) {
  if (!form.peers) return {};
  const timelib::zone& ours = timelib_zone(form.zone);
  const cctz::time_zone& theirs = cctz_zone(form.zone);
  for (const std::int64_t key : keys) {
    if (form.converts == conversion::to_local) {
      const sys_seconds instant{seconds{key}};
      if (ours.to_local(instant).offset.count() != theirs.lookup(instant).offset) {
        return std::string(form.zone) + ": to_local disagrees with cctz at " + std::to_string(key);
      }
    } else {
      const cctz::time_zone::civil_lookup found = theirs.lookup(epoch_reading + key);
      const sys_seconds expected = found.kind == cctz::time_zone::civil_lookup::SKIPPED ? found.post : found.pre;
      if (ours.to_sys(local_seconds{seconds{key}}, timelib::choose::earliest) != expected) {
        return std::string(form.zone) + ": to_sys disagrees with cctz at " + std::to_string(key);
      }
    }
  }
  return {};
}

const shape_inputs& inputs_of(const shape& form) {
  static std::map<const shape*, shape_inputs> made;
  auto [place, added] = made.try_emplace(&form);
  shape_inputs& in = place->second;
  if (!added) return in;
  const std::vector<sys_seconds> instants = random_instants(form.span, 18930401);
  in.keys.reserve(random_count);
  const cctz::time_zone& zone = cctz_zone(form.floor_zone);
  std::mt19937_64 generator(20380119);
  for (const sys_seconds instant : instants) {
    if (form.converts == conversion::to_local) {
      in.keys.push_back(instant.time_since_epoch().count());
    } else if (form.readings == readings_of::instants) {
      in.keys.push_back(local_reading(zone, instant));
    } else {
      in.keys.push_back(reading_at_change(zone, instant, generator));
    }
  }
  in.floor = floor_of(form.floor_zone, year_start(form.span.last + 2));
  in.disagreement = check_against_cctz(form, in.keys);
  return in;
}

bool checked(benchmark::State& state, const std::string& disagreement) {
  if (disagreement.empty()) return true;
  any_disagreement = true;
  state.SkipWithError(disagreement.c_str());
  return false;
}

void shape_timelib(benchmark::State& state, const shape* form) {
  const shape_inputs& in = inputs_of(*form);
  if (!checked(state, in.disagreement)) return;
  const timelib::zone& zone = timelib_zone(form->zone);
  std::size_t next = 0;
  if (form->converts == conversion::to_local) {
    for (auto _ : state) benchmark::DoNotOptimize(zone.to_local(sys_seconds{seconds{in.keys[next++ & random_mask]}}));
  } else {
    for (auto _ : state) {
      benchmark::DoNotOptimize(
          zone.to_sys(local_seconds{seconds{in.keys[next++ & random_mask]}}, timelib::choose::earliest));
    }
  }
}

void shape_floor(benchmark::State& state, const shape* form) {
  const shape_inputs& in = inputs_of(*form);
  const floor_table& floor = in.floor;
  const std::vector<std::int64_t>& starts = form->converts == conversion::to_local ? floor.starts : floor.local_starts;
  // A reading is taken back by the offset, an instant forward.
  const std::int64_t sign = form->converts == conversion::to_local ? 1 : -1;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::int64_t key = in.keys[next++ & random_mask];
    benchmark::DoNotOptimize(key + sign * floor.offsets[bare_search(starts.data(), starts.size(), key)]);
  }
}

void shape_cctz(benchmark::State& state, const shape* form) {
  const shape_inputs& in = inputs_of(*form);
  const cctz::time_zone& zone = cctz_zone(form->zone);
  std::size_t next = 0;
  if (form->converts == conversion::to_local) {
    for (auto _ : state) benchmark::DoNotOptimize(zone.lookup(sys_seconds{seconds{in.keys[next++ & random_mask]}}));
  } else {
    for (auto _ : state) {
      const cctz::time_zone::civil_lookup found = zone.lookup(epoch_reading + in.keys[next++ & random_mask]);
      benchmark::DoNotOptimize(found.kind == cctz::time_zone::civil_lookup::SKIPPED ? found.post : found.pre);
    }
  }
}

void shape_date(benchmark::State& state, const shape* form) {
  const shape_inputs& in = inputs_of(*form);
  const date::time_zone* zone = date::locate_zone(form->zone);
  std::size_t next = 0;
  if (form->converts == conversion::to_local) {
    for (auto _ : state) benchmark::DoNotOptimize(zone->to_local(sys_seconds{seconds{in.keys[next++ & random_mask]}}));
  } else {
    for (auto _ : state) {
      benchmark::DoNotOptimize(
          zone->to_sys(date::local_seconds{seconds{in.keys[next++ & random_mask]}}, date::choose::earliest));
    }
  }
}

// ---- the random rows --------------------------------------------------------------

// The zone value of this library's grammar over 1996-2037 (the years its
// rules are Berlin's), and Berlin's zone file over 1900-2100: the years of
// timelib_bench's rows, 2^20 instants and the local time of each.
struct random_inputs {
  std::vector<sys_seconds> instants;
  std::vector<std::time_t> libc_instants;
  std::vector<local_seconds> readings;
  std::vector<std::tm> libc_readings;
  std::vector<cctz::civil_second> cctz_readings;
  std::string disagreement;
};

random_inputs make_random_inputs(years span) {
  random_inputs in;
  in.instants = random_instants(span, 19960331);
  const cctz::time_zone& berlin = cctz_zone(german_zone_file);
  for (const sys_seconds instant : in.instants) {
    in.libc_instants.push_back(static_cast<std::time_t>(instant.time_since_epoch().count()));
    const std::int64_t reading = local_reading(berlin, instant);
    in.readings.push_back(local_seconds{seconds{reading}});
    in.libc_readings.push_back(broken_down(reading));
    in.cctz_readings.push_back(epoch_reading + reading);
  }
  return in;
}

// Checked against cctz on every instant: the offset, and the way back of
// each reading that one instant shows.
std::string random_disagreement(const random_inputs& in, const timelib::zone& ours) {
  const cctz::time_zone& berlin = cctz_zone(german_zone_file);
  for (std::size_t i = 0; i < random_count; ++i) {
    if (ours.to_local(in.instants[i]).offset.count() != berlin.lookup(in.instants[i]).offset) {
      return "to_local disagrees with cctz at " + std::to_string(in.instants[i].time_since_epoch().count());
    }
    const cctz::time_zone::civil_lookup found = berlin.lookup(in.cctz_readings[i]);
    if (found.kind == cctz::time_zone::civil_lookup::UNIQUE &&
        ours.to_sys(in.readings[i], timelib::choose::earliest) != found.pre) {
      return "to_sys disagrees with cctz at " + std::to_string(in.readings[i].time_since_epoch().count());
    }
  }
  return {};
}

const random_inputs& rules_inputs() {
  static const random_inputs made = [] {
    random_inputs in = make_random_inputs({1996, 2037});
    in.disagreement = random_disagreement(in, german_zone_value());
    return in;
  }();
  return made;
}

const random_inputs& file_inputs() {
  static const random_inputs made = [] {
    random_inputs in = make_random_inputs({1900, 2100});
    in.disagreement = random_disagreement(in, german_file_zone_value());
    return in;
  }();
  return made;
}

enum class source : std::uint8_t { rules, file };

const random_inputs& random_of(source from) {
  return from == source::rules ? rules_inputs() : file_inputs();
}

void use_libc(source from) {
  use_libc_zone(from == source::rules ? german_value_zone.posix_value : german_zone_file_tz);
}

const timelib::zone& ours_of(source from) {
  return from == source::rules ? german_zone_value() : german_file_zone_value();
}

void to_local_random_timelib(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  if (!checked(state, in.disagreement)) return;
  const timelib::zone& zone = ours_of(from);
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(zone.to_local(in.instants[next++ & random_mask]));
}

void to_local_random_libc(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  use_libc(from);
  std::tm out{};
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(localtime_r(&in.libc_instants[next++ & random_mask], &out));
}

void to_local_random_date(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  const date::time_zone* berlin = german_date_zone();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(berlin->to_local(in.instants[next++ & random_mask]));
}

void to_local_random_cctz(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  const cctz::time_zone& berlin = cctz_zone(german_zone_file);
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(berlin.lookup(in.instants[next++ & random_mask]));
}

void to_sys_random_timelib(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  if (!checked(state, in.disagreement)) return;
  const timelib::zone& zone = ours_of(from);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zone.to_sys(in.readings[next++ & random_mask], timelib::choose::earliest));
  }
}

// mktime rewrites its argument, so each iteration converts a fresh copy.
void to_sys_random_libc(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  use_libc(from);
  std::size_t next = 0;
  for (auto _ : state) {
    std::tm reading = in.libc_readings[next++ & random_mask];
    benchmark::DoNotOptimize(std::mktime(&reading));
  }
}

void to_sys_random_date(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  const date::time_zone* berlin = german_date_zone();
  std::size_t next = 0;
  for (auto _ : state) {
    const date::local_seconds reading{in.readings[next++ & random_mask].time_since_epoch()};
    benchmark::DoNotOptimize(berlin->to_sys(reading, date::choose::earliest));
  }
}

void to_sys_random_cctz(benchmark::State& state, source from) {
  const random_inputs& in = random_of(from);
  const cctz::time_zone& berlin = cctz_zone(german_zone_file);
  std::size_t next = 0;
  for (auto _ : state) {
    const cctz::time_zone::civil_lookup found = berlin.lookup(in.cctz_readings[next++ & random_mask]);
    benchmark::DoNotOptimize(found.kind == cctz::time_zone::civil_lookup::SKIPPED ? found.post : found.pre);
  }
}

}  // namespace

void register_shapes() {
  using benchmark::RegisterBenchmark;
  RegisterBenchmark("to_local_random/zone", to_local_random_timelib, source::rules);
  RegisterBenchmark("to_local_random/libc", to_local_random_libc, source::rules);
  RegisterBenchmark("to_local_random/date", to_local_random_date, source::rules);
  RegisterBenchmark("to_sys_random/zone", to_sys_random_timelib, source::rules);
  RegisterBenchmark("to_sys_random/libc", to_sys_random_libc, source::rules);
  RegisterBenchmark("to_sys_random/date", to_sys_random_date, source::rules);
  RegisterBenchmark("to_local_tzif_random/timelib", to_local_random_timelib, source::file);
  RegisterBenchmark("to_local_tzif_random/libc", to_local_random_libc, source::file);
  RegisterBenchmark("to_local_tzif_random/date", to_local_random_date, source::file);
  RegisterBenchmark("to_local_tzif_random/cctz", to_local_random_cctz, source::file);
  RegisterBenchmark("to_sys_tzif_random/timelib", to_sys_random_timelib, source::file);
  RegisterBenchmark("to_sys_tzif_random/libc", to_sys_random_libc, source::file);
  RegisterBenchmark("to_sys_tzif_random/date", to_sys_random_date, source::file);
  RegisterBenchmark("to_sys_tzif_random/cctz", to_sys_random_cctz, source::file);
  for (const shape& form : shapes) {
    const std::string row = std::string("shape_") + form.row;
    RegisterBenchmark((row + "/timelib").c_str(), shape_timelib, &form);
    RegisterBenchmark((row + "/floor").c_str(), shape_floor, &form);
    if (form.peers) {
      RegisterBenchmark((row + "/cctz").c_str(), shape_cctz, &form);
      RegisterBenchmark((row + "/date").c_str(), shape_date, &form);
    }
  }
}

bool shapes_disagreed() {
  return any_disagreement;
}

}  // namespace varnel_bench
