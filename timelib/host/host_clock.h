// SPDX-License-Identifier: MIT
// The machine's own wall clock: the real-time clock read through the zone the
// machine is configured for (/etc/localtime), not through TZ.
//
// timelib keeps its own TZ grammar, so it must not let the C library interpret
// TZ on its behalf. The zone file is read with the library's own reader
// (tzif_reader.h), the same that load_machine_zone() uses, with the same
// limit, so the clock and every tool agree on what the machine's zone says.
//
// No exceptions, no heap: the zone file is read into a fixed buffer on the
// stack, and a file that doesn't fit counts as unusable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/core/clock_reading.h"
#include "timelib/zone.h"

namespace timelib {

// Offset east of UT in seconds in force at `instant` (seconds since
// 1970-01-01 UTC) under the zone whose TZif file contents are data[0..size),
// as tzif_offset_at() gives it for the file's sound part. False, with
// utc_offset_east untouched, when nothing of the file is usable.
bool zone_offset_at(const unsigned char* data, std::size_t size, std::int64_t instant, std::int32_t& utc_offset_east);

// The wall-clock reading at `instant` shifted by `utc_offset_east`: proleptic
// Gregorian calendar, no leap seconds. Readings beyond the years an
// std::int32_t holds stop at the first or last second of those years.
clock_reading civil_reading(std::int64_t instant, std::int32_t utc_offset_east);

// The real clock: clock_gettime(CLOCK_REALTIME), then the zone of
// /etc/localtime. It is what read_clock gives unless a test replaces it; UTC
// (offset 0) when /etc/localtime is missing, not a regular file, larger than
// machine_zone_file_limit, unreadable or of no usable data. False only if
// the clock itself can't be read.
bool read_host_clock(clock_reading& reading);

// The reading at `instant` under the zone file at `zone_path`, read as
// read_host_clock reads /etc/localtime.
clock_reading read_host_clock_at(const char* zone_path, std::int64_t instant);

}  // namespace timelib
