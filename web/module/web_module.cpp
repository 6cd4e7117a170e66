// SPDX-License-Identifier: MIT
// The page's module: tzcheck's own commands, and the C interface beside
// them, compiled for WebAssembly. The page hands in a command line and
// shows what tzcheck writes for it, so every word and code on the page is
// the tool's: the page keeps no copy of them.
//
// The page owns no zone directory. It looks a zone name up in the table made
// at build time (tzcheck from --all --json) and hands the tool the zone's
// POSIX string; a name the table lacks is not found here. The clock is the
// browser's, read through an import.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "timelib/c_library.h"
#include "timelib/timelib_c.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/libc_reading.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/run.h"

// Date.now() in seconds: a double holds every second of the years the page
// can show exactly (below 2^53), and needs no 64-bit integer across the
// boundary.
extern "C" __attribute__((import_module("web"), import_name("now_seconds"))) double web_now_seconds();

namespace {

std::string input;                       // the arguments the page wrote, each ended by a zero byte
tzcheck::run_result last_run;            // what the last web_run() left for the page to read
alignas(8) unsigned char scratch[2048];  // the page's room for a zone and a call's answers

tzcheck::platform page_platform() {
  tzcheck::platform system;
  system.now = [] { return static_cast<std::int64_t>(web_now_seconds()); };
  system.environment = [](const char*) { return std::optional<std::string>{}; };
  system.output_is_terminal = [] { return false; };
  system.errors_is_terminal = [] { return false; };
  system.milliseconds = [] { return std::int64_t{0}; };
  system.show_progress = [](std::string_view) {};
  system.load_zone = [](std::string_view name) {
    const std::string file(name.starts_with(":") ? name.substr(1) : name);
    return timelib::loaded_zone{
        std::nullopt,
        {{0, name.size(), timelib::problem_code::zone_not_found, "there is no zone " + file + " in the page's table"}},
        file};
  };
  system.read_machine_zone = [] { return tzcheck::machine_zone{}; };
  system.list_zones = [] { return timelib::zone_listing{}; };
  system.zone_directory = [] { return std::string(); };
  return system;
}

}  // namespace

extern "C" {

// Room for `size` bytes of arguments, each ended by a zero byte, which the
// page writes before it calls web_run().
__attribute__((export_name("web_input"))) char* web_input(std::size_t size) {
  input.assign(size, '\0');
  return input.data();
}

// Runs tzcheck on the arguments written to web_input(), after the program's
// name, and returns its exit status.
__attribute__((export_name("web_run"))) int web_run() {
  std::vector<std::string> arguments{"tzcheck"};
  std::size_t start = 0;
  for (std::size_t end = input.find('\0'); end != std::string::npos; end = input.find('\0', start)) {
    arguments.emplace_back(input, start, end - start);
    start = end + 1;
  }
  last_run = tzcheck::run(arguments, page_platform());
  return last_run.status;
}

__attribute__((export_name("web_output"))) const char* web_output() {
  return last_run.output.data();
}
__attribute__((export_name("web_output_size"))) std::size_t web_output_size() {
  return last_run.output.size();
}
__attribute__((export_name("web_errors"))) const char* web_errors() {
  return last_run.errors.data();
}
__attribute__((export_name("web_errors_size"))) std::size_t web_errors_size() {
  return last_run.errors.size();
}

// Aligned room for a timelib_zone and what the C interface writes back.
__attribute__((export_name("web_scratch"))) unsigned char* web_scratch() {
  return scratch;
}

// The local date and time of an instant in `zone`, written to `fields` as
// six int32: year, month, day, hour, minute, second; and the offset east in
// seconds returned. What a page asks when it shows a time, so the page
// measures it against the browser's own formatter. A double carries the
// instant (whole seconds below 2^53); on a refusal, fields are untouched and
// the result is INT32_MIN.
__attribute__((export_name("web_local_fields"))) std::int32_t web_local_fields(const timelib_zone* zone, double instant,
                                                                               std::int32_t* fields) {
  timelib_local_time local;
  timelib_civil_time civil;
  if (timelib_to_local(zone, static_cast<std::int64_t>(instant), &local) != timelib_ok ||
      timelib_split_time(local.local, &civil) != timelib_ok || civil.year < INT32_MIN || civil.year > INT32_MAX) {
    return INT32_MIN;
  }
  fields[0] = static_cast<std::int32_t>(civil.year);
  fields[1] = civil.month;
  fields[2] = civil.day;
  fields[3] = civil.hour;
  fields[4] = civil.minute;
  fields[5] = civil.second;
  // Offsets stay within a few days' seconds, well inside 32 bits.
  return static_cast<std::int32_t>(local.offset);
}

// How a device's C library will read a value: the arguments written to
// web_input() are the library's name, one of those the page's select lists
// ("glibc", "musl", "newlib", "newlib-nano", "picolibc"), and the value.
// The words are the tool's own (`tzcheck explain --libc`), left in
// web_output(); returns 1, or 0 for a name the tool doesn't know.
__attribute__((export_name("web_device_reading"))) int web_device_reading() {
  const std::size_t name_end = input.find('\0');
  if (name_end == std::string::npos) return 0;
  const std::size_t value_end = input.find('\0', name_end + 1);
  tzcheck::command_line line;
  line.libc = timelib::c_library_named(std::string_view(input).substr(0, name_end));
  if (!line.libc || value_end == std::string::npos) return 0;
  const tzcheck::platform system = page_platform();
  const std::string value = input.substr(name_end + 1, value_end - name_end - 1);
  const std::optional<tzcheck::libc_result> result =
      tzcheck::compute_libc(line, tzcheck::read_operand(value, false, system), system);
  if (!result) return 0;
  last_run = {0, tzcheck::libc_text(*result), std::string()};
  return 1;
}

}  // extern "C"
