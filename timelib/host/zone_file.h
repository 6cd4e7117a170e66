// SPDX-License-Identifier: MIT
// A zone file taken apart once, for code that asks it many questions: the
// offset, daylight-time flag and name in force at each instant, and the
// instants where they may change. The machine's clock needs only
// zone_offset_at (host_clock.h); tools that explain or translate a zone use
// this. Nothing is copied or allocated: a zone_file points into the caller's
// bytes, which must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/host/posix_tz.h"

namespace timelib {

// One data block of a zone file, its every count and index checked against
// the file's size and the format.
struct tzif_block {
  std::size_t time_size;  // 4 for version 1 data, else 8
  std::size_t transition_count;
  std::size_t type_count;
  std::size_t leap_count;
  std::size_t designation_size;
  const unsigned char* transition_times;
  const unsigned char* transition_types;
  const unsigned char* type_records;
  const unsigned char* designations;
  const unsigned char* leap_records;
};

struct zone_file {
  tzif_block block;
  // The POSIX TZ string after the data, as text and as rules; empty, and
  // has_footer_zone false, for version 1, for an empty footer and for one
  // that can't be read.
  posix_tz::zone_name footer_text;
  bool has_footer_zone;
  posix_tz::posix_zone footer_zone;
};

// What holds at one instant.
struct zone_type {
  std::int32_t utc_offset_east;
  bool is_daylight;
  // The abbreviation, e.g. "CEST": up to the designation's zero byte, or
  // empty when the file's index for it leads outside its designations.
  posix_tz::zone_name name;
};

// False when data[0..size) is not a usable zone file, by the same tests as
// zone_offset_at.
bool parse_zone_file(const unsigned char* data, std::size_t size, zone_file& zone);

// The type in force at `instant`. Its offset is the one zone_offset_at
// gives, leap seconds taken away for the right/ zones.
zone_type zone_type_at(const zone_file& zone, std::int64_t instant);

// The first instant after `instant` at which a transition of the file or a
// change of its footer's rules falls, in `change`; false when there is none.
// A transition may change nothing at all: callers compare the types.
bool next_zone_change(const zone_file& zone, std::int64_t instant, std::int64_t& change);

}  // namespace timelib
