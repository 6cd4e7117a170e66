// SPDX-License-Identifier: MIT
// Fuzzes tzcheck's JSON writer and its command line.
//
// Input: a flags byte, then the bytes up to the next zero byte, then up to
// eight arguments separated by zero bytes.
//
// Those first bytes go through the JSON writer: the literal it makes must
// be a JSON string that a strict reader of its own (fuzz/json_reader.h)
// accepts, in well-formed UTF-8 without a raw control character, and that
// decodes to the same bytes. With flag 2 they are also the environment's TZ.
//
// The arguments go to tzcheck after its name, with a fixed clock (2036), no
// files and, with flag 1, a terminal. Whatever they are, the status is 0, 1
// or 2; a usage error (2) writes "tzcheck: ..." and the hint to standard
// error and nothing else; otherwise standard error stays empty, with --json
// the output is one JSON text, and any text meant for a pipe is printable
// ASCII and line feeds. A command over more than a century of years is
// only parsed: verifying every hour of it costs seconds and finds nothing
// a short range doesn't.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/json_reader.h"
#include "tools/tzcheck/arguments.h"
#include "tools/tzcheck/json_writer.h"
#include "tools/tzcheck/platform.h"
#include "tools/tzcheck/run.h"

namespace {

using varnel_fuzz::require;

constexpr std::size_t max_arguments = 8;
constexpr std::int64_t fixed_now = 2082758400;  // 2036-01-01 00:00:00 UTC: short default ranges

tzcheck::platform fuzz_platform(bool terminal, const std::optional<std::string>& tz) {
  return {
      [] { return fixed_now; },
      [tz](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "TZ") return tz;
        return std::nullopt;
      },
      [terminal] { return terminal; },
      [](const std::string&) -> std::optional<std::string> { return std::nullopt; },
      [](const std::string&) -> std::optional<std::string> { return std::nullopt; },
  };
}

void check_json_bytes(const std::string& bytes) {
  const std::string json = tzcheck::json_bytes(bytes);
  std::string decoded;
  varnel_fuzz::json_reader reader(json);
  require(reader.whole_bytes(decoded), "the JSON writer's bytes are a JSON string in UTF-8 or an array of bytes");
  require(decoded == bytes, "the JSON value decodes to the bytes written");
}

bool plain_text(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\n' && (byte < 0x20 || byte >= 0x7f)) return false;
  }
  return true;
}

constexpr std::int64_t longest_range_run = 100;

// The years a command covers, with the defaults run() gives it at the fixed
// clock; none for a command without a range.
std::optional<tzcheck::year_range> range_of(const tzcheck::command_line& line) {
  switch (line.command) {
    case tzcheck::subcommand::posix:
      return tzcheck::years_of(line, {1970, 2037});
    case tzcheck::subcommand::transitions:
    case tzcheck::subcommand::from:
      return tzcheck::years_of(line, {2036, 2037});
    default:
      return std::nullopt;
  }
}

void check_run(const std::vector<std::string>& arguments, bool terminal, const std::optional<std::string>& tz) {
  const tzcheck::parsed_arguments before = tzcheck::parse_arguments(arguments);
  if (before.line) {
    const std::optional<tzcheck::year_range> range = range_of(*before.line);
    if (range && range->last - range->first >= longest_range_run) return;
  }
  const tzcheck::run_result result = tzcheck::run(arguments, fuzz_platform(terminal, tz));
  require(result.status >= 0 && result.status <= 2, "the status is 0, 1 or 2");
  if (result.status == tzcheck::status_usage_error) {
    require(result.output.empty(), "a usage error writes nothing to standard output");
    require(result.errors.starts_with("tzcheck: ") &&
                result.errors.ends_with("\nTry 'tzcheck --help' for more information.\n"),
            "a usage error is reported as \"tzcheck: message\" with the hint");
    return;
  }
  require(result.errors.empty(), "only a usage error writes to standard error");
  const tzcheck::parsed_arguments parsed = tzcheck::parse_arguments(arguments);
  require(parsed.line.has_value(), "a run without a usage error had a command line");
  const bool json = parsed.line->json && !parsed.line->help && !parsed.line->version;
  if (json) {
    varnel_fuzz::json_reader reader(result.output);
    require(reader.whole_text() && result.output.starts_with("{"), "--json writes one JSON object");
  } else if (!terminal) {
    require(plain_text(result.output), "text for a pipe is printable ASCII and line feeds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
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
  check_run(arguments, (flags & 1) != 0, tz);
  return 0;
}
