// SPDX-License-Identifier: MIT
// Zone files in the TZif format, versions 1 to 4, read from memory: the
// 64-bit data of versions 2 to 4 (the 32-bit data of version 1) and the
// POSIX TZ string of the footer.
//
// The file is outside input: every count, index and offset is checked
// against the file's size and the format before it is used, and what breaks
// them is reported at its bytes. What remains sound is used: the types
// whose offsets are in range, the transitions in order up to the first that
// is not (or that names a type that is not sound), the leap-second records
// likewise, and a footer that reads whole. A file of which nothing is sound
// (not a zone file, its data cut short, its first type unusable) has no
// reading at all; nor has one whose 64-bit data can't be placed, as the
// 32-bit data before it has then been damaged too.
//
// This reading points into the caller's bytes and obtains no memory, so the
// machine's clock can use it on a buffer of its own; the zone value builds
// its transition table from the same reading, so both always agree on what
// a file says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/core/problem_report.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// The sound part of one data block.
struct tzif_view {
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
  std::size_t type_records_at;  // where they start in the file, for problems about them
  // The footer's rules, when it has one that reads whole.
  bool has_footer;
  posix_rules footer;
};

// Reads data[0..size). False when nothing is usable; the sink, when there is
// one, hears every problem, at its offset in the file.
bool read_tzif(const unsigned char* data, std::size_t size, tzif_view& view, const problem_sink* sink) noexcept;

// What a type of the file says.
struct tzif_type {
  std::int32_t offset;  // seconds east
  bool is_daylight;
  std::size_t name_at;      // of the name in the designations
  std::size_t name_length;  // up to its zero byte; 0 when its index lies outside them
};
tzif_type tzif_type_record(const tzif_view& view, std::size_t type) noexcept;

std::int64_t tzif_transition_time(const tzif_view& view, std::size_t index) noexcept;
std::size_t tzif_transition_type(const tzif_view& view, std::size_t index) noexcept;
std::int64_t tzif_leap_time(const tzif_view& view, std::size_t index) noexcept;
std::int32_t tzif_leap_correction(const tzif_view& view, std::size_t index) noexcept;

// Leap seconds elapsed by `instant` by the last record at or before it,
// found by binary search.
std::int32_t tzif_correction_at(const tzif_view& view, std::int64_t instant) noexcept;

// Offset east of universal time at `instant`: the type of the last
// transition at or before it (type 0 before the first), or past the last
// one the footer's rules. A file with leap-second records (the right/
// zones) counts `instant` with leap seconds, and the offset then also takes
// away the leap seconds elapsed, so that the wall clock comes out right: an
// inserted leap second reads as second 59 once more.
std::int32_t tzif_offset_at(const tzif_view& view, std::int64_t instant) noexcept;

}  // namespace timelib::detail
