// SPDX-License-Identifier: MIT
// The machine's wall clock: the real-time clock read through the zone file
// behind /etc/localtime.

#include "timelib/host/host_clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "timelib/core/civil.h"

namespace timelib {
namespace {

using civil::days_from_civil;
using civil::floor_div;
using civil::seconds_per_day;
using civil::seconds_per_hour;
using civil::split_days;

constexpr std::int64_t first_reading_second =
    days_from_civil(std::numeric_limits<std::int32_t>::min(), 1, 1) * seconds_per_day;
constexpr std::int64_t last_reading_second =
    days_from_civil(std::numeric_limits<std::int32_t>::max(), 12, 31) * seconds_per_day + seconds_per_day - 1;

// Opened without blocking, so that a FIFO or a device in a file's place
// can't hold the program up; anything but a regular file is then refused,
// before a byte is read.
int open_regular_file(const char* path) {
  int descriptor = -1;
  do {
    descriptor = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

// Reads to end of file. `room` is one byte more than a usable file may hold,
// so filling it shows the file is too large.
bool read_to_end(int descriptor, unsigned char* buffer, std::size_t room, std::size_t& size) {
  std::size_t filled = 0;
  while (filled < room) {
    const ssize_t got = ::read(descriptor, buffer + filled, room - filled);
    if (got == 0) {
      size = filled;
      return true;
    }
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return false;
}

constexpr const char* host_zone_path = "/etc/localtime";

}  // namespace

bool read_regular_file(const char* path, unsigned char* buffer, std::size_t room, std::size_t& size) {
  const int descriptor = open_regular_file(path);
  if (descriptor < 0) return false;
  const bool read_whole = read_to_end(descriptor, buffer, room, size);
  // Not retried on EINTR: Linux has released the descriptor by then, and a
  // second close could hit one another thread just opened.
  ::close(descriptor);
  return read_whole;
}

clock_reading civil_reading(std::int64_t instant, std::int32_t utc_offset_east) {
  // An offset moves the instant by less than 2^31 s, so clamping with that
  // margin first keeps the sum inside 64 bits and changes no in-range result.
  constexpr std::int64_t margin = std::int64_t{1} << 31;
  const std::int64_t near_range = std::clamp(instant, first_reading_second - margin, last_reading_second + margin);
  const std::int64_t local = std::clamp(near_range + utc_offset_east, first_reading_second, last_reading_second);

  const std::int64_t days = floor_div(local, seconds_per_day);
  const std::int64_t second_of_day = local - days * seconds_per_day;
  const civil::civil_day date = split_days(days);
  return {
      static_cast<std::int32_t>(date.year),
      static_cast<std::int32_t>(date.month),
      static_cast<std::int32_t>(date.day),
      static_cast<std::int32_t>(second_of_day / seconds_per_hour),
      static_cast<std::int32_t>(second_of_day % seconds_per_hour / 60),
      static_cast<std::int32_t>(second_of_day % 60),
  };
}

clock_reading read_host_clock_at(const char* zone_path, std::int64_t instant) {
  unsigned char file[zone_file_capacity + 1];
  std::size_t size = 0;
  std::int32_t offset_east = 0;  // UTC unless a usable zone file says otherwise
  if (read_regular_file(zone_path, file, sizeof file, size)) {
    zone_offset_at(file, size, instant, offset_east);
  }
  return civil_reading(instant, offset_east);
}

clock_source read_clock = read_host_clock;

bool read_host_clock(clock_reading& reading) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  reading = read_host_clock_at(host_zone_path, static_cast<std::int64_t>(now.tv_sec));
  return true;
}

}  // namespace timelib
