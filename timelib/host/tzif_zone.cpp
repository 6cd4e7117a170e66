// SPDX-License-Identifier: MIT
// Zone files in the TZif format: the 64-bit data of versions 2 to 4 (the
// 32-bit data of version 1), and past the last transition the footer's rules.
// The file is outside input: every count, index and offset is checked against
// the file's size and the format before it is used.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "timelib/core/civil.h"
#include "timelib/host/host_clock.h"
#include "timelib/host/posix_tz.h"
#include "timelib/host/zone_file.h"

namespace timelib {
namespace {

struct byte_span {
  const unsigned char* data;
  std::size_t size;
};

bool has_room(const byte_span& file, std::size_t offset, std::uint64_t length) {
  return offset <= file.size && length <= file.size - offset;
}

std::uint32_t big_endian_32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint64_t big_endian_64(const unsigned char* bytes) {
  return static_cast<std::uint64_t>(big_endian_32(bytes)) << 32 | big_endian_32(bytes + 4);
}

// Two's complement reading; the conversions are modular since C++20.
std::int32_t signed_32(const unsigned char* bytes) {
  return static_cast<std::int32_t>(big_endian_32(bytes));
}

std::int64_t signed_time(const unsigned char* bytes, std::size_t time_size) {
  return time_size == 8 ? static_cast<std::int64_t>(big_endian_64(bytes)) : signed_32(bytes);
}

constexpr std::size_t header_size = 44;
constexpr std::size_t type_record_size = 6;

struct tzif_header {
  unsigned char version;  // 0 for version 1; any other byte has the 64-bit data of version 2 on
  std::uint32_t ut_indicator_count;
  std::uint32_t standard_indicator_count;
  std::uint32_t leap_count;
  std::uint32_t transition_count;
  std::uint32_t type_count;
  std::uint32_t designation_size;
};

bool read_header(const byte_span& file, std::size_t offset, tzif_header& header) {
  if (!has_room(file, offset, header_size)) return false;
  const unsigned char* bytes = file.data + offset;
  if (bytes[0] != 'T' || bytes[1] != 'Z' || bytes[2] != 'i' || bytes[3] != 'f') return false;
  // Versions after 1 only add to the format, so a version byte this reader
  // doesn't know still has the data it knows how to read.
  header.version = bytes[4];
  header.ut_indicator_count = big_endian_32(bytes + 20);
  header.standard_indicator_count = big_endian_32(bytes + 24);
  header.leap_count = big_endian_32(bytes + 28);
  header.transition_count = big_endian_32(bytes + 32);
  header.type_count = big_endian_32(bytes + 36);
  header.designation_size = big_endian_32(bytes + 40);
  return true;
}

// Six counts below 2^32 times at most 12 bytes each stay far inside 64 bits.
std::uint64_t data_block_length(const tzif_header& header, std::uint64_t time_size) {
  return header.transition_count * (time_size + 1) + header.type_count * std::uint64_t{6} + header.designation_size +
         header.leap_count * (time_size + 4) + header.standard_indicator_count + header.ut_indicator_count;
}

// The rules between the counts of the block we read.
bool counts_consistent(const tzif_header& header) {
  const auto zero_or_types = [&](std::uint32_t count) { return count == 0 || count == header.type_count; };
  return header.type_count != 0 && header.designation_size != 0 && zero_or_types(header.ut_indicator_count) &&
         zero_or_types(header.standard_indicator_count);
}

tzif_block locate_block(const unsigned char* start, const tzif_header& header, std::size_t time_size) {
  tzif_block block{};
  block.time_size = time_size;
  block.transition_count = header.transition_count;
  block.type_count = header.type_count;
  block.leap_count = header.leap_count;
  block.designation_size = header.designation_size;
  block.transition_times = start;
  block.transition_types = block.transition_times + block.transition_count * time_size;
  block.type_records = block.transition_types + block.transition_count;
  block.designations = block.type_records + block.type_count * type_record_size;
  block.leap_records = block.designations + block.designation_size;
  return block;
}

std::int64_t transition_time(const tzif_block& block, std::size_t index) {
  return signed_time(block.transition_times + index * block.time_size, block.time_size);
}

std::int32_t type_offset(const tzif_block& block, std::size_t type) {
  return signed_32(block.type_records + type * type_record_size);
}

const unsigned char* leap_record(const tzif_block& block, std::size_t index) {
  return block.leap_records + index * (block.time_size + 4);
}

std::int64_t leap_occurrence(const tzif_block& block, std::size_t index) {
  return signed_time(leap_record(block, index), block.time_size);
}

std::int32_t leap_correction(const tzif_block& block, std::size_t index) {
  return signed_32(leap_record(block, index) + block.time_size);
}

// The format's recommended range, -24:59:59 to +25:59:59.
constexpr std::int32_t min_type_offset = -89999;
constexpr std::int32_t max_type_offset = 93599;
// Real corrections are a few dozen seconds; the bound keeps offset arithmetic small.
constexpr std::int32_t max_leap_correction = 86400;

bool transitions_usable(const tzif_block& block) {
  for (std::size_t i = 0; i < block.transition_count; ++i) {
    if (block.transition_types[i] >= block.type_count) return false;
    if (i > 0 && transition_time(block, i) <= transition_time(block, i - 1)) return false;
  }
  return true;
}

bool types_usable(const tzif_block& block) {
  for (std::size_t type = 0; type < block.type_count; ++type) {
    const std::int32_t offset = type_offset(block, type);
    if (offset < min_type_offset || offset > max_type_offset) return false;
  }
  return true;
}

bool leaps_usable(const tzif_block& block) {
  for (std::size_t i = 0; i < block.leap_count; ++i) {
    const std::int32_t correction = leap_correction(block, i);
    if (correction < -max_leap_correction || correction > max_leap_correction) return false;
    if (i > 0 && leap_occurrence(block, i) <= leap_occurrence(block, i - 1)) return false;
  }
  return true;
}

bool block_usable(const tzif_block& block) {
  return transitions_usable(block) && types_usable(block) && leaps_usable(block);
}

// "\n" TZ-string "\n" right after the 64-bit block. Bytes after it are
// ignored, as later versions may add more. A footer that is missing, cut
// short or not understood leaves the zone without one: the transitions are
// sound on their own, and past the last one its type stays in force.
void read_footer(const byte_span& file, std::size_t offset, zone_file& zone) {
  zone.has_footer_zone = false;
  if (!has_room(file, offset, 1) || file.data[offset] != '\n') return;
  const unsigned char* begin = file.data + offset + 1;
  const unsigned char* file_end = file.data + file.size;
  const unsigned char* end = begin;
  while (end != file_end && *end != '\n') ++end;
  if (end == file_end || end == begin) return;
  zone.has_footer_zone = posix_tz::parse_posix_zone(begin, end, zone.footer_zone);
  if (zone.has_footer_zone) zone.footer_text = {begin, static_cast<std::size_t>(end - begin)};
}

// Places the block that starts at `offset` after checking it fits the file.
bool read_block(const byte_span& file, std::size_t offset, const tzif_header& header, std::size_t time_size,
                zone_file& zone) {
  if (!counts_consistent(header) || !has_room(file, offset, data_block_length(header, time_size))) {
    return false;
  }
  zone.block = locate_block(file.data + offset, header, time_size);
  return block_usable(zone.block);
}

bool parse_tzif(const byte_span& file, zone_file& zone) {
  tzif_header first{};
  if (!read_header(file, 0, first)) return false;
  zone.has_footer_zone = false;
  zone.footer_text = {file.data, 0};
  if (first.version == 0) return read_block(file, header_size, first, 4, zone);

  // Only skipped: a version 2+ writer may leave the 32-bit block nearly empty.
  const std::uint64_t skipped = data_block_length(first, 4);
  if (!has_room(file, header_size, skipped)) return false;
  const std::size_t second_header_at = header_size + static_cast<std::size_t>(skipped);
  tzif_header second{};
  if (!read_header(file, second_header_at, second) || second.version == 0) return false;
  const std::size_t block_at = second_header_at + header_size;
  if (!read_block(file, block_at, second, 8, zone)) return false;
  read_footer(file, block_at + static_cast<std::size_t>(data_block_length(second, 8)), zone);
  return true;
}

// How many transitions lie at or before `instant`.
std::size_t transitions_passed(const tzif_block& block, std::int64_t instant) {
  std::size_t low = 0;
  std::size_t high = block.transition_count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (transition_time(block, middle) <= instant) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Leap seconds elapsed by `instant`, as the last record at or before it says.
std::int32_t leap_correction_at(const tzif_block& block, std::int64_t instant) {
  std::int32_t correction = 0;
  for (std::size_t i = 0; i < block.leap_count && leap_occurrence(block, i) <= instant; ++i) {
    correction = leap_correction(block, i);
  }
  return correction;
}

// The name at `index` of the designations, up to its zero byte.
posix_tz::zone_name designation(const tzif_block& block, std::size_t index) {
  if (index >= block.designation_size) return {block.designations, 0};
  const unsigned char* begin = block.designations + index;
  std::size_t length = 0;
  while (index + length < block.designation_size && begin[length] != 0) ++length;
  return {begin, length};
}

zone_type type_record(const tzif_block& block, std::size_t type) {
  const unsigned char* record = block.type_records + type * type_record_size;
  return {signed_32(record), record[4] != 0, designation(block, record[5])};
}

// Before the first transition time type 0 applies; after the last one, the
// footer's rules when there are any, else the last transition's type.
zone_type tzif_type_at(const zone_file& zone, std::int64_t instant) {
  const tzif_block& block = zone.block;
  const std::int32_t correction = leap_correction_at(block, instant);
  const std::size_t passed = transitions_passed(block, instant);
  const bool after_last =
      passed == block.transition_count && (passed == 0 || transition_time(block, passed - 1) < instant);
  zone_type type{};
  if (after_last && zone.has_footer_zone) {
    const posix_tz::posix_zone& footer = zone.footer_zone;
    const std::int64_t moment = civil::same_moment_in_first_era(instant) - correction;
    type.utc_offset_east = posix_tz::posix_zone_offset_at(footer, moment);
    type.is_daylight = posix_tz::posix_zone_daylight_at(footer, moment);
    type.name = type.is_daylight ? footer.daylight_name : footer.standard_name;
  } else {
    type = type_record(block, passed == 0 ? 0 : block.transition_types[passed - 1]);
  }
  type.utc_offset_east -= correction;
  return type;
}

}  // namespace

bool zone_offset_at(const unsigned char* data, std::size_t size, std::int64_t instant, std::int32_t& utc_offset_east) {
  if (data == nullptr) return false;
  zone_file zone{};
  if (!parse_tzif({data, size}, zone)) return false;
  utc_offset_east = tzif_type_at(zone, instant).utc_offset_east;
  return true;
}

bool parse_zone_file(const unsigned char* data, std::size_t size, zone_file& zone) {
  return data != nullptr && parse_tzif({data, size}, zone);
}

zone_type zone_type_at(const zone_file& zone, std::int64_t instant) {
  return tzif_type_at(zone, instant);
}

bool next_zone_change(const zone_file& zone, std::int64_t instant, std::int64_t& change) {
  const tzif_block& block = zone.block;
  const std::size_t passed = transitions_passed(block, instant);
  if (passed < block.transition_count) {
    change = transition_time(block, passed);
    return true;
  }
  if (!zone.has_footer_zone) return false;
  // The footer counts no leap seconds; past the last transition the
  // correction no longer changes, so it moves the answer as a whole.
  const std::int32_t correction = leap_correction_at(block, instant);
  if (instant < std::numeric_limits<std::int64_t>::min() + max_leap_correction) return false;
  std::int64_t footer_change = 0;
  if (!posix_tz::posix_zone_next_change(zone.footer_zone, instant - correction, footer_change)) return false;
  change = footer_change + correction;
  return true;
}

}  // namespace timelib
