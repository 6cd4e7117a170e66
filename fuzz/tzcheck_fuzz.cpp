// SPDX-License-Identifier: MIT
// Fuzzes tzcheck's JSON writer, its command line, and what it makes of the
// machine's zone.
//
// Input: a flags byte; with flag 4, a machine zone: a two-byte length (low
// byte first) and that many bytes of zone file, then a one-byte length and
// that many bytes of the /etc/localtime link's target; then the bytes up to
// the next zero byte; then up to eight arguments separated by zero bytes.
// Those first bytes are also every file tzcheck reads (from --all --against).
//
// Those first bytes go through the JSON writer: the literal it makes must
// be a JSON string that a strict reader of its own (fuzz/json_reader.h)
// accepts, in well-formed UTF-8 without a raw control character, and that
// decodes to the same bytes. With flag 2 they are also the environment's TZ.
//
// The arguments go to tzcheck after its name, with a fixed clock (2036),
// with flag 1 a terminal on both outputs and a clock that runs, so progress
// shows, and a zone directory of one zone, "Fuzz/Zone", whose file is the
// machine zone's bytes. The machine's zone is those bytes, read as the clock
// reads them (too large past its limit, universal time when nothing of them
// is sound), named by the link's target. Whatever they are, the status is
// 0, 1 or 2; a usage error (2) writes "tzcheck: ..." and the hint to
// standard error, and under --json a JSON error with its code to standard
// output; otherwise standard error stays empty,
// with --json the output is one JSON text, and any text meant for a pipe is
// printable ASCII and line feeds (CSV ends its lines with carriage returns
// too): so every byte of a name, a link target, a value or a designation
// is escaped on the way out. Progress, on a terminal, is a line rewritten
// in place whose other bytes are printable. A command over more than four
// centuries is only parsed: checking it costs far more and finds nothing a
// shorter range doesn't.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/json_reader.h"
#include "timelib/zone.h"
#include "timelib/zone_database.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/run.h"

namespace {

using varnel_fuzz::require;

constexpr std::size_t max_arguments = 8;
constexpr std::int64_t fixed_now = 2082758400;  // 2036-01-01 00:00:00 UTC: short default ranges
constexpr std::int64_t longest_range_run = 400;
constexpr std::string_view fuzz_zone = "Fuzz/Zone";

struct machine_input {
  std::string file;
  std::string link_target;
};

bool plain_text(const std::string& text, bool line_feeds_after_returns) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text[i] == '\n') continue;
    if (line_feeds_after_returns && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (byte < 0x20 || byte >= 0x7f) return false;
  }
  return true;
}

// The machine zone's bytes read as the clock reads them: past its limit
// the file is refused; with nothing sound, there is no zone.
timelib::loaded_zone zone_of_bytes(const std::string& bytes, std::size_t limit, std::string path) {
  timelib::loaded_zone loaded;
  loaded.path = std::move(path);
  if (bytes.size() > limit) {
    loaded.problems.push_back({0, 0, timelib::problem_code::zone_file_too_large, "too large"});
    return loaded;
  }
  timelib::parsed_zone parsed = timelib::parse_tzif(bytes);
  if (parsed.value.kind() == timelib::zone_kind::tzif) loaded.value = parsed.value;
  loaded.problems = std::move(parsed.problems);
  return loaded;
}

struct fuzz_system {
  std::string progress;
  std::int64_t clock = 0;
};

tzcheck::platform fuzz_platform(bool terminal, const std::optional<std::string>& tz, const std::string& file,
                                const std::optional<machine_input>& machine, fuzz_system& state) {
  tzcheck::platform system;
  system.now = [] { return fixed_now; };
  system.environment = [tz](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "TZ") return tz;
    return std::nullopt;
  };
  system.output_is_terminal = [terminal] { return terminal; };
  system.errors_is_terminal = [terminal] { return terminal; };
  // On a terminal each look at the clock finds a second gone by.
  system.milliseconds = [terminal, &state] { return terminal ? state.clock += 1000 : 0; };
  system.show_progress = [&state](std::string_view text) { state.progress += text; };
  system.load_zone = [machine](std::string_view name) {
    if (name.starts_with(":")) name.remove_prefix(1);
    if (machine && name == fuzz_zone) {
      return zone_of_bytes(machine->file, timelib::zone_file_limit, "/fuzz/" + std::string(name));
    }
    timelib::loaded_zone loaded;
    loaded.path = "/fuzz/" + std::string(name);
    loaded.problems.push_back({0, name.size(), timelib::problem_code::zone_not_found, "there is no such zone"});
    return loaded;
  };
  system.read_machine_zone = [machine] {
    tzcheck::machine_zone zone;
    if (!machine) {
      zone.loaded.path = "/etc/localtime";
      zone.loaded.problems.push_back({0, 0, timelib::problem_code::zone_not_found, "no machine zone"});
      zone.name.how = timelib::machine_zone_naming::unnamed;
      return zone;
    }
    zone.loaded = zone_of_bytes(machine->file, timelib::machine_zone_file_limit, "/etc/localtime");
    zone.name = {machine->link_target, timelib::machine_zone_naming::link, machine->link_target};
    return zone;
  };
  system.list_zones = [machine] {
    timelib::zone_listing listing;
    listing.directory = "/fuzz";
    listing.version = "fuzz";
    if (machine) listing.entries.push_back({std::string(fuzz_zone), machine->link_target});
    return listing;
  };
  system.zone_directory = [] { return std::string("/fuzz"); };
  // Every file (from --all --against) holds the first bytes.
  system.read_file = [file](const std::string&, std::size_t limit, std::string& error) -> std::optional<std::string> {
    if (file.size() > limit) {
      error = "too large";
      return std::nullopt;
    }
    return file;
  };
  return system;
}

void check_json_bytes(const std::string& bytes) {
  const std::string json = tzcheck::json_bytes(bytes);
  std::string decoded;
  varnel_fuzz::json_reader reader(json);
  require(reader.whole_bytes(decoded), "the JSON writer's bytes are a JSON string in UTF-8 or an array of bytes");
  require(decoded == bytes, "the JSON value decodes to the bytes written");
}

// The years a command covers, with the defaults run() gives it at the fixed
// clock; none for a command without a range.
std::optional<tzcheck::years> range_of(const tzcheck::command_line& line) {
  switch (line.command) {
    case tzcheck::subcommand::posix:
    case tzcheck::subcommand::compare:
      return tzcheck::years_of(line, {2036, 2100});
    case tzcheck::subcommand::transitions:
      return tzcheck::years_of(line, {2036, 2037});
    case tzcheck::subcommand::from:
      return tzcheck::years_of(line, {2036, 2037});
    default:
      return std::nullopt;
  }
}

void check_progress(const std::string& progress) {
  // Each update starts afresh at the line's start and erases it.
  const std::string_view erase = "\r\x1b[K";
  for (std::size_t at = 0; at < progress.size();) {
    require(progress.compare(at, erase.size(), erase) == 0, "progress rewrites its line in place");
    at += erase.size();
    const std::size_t next = progress.find('\r', at);
    const std::string shown = progress.substr(at, next == std::string::npos ? std::string::npos : next - at);
    require(plain_text(shown, false) && shown.find('\n') == std::string::npos,
            "progress shows printable bytes on one line");
    at = next == std::string::npos ? progress.size() : next;
  }
}

void check_run(const std::vector<std::string>& arguments, bool terminal, const std::optional<std::string>& tz,
               const std::string& file, const std::optional<machine_input>& machine) {
  const tzcheck::parsed_arguments parsed = tzcheck::parse_arguments(arguments);
  if (parsed.line) {
    const std::optional<tzcheck::years> range = range_of(*parsed.line);
    if (range && range->last - range->first >= longest_range_run) return;
  }
  fuzz_system state;
  const tzcheck::run_result result = tzcheck::run(arguments, fuzz_platform(terminal, tz, file, machine, state));
  require(result.status >= 0 && result.status <= 2, "the status is 0, 1 or 2");
  check_progress(state.progress);
  if (result.status == 2) {
    // Under --json (given before any "--"), a JSON error on standard output.
    bool json = false;
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--" && !json; ++i) json = arguments[i] == "--json";
    if (json) {
      varnel_fuzz::json_reader reader(result.output);
      require(reader.whole_text() && result.output.find("\"code\": \"usage-error\"") != std::string::npos,
              "a usage error under --json writes a JSON error with its code");
    } else {
      require(result.output.empty(), "a usage error writes nothing to standard output");
    }
    require(result.errors.starts_with("tzcheck: ") &&
                result.errors.ends_with("\nTry 'tzcheck --help' for more information.\n"),
            "a usage error is reported as \"tzcheck: message\" with the hint");
    require(plain_text(result.errors, false), "a usage error is printable");
    return;
  }
  require(result.errors.empty(), "only a usage error writes to standard error");
  require(parsed.line.has_value(), "a run without a usage error had a command line");
  // Help is text whatever else the line asks for: `help --json` as `--help --json`.
  const bool json = parsed.line->json && !parsed.line->help && !parsed.line->version &&
                    parsed.line->command != tzcheck::subcommand::help;
  if (json) {
    varnel_fuzz::json_reader reader(result.output);
    require(reader.whole_text() && result.output.starts_with("{"), "--json writes one JSON object");
  } else if (!terminal) {
    require(plain_text(result.output, parsed.line->csv), "text for a pipe is printable ASCII and line feeds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<machine_input> machine;
  if ((flags & 4) != 0) {
    if (rest.size() < 2) return 0;
    const std::size_t file_size =
        static_cast<unsigned char>(rest[0]) | static_cast<std::size_t>(static_cast<unsigned char>(rest[1])) << 8;
    if (rest.size() < 3 + file_size) return 0;
    const std::size_t link_size = static_cast<unsigned char>(rest[2 + file_size]);
    if (rest.size() < 3 + file_size + link_size) return 0;
    machine = machine_input{rest.substr(2, file_size), rest.substr(3 + file_size, link_size)};
    rest.erase(0, 3 + file_size + link_size);
  }
  const std::size_t first_end = rest.find('\0');
  const std::string first = rest.substr(0, first_end);
  check_json_bytes(first);

  std::vector<std::string> arguments{"tzcheck"};
  for (std::size_t at = first_end; at != std::string::npos && arguments.size() <= max_arguments;) {
    const std::size_t next = rest.find('\0', at + 1);
    arguments.push_back(rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  const std::optional<std::string> tz = (flags & 2) != 0 ? std::optional<std::string>(first) : std::nullopt;
  check_run(arguments, (flags & 1) != 0, tz, first, machine);
  return 0;
}
