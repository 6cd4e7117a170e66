// SPDX-License-Identifier: MIT
// Zone files read whole, regular files only, with the reason for a refusal.

#include "timelib/host/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace timelib::detail {

namespace {

file_verdict verdict_of_open(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:  // a name no file can have
      return file_verdict::not_found;
    case ELOOP:
      return file_verdict::link_loops;
    case ENXIO:  // a socket, or a FIFO without a writer on some systems
      return file_verdict::not_regular;
    default:
      return file_verdict::unreadable;
  }
}

}  // namespace

file_reading open_regular_file(const char* path, int& descriptor, std::size_t& size) noexcept {
  descriptor = -1;
  do {
    descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    const int error = errno;
    const file_verdict verdict = verdict_of_open(error);
    return {verdict, verdict == file_verdict::unreadable ? error : 0, 0};
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int error = errno;
    ::close(descriptor);
    descriptor = -1;
    return {file_verdict::unreadable, error, 0};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    descriptor = -1;
    return {file_verdict::not_regular, 0, 0};
  }
  size = static_cast<std::size_t>(status.st_size);
  return {file_verdict::read, 0, 0};
}

file_reading read_to_end(int descriptor, unsigned char* buffer, std::size_t room, std::size_t expected) noexcept {
  std::size_t filled = 0;
  while (filled < room) {
    const std::size_t asked = room - filled;
    const ssize_t got = ::read(descriptor, buffer + filled, asked);
    if (got == 0) return {file_verdict::read, 0, filled};
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
      if (static_cast<std::size_t>(got) < asked && filled >= expected) return {file_verdict::read, 0, filled};
    } else if (errno != EINTR) {
      return {file_verdict::unreadable, errno, filled};
    }
  }
  return {file_verdict::too_large, 0, filled};
}

// Not retried on EINTR: Linux has released the descriptor by then, and a
// second close could hit one another thread just opened.
void close_descriptor(int descriptor) noexcept {
  ::close(descriptor);
}

file_reading read_regular_file(const char* path, unsigned char* buffer, std::size_t room) noexcept {
  int descriptor = -1;
  std::size_t size = 0;
  const file_reading opened = open_regular_file(path, descriptor, size);
  if (opened.verdict != file_verdict::read) return opened;
  // A file its size says is too large is refused unread: a sparse file of
  // gigabytes costs nothing.
  if (size >= room) {
    close_descriptor(descriptor);
    return {file_verdict::too_large, 0, 0};
  }
  const file_reading reading = read_to_end(descriptor, buffer, room, size);
  close_descriptor(descriptor);
  return reading;
}

}  // namespace timelib::detail
