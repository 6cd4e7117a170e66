// SPDX-License-Identifier: MIT
// Times as text against the C library and the date library, in the same
// run as the other pairs:
//
//   format/timelib         format_to() into a buffer, from the zone's reading
//   format/libc            strftime() into a buffer, from a struct tm whose
//                          tm_gmtoff and tm_zone are the zone's
//   format_string/timelib  format() giving a std::string
//   format_string/date     what the date library's format does: to_stream()
//                          into a new ostringstream, given the name and offset
//   parse_rfc3339/timelib  parse_rfc3339() to an instant
//   parse_rfc3339/libc     strptime() of the same text, to fields only
//
// Each side formats the same readings of the same seeded instants (1970 to
// 2038) in the German rules, with the same pattern, picked by mask as the
// other pairs pick theirs. Before timing, every pair checks that its sides
// write (or read) the same on all inputs.

#include "bench/time_text_bench.h"

#include <benchmark/benchmark.h>
#include <date/date.h>

#include <array>
#include <chrono>
#include <ctime>
#include <locale>
#include <sstream>
#include <string>

#include "bench/bench_inputs.h"
#include "bench/zones.h"
#include "timelib/format.h"
#include "timelib/parse.h"
#include "timelib/zone.h"

namespace varnel_bench {

namespace {

// Numbers, names and the offset: most of what a log line or RFC 3339 holds.
constexpr const char* pattern = "%Y-%m-%d %H:%M:%S %z %Z";
constexpr const char* rfc3339_libc_pattern = "%Y-%m-%dT%H:%M:%S%z";

bool disagreement = false;

struct text_inputs {
  std::array<timelib::local_time_info, input_count> readings;
  std::array<std::tm, input_count> records;  // the same, with tm_gmtoff and tm_zone
  std::array<std::string, input_count> names;
  std::array<std::string, input_count> rfc3339;
};

const text_inputs& text_inputs_of_german_rules() {
  static const text_inputs made = [] {
    text_inputs result{};
    const timelib::zone& zone = german_zone_value();
    for (std::size_t i = 0; i < input_count; ++i) {
      const auto instant = std::chrono::sys_seconds{std::chrono::seconds{inputs().timelib_times[i]}};
      result.readings[i] = zone.to_local(instant);
      result.names[i] = std::string(result.readings[i].name.view());
      const auto local = static_cast<std::time_t>(result.readings[i].time.time_since_epoch().count());
      gmtime_r(&local, &result.records[i]);
      result.records[i].tm_gmtoff = result.readings[i].offset.count();
      result.rfc3339[i] = timelib::format(timelib::rfc3339_format, result.readings[i]);
    }
    for (std::size_t i = 0; i < input_count; ++i) result.records[i].tm_zone = result.names[i].c_str();
    return result;
  }();
  return made;
}

std::string date_format(const timelib::local_time_info& reading, const std::string& name) {
  // As date::format() does it: a new stream per call.
  std::ostringstream out;
  out.imbue(std::locale::classic());
  const std::chrono::seconds offset = reading.offset;
  date::to_stream(out, pattern, date::local_seconds{reading.time.time_since_epoch()}, &name, &offset);
  return out.str();
}

bool sides_agree(benchmark::State& state, bool agree, const char* what) {
  if (agree) return true;
  disagreement = true;
  state.SkipWithError(what);
  return false;
}

bool formats_agree() {
  const text_inputs& in = text_inputs_of_german_rules();
  for (std::size_t i = 0; i < input_count; ++i) {
    std::tm record = in.records[i];
    char buffer[64];
    const std::size_t size = std::strftime(buffer, sizeof buffer, pattern, &record);
    const std::string ours = timelib::format(pattern, in.readings[i]);
    if (ours != std::string(buffer, size) || ours != date_format(in.readings[i], in.names[i])) return false;
  }
  return true;
}

bool readings_agree() {
  const text_inputs& in = text_inputs_of_german_rules();
  for (std::size_t i = 0; i < input_count; ++i) {
    std::tm fields{};
    if (strptime(in.rfc3339[i].c_str(), rfc3339_libc_pattern, &fields) == nullptr) return false;
    const timelib::parsed_time ours = timelib::parse_rfc3339(in.rfc3339[i]);
    const long offset = fields.tm_gmtoff;  // before timegm(), which sets it to 0
    const std::int64_t local = timegm(&fields);
    if (!ours.instant || ours.instant->time_since_epoch().count() != local - offset) return false;
  }
  return true;
}

void format_timelib(benchmark::State& state) {
  if (!sides_agree(state, formats_agree(), "format: the sides write different text")) return;
  const text_inputs& in = text_inputs_of_german_rules();
  std::array<char, 64> buffer{};
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(timelib::format_to(buffer, pattern, in.readings[next++ & input_mask]));
    benchmark::ClobberMemory();
  }
}

void format_libc(benchmark::State& state) {
  if (!sides_agree(state, formats_agree(), "format: the sides write different text")) return;
  const text_inputs& in = text_inputs_of_german_rules();
  std::array<char, 64> buffer{};
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::strftime(buffer.data(), buffer.size(), pattern, &in.records[next++ & input_mask]));
    benchmark::ClobberMemory();
  }
}

void format_string_timelib(benchmark::State& state) {
  if (!sides_agree(state, formats_agree(), "format_string: the sides write different text")) return;
  const text_inputs& in = text_inputs_of_german_rules();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(timelib::format(pattern, in.readings[next++ & input_mask]));
}

void format_string_date(benchmark::State& state) {
  if (!sides_agree(state, formats_agree(), "format_string: the sides write different text")) return;
  const text_inputs& in = text_inputs_of_german_rules();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::size_t i = next++ & input_mask;
    benchmark::DoNotOptimize(date_format(in.readings[i], in.names[i]));
  }
}

void parse_rfc3339_timelib(benchmark::State& state) {
  if (!sides_agree(state, readings_agree(), "parse_rfc3339: the sides read different instants")) return;
  const text_inputs& in = text_inputs_of_german_rules();
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(timelib::parse_rfc3339(in.rfc3339[next++ & input_mask]));
}

void parse_rfc3339_libc(benchmark::State& state) {
  if (!sides_agree(state, readings_agree(), "parse_rfc3339: the sides read different instants")) return;
  const text_inputs& in = text_inputs_of_german_rules();
  std::size_t next = 0;
  for (auto _ : state) {
    std::tm fields{};
    benchmark::DoNotOptimize(strptime(in.rfc3339[next++ & input_mask].c_str(), rfc3339_libc_pattern, &fields));
    benchmark::DoNotOptimize(fields);
  }
}

}  // namespace

void register_time_text_pairs() {
  benchmark::RegisterBenchmark("format/timelib", format_timelib);
  benchmark::RegisterBenchmark("format/libc", format_libc);
  benchmark::RegisterBenchmark("format_string/timelib", format_string_timelib);
  benchmark::RegisterBenchmark("format_string/date", format_string_date);
  benchmark::RegisterBenchmark("parse_rfc3339/timelib", parse_rfc3339_timelib);
  benchmark::RegisterBenchmark("parse_rfc3339/libc", parse_rfc3339_libc);
}

bool time_text_sides_disagreed() {
  return disagreement;
}

}  // namespace varnel_bench
