// SPDX-License-Identifier: MIT
// The machine's own wall clock: the real-time clock read through the zone the
// machine is configured for (/etc/localtime), not through TZ.
//
// timelib keeps its own TZ grammar, so it must not let the C library interpret
// TZ on its behalf. This reader therefore parses the TZif file itself: the
// 64-bit data of a version 2, 3 or 4 file (the 32-bit data of a version 1
// file) and, past the last transition, the POSIX TZ string in the file's
// footer, including the version 3 forms (rule times from -167 to 167 hours).
// A version byte after 4 is read as version 4: later versions only add.
//
// No exceptions, no heap: the zone file is read into a fixed buffer on the
// stack, and a file that doesn't fit counts as unusable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/core/clock_reading.h"

namespace timelib {

// The largest zone file read; real ones stay below 4 KiB.
inline constexpr std::size_t zone_file_capacity = 16 * 1024;

// Offset east of UT in seconds in force at `instant` (seconds since
// 1970-01-01 UTC) under the zone whose TZif file contents are data[0..size).
// False, with utc_offset_east untouched, when the data isn't a usable TZif
// file: any count or index that breaks the format makes it unusable. A footer
// that can't be read costs only the footer: past the last transition, that
// transition's type stays in force.
//
// A file with leap-second records (the right/ zones) counts `instant` with
// leap seconds; the result then also takes away the leap seconds elapsed, so
// that civil_reading still gives the wall clock. An inserted leap second reads
// as second 59 once more.
bool zone_offset_at(const unsigned char* data, std::size_t size, std::int64_t instant, std::int32_t& utc_offset_east);

// The wall-clock reading at `instant` shifted by `utc_offset_east`: proleptic
// Gregorian calendar, no leap seconds. Readings beyond the years an
// std::int32_t holds stop at the first or last second of those years.
clock_reading civil_reading(std::int64_t instant, std::int32_t utc_offset_east);

// Reads the regular file at `path` whole into buffer[0..room): true, with
// its length in `size`, when it fits in fewer than `room` bytes. Opened
// without blocking, so that a FIFO or a device in a file's place can't hold
// the program up; anything but a regular file is refused unread.
bool read_regular_file(const char* path, unsigned char* buffer, std::size_t room, std::size_t& size);

// The real clock: clock_gettime(CLOCK_REALTIME), then the zone of
// /etc/localtime. It is what read_clock gives unless a test replaces it; UTC (offset 0) when /etc/localtime is missing,
// unreadable or not a usable TZif file. False only if the clock itself can't be read.
bool read_host_clock(clock_reading& reading);

// read_host_clock with the zone file and the instant given, for tests: the
// reading at `instant` under the zone file at `zone_path`, or under UTC when
// that file is missing, unreadable or unusable.
clock_reading read_host_clock_at(const char* zone_path, std::int64_t instant);

}  // namespace timelib
