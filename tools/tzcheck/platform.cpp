#include "tools/tzcheck/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

// Opened without blocking, so that a FIFO in a zone file's place can't hold
// the program up; anything but a regular file is refused unread.
std::optional<std::string> real_read_file(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> contents;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    std::string read_so_far;
    char block[4096];
    for (;;) {
      const ssize_t got = ::read(descriptor, block, sizeof block);
      if (got > 0) {
        read_so_far.append(block, static_cast<std::size_t>(got));
        if (read_so_far.size() > largest_file) break;
      } else if (got == 0) {
        contents = std::move(read_so_far);
        break;
      } else if (errno != EINTR) {
        break;
      }
    }
  }
  ::close(descriptor);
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
