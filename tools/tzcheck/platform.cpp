// SPDX-License-Identifier: MIT
#include "tools/tzcheck/platform.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "timelib/zone_database.h"

namespace tzcheck {

namespace {

// Connects the platform's callbacks to the real system: clocks, environment, terminal checks, file
// reads and standard error through system calls, zones through timelib. system_platform() only
// fills in the callbacks, so nothing is read until one of them is called.
std::int64_t clock_seconds(clockid_t clock, std::int64_t per_second) {
  timespec now{};
  ::clock_gettime(clock, &now);
  // The divisor is one unit's length in nanoseconds. With 1000 units a second, 2 s and 345678901
  // ns give 2000 + 345 = 2345.
  return static_cast<std::int64_t>(now.tv_sec) * per_second +
         static_cast<std::int64_t>(now.tv_nsec) / (1000000000 / per_second);
}

std::optional<std::string> real_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // A variable set to nothing comes back as an empty string, which callers can tell from an unset
  // one.
  return std::string(value);
}

void write_errors(std::string_view text) {
  while (!text.empty()) {
    const ssize_t done = ::write(STDERR_FILENO, text.data(), text.size());
    if (done <= 0) return;  // progress is a courtesy: nothing more is tried
    text.remove_prefix(static_cast<std::size_t>(done));
  }
}

std::optional<std::string> read_whole_file(const std::string& path, std::size_t limit, std::string& error) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO that has no writer.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The reason is taken before close(), which may change errno.
      error = std::strerror(errno);
      ::close(file);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // Checked after each block, so memory holds at most one buffer beyond the limit; a file of
    // exactly `limit` bytes passes.
    if (bytes.size() > limit) {
      error = "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
      ::close(file);
      return std::nullopt;
    }
  }
  ::close(file);
  return bytes;
}

}  // namespace

platform system_platform() {
  platform system;
  system.now = [] { return clock_seconds(CLOCK_REALTIME, 1); };
  system.environment = real_environment;
  system.output_is_terminal = [] { return ::isatty(STDOUT_FILENO) == 1; };
  system.errors_is_terminal = [] { return ::isatty(STDERR_FILENO) == 1; };
  // The monotonic clock keeps durations right when the system time is set during a run.
  system.milliseconds = [] { return clock_seconds(CLOCK_MONOTONIC, 1000); };
  system.show_progress = write_errors;
  system.load_zone = [](std::string_view name) { return timelib::load_zone(name); };
  system.read_machine_zone = [] { return machine_zone{timelib::load_machine_zone(), timelib::name_machine_zone()}; };
  system.list_zones = [] { return timelib::list_zones(); };
  system.zone_directory = [] { return timelib::zone_directory(); };
  system.read_file = read_whole_file;
  return system;
}

}  // namespace tzcheck
