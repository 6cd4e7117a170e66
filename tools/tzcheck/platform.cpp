// SPDX-License-Identifier: MIT
#include "tools/tzcheck/platform.h"

#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

#include "timelib/host/file_reader.h"

namespace tzcheck {

namespace {

// Zone files are a few KiB; a megabyte is plenty and keeps a wrong path to
// a huge file from costing much.
constexpr std::size_t largest_file = 1 << 20;

std::int64_t real_now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

std::optional<std::string> real_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Read as the library reads the machine's zone file, so that a FIFO in a
// zone file's place can't hold the program up either.
std::optional<std::string> real_read_file(const std::string& path) {
  std::string contents;
  const timelib::detail::file_reading reading = timelib::detail::read_regular_file(path, largest_file, contents);
  if (reading.verdict != timelib::detail::file_verdict::read) return std::nullopt;
  return contents;
}

std::optional<std::string> real_read_link(const std::string& path) {
  char target[4096];
  const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length < 0 || static_cast<std::size_t>(length) == sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

platform system_platform() {
  return {real_now, real_environment, [] { return ::isatty(STDOUT_FILENO) == 1; }, real_read_file, real_read_link};
}

}  // namespace tzcheck
