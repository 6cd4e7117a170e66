// SPDX-License-Identifier: MIT
// The machine's wall clock: the real-time clock read through the zone file
// behind /etc/localtime.

#include "timelib/host/host_clock.h"

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "timelib/civil.h"
#include "timelib/core/tzif_reader.h"
#include "timelib/host/file_reader.h"
#include "timelib/zone_database.h"

namespace timelib {
namespace {

constexpr std::int64_t first_reading_second =
    civil::seconds_from_civil(std::numeric_limits<std::int32_t>::min(), 1, 1, 0);
constexpr std::int64_t last_reading_second =
    civil::seconds_from_civil(std::numeric_limits<std::int32_t>::max(), 12, 31, 86399);

}  // namespace

bool zone_offset_at(const unsigned char* data, std::size_t size, std::int64_t instant, std::int32_t& utc_offset_east) {
  detail::tzif_view view{};
  if (!detail::read_tzif(data, size, view, nullptr)) return false;
  utc_offset_east = detail::tzif_offset_at(view, instant);
  return true;
}

clock_reading civil_reading(std::int64_t instant, std::int32_t utc_offset_east) {
  // An offset moves the instant by less than 2^31 s, so clamping with that
  // margin first keeps the sum inside 64 bits and changes no in-range result.
  constexpr std::int64_t margin = std::int64_t{1} << 31;
  const std::int64_t near_range = std::clamp(instant, first_reading_second - margin, last_reading_second + margin);
  const std::int64_t local = std::clamp(near_range + utc_offset_east, first_reading_second, last_reading_second);

  // Within the years of a 32-bit year field, clamped above.
  const civil::civil_second split = civil::split_seconds(local);
  return {static_cast<std::int32_t>(split.date.year),
          split.date.month,
          split.date.day,
          split.hour,
          split.minute,
          split.second};
}

clock_reading read_host_clock_at(const char* zone_path, std::int64_t instant) {
  // One byte more than the limit, so that filling it shows the file is too large.
  unsigned char file[machine_zone_file_limit + 1];
  std::int32_t offset_east = 0;  // UTC unless a usable zone file says otherwise
  const detail::file_reading reading = detail::read_regular_file(zone_path, file, sizeof file);
  if (reading.verdict == detail::file_verdict::read) zone_offset_at(file, reading.size, instant, offset_east);
  return civil_reading(instant, offset_east);
}

clock_source read_clock = read_host_clock;

bool read_host_clock(clock_reading& reading) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  reading = read_host_clock_at(detail::machine_zone_path, static_cast<std::int64_t>(now.tv_sec));
  return true;
}

}  // namespace timelib
