// SPDX-License-Identifier: MIT
// Preloaded into the real varnel by the end-to-end tests, to run it at a
// fixed instant and to watch its writes, with no change to the program:
//
//   VARNEL_TEST_CLOCK=<seconds>  the real-time clock reads that instant;
//   VARNEL_TEST_CLOCK=none       the real-time clock can't be read;
//   VARNEL_TEST_WRITE_LOG=<path> each write to standard output appends its
//                                size in bytes, one line each, to <path>.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using clock_gettime_function = int (*)(clockid_t, timespec*);

void log_write_size(long size) {
  const char* path = std::getenv("VARNEL_TEST_WRITE_LOG");
  if (path == nullptr) return;
  const int log = static_cast<int>(::syscall(SYS_open, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (log < 0) return;
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%ld\n", size);
  ::syscall(SYS_write, log, line, static_cast<std::size_t>(length));
  ::syscall(SYS_close, log);
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* now) {
  const char* fixed = std::getenv("VARNEL_TEST_CLOCK");
  if (fixed != nullptr && clock == CLOCK_REALTIME) {
    if (std::strcmp(fixed, "none") == 0) {
      errno = EINVAL;
      return -1;
    }
    now->tv_sec = std::strtoll(fixed, nullptr, 10);
    now->tv_nsec = 0;
    return 0;
  }
  static const auto real = reinterpret_cast<clock_gettime_function>(::dlsym(RTLD_NEXT, "clock_gettime"));
  return real(clock, now);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  const long written = ::syscall(SYS_write, fd, data, size);
  if (fd == STDOUT_FILENO) log_write_size(written);
  return written;
}
