// SPDX-License-Identifier: MIT
// fit_rules() over the years 1 to 9999, a row per shape of zone: a city
// whose footer holds from 1996 (Europe/Berlin), one with three eras of rules
// (America/New_York), and a zone file whose every year follows a rule of its
// own (tests/support/tzif_builder.h), where every candidate names one year.
// The floor is one walk of Berlin against its own POSIX string over the same
// years (years_in_agreement), which every fit makes at least once.
//
//   build/bench/bench/rule_fit_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/tzif_builder.h"
#include "timelib/agreement.h"
#include "timelib/rule_fit.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"

namespace {

constexpr std::int64_t first_year = 1;
constexpr std::int64_t last_year = 9999;

timelib::zone city(const char* name) {
  const timelib::loaded_zone loaded = timelib::load_zone(name, "/usr/share/zoneinfo");
  return loaded.value.value_or(timelib::zone{});
}

timelib::zone yearly_rules() {
  return timelib::parse_tzif(varnel_test::tzif_file(varnel_test::yearly_rule_zone(first_year, last_year))).value;
}

void fit(benchmark::State& state, const timelib::zone& reference, timelib::zone_kind grammar) {
  for (auto _ : state) {
    std::optional<timelib::rule_fit> fitted = timelib::fit_rules(reference, first_year, last_year, grammar);
    if (!fitted) state.SkipWithError("no rule fitted");
    benchmark::DoNotOptimize(fitted);
  }
}

void floor_walk(benchmark::State& state) {
  const timelib::zone berlin = city("Europe/Berlin");
  const timelib::zone footer = timelib::parse_posix_zone(berlin.posix_text().value_or("")).value;
  for (auto _ : state) benchmark::DoNotOptimize(timelib::years_in_agreement(berlin, footer, first_year, last_year));
}

}  // namespace

BENCHMARK_CAPTURE(fit, berlin_tz, city("Europe/Berlin"), timelib::zone_kind::tz)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, berlin_posix, city("Europe/Berlin"), timelib::zone_kind::posix)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, new_york_tz, city("America/New_York"), timelib::zone_kind::tz)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, new_york_posix, city("America/New_York"), timelib::zone_kind::posix)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, yearly_rules_tz, yearly_rules(), timelib::zone_kind::tz)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, yearly_rules_posix, yearly_rules(), timelib::zone_kind::posix)->Unit(benchmark::kMillisecond);
BENCHMARK(floor_walk)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
