// SPDX-License-Identifier: MIT
// Fuzzes the machine-zone reader with any bytes as a zone file.
//
// Input: the whole input is the file. The reader is asked for the offset at
// fixed instants from one end of the 64-bit range to the other and, once it
// has taken the file, around the file's own transitions and leap seconds.
//
// A file the reader takes must be one whose every part it uses is sound:
// transitions and leap records in strictly increasing order, type indexes
// below the count of types, type offsets within the format's range
// (-24:59:59 to +25:59:59) and leap corrections within the reader's bound of
// a day. Then, for every instant:
//   - zone_offset_at takes the file exactly when parse_zone_file does, and
//     leaves the offset untouched when it refuses it;
//   - the offset is what zone_type_at gives, and what a plain reading of the
//     block gives: the type of the last transition at or before the instant
//     (type 0 before the first), less the correction of the last leap record
//     at or before it. Past the last transition a footer's rules take over,
//     and the offset is then its standard or its daylight offset less that
//     correction. The flag and the name are those of the same type;
//   - a zone name points into the input;
//   - without leap records, nothing changes between an instant and the next
//     change next_zone_change reports, which lies after it: the offset, the
//     daylight flag and the name at the next second and at the second before
//     that change are the same. A walk of a few changes from the last
//     transition reaches into the footer's rules.
// Once per input the same bytes are also read as a file, through
// read_host_clock_at, which must give the reading of the offset above, or of
// universal time when the file is refused or larger than the reader takes.
// AddressSanitizer sees any read past the input.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "timelib/host/host_clock.h"
#include "timelib/host/zone_file.h"

namespace {

using varnel_fuzz::require;

constexpr std::int64_t min_instant = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t max_instant = std::numeric_limits<std::int64_t>::max();

// The format's offsets, -24:59:59 to +25:59:59, and the reader's bound on a
// leap correction.
constexpr std::int32_t lowest_offset = -89999;
constexpr std::int32_t highest_offset = 93599;
constexpr std::int32_t largest_correction = 86400;

// Asked of every input: both ends of the 64-bit range, the ends of 32-bit
// time, 1900, 2001 and 2100, and points between.
constexpr std::int64_t fixed_instants[] = {min_instant,
                                           min_instant + 1,
                                           -(std::int64_t{1} << 62),
                                           -(std::int64_t{1} << 59),
                                           -2208988800,
                                           INT32_MIN,
                                           -1,
                                           0,
                                           1,
                                           1000000000,
                                           INT32_MAX,
                                           std::int64_t{INT32_MAX} + 1,
                                           4102444800,
                                           std::int64_t{1} << 40,
                                           std::int64_t{1} << 59,
                                           std::int64_t{1} << 62,
                                           max_instant - 1,
                                           max_instant};

// The transitions and leap records probed, from each end of their lists.
constexpr std::size_t probed_from_each_end = 16;
// Changes walked from the last transition.
constexpr int walked_changes = 8;

std::int64_t big_endian(const unsigned char* bytes, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
  // A 4-byte time is a signed 32-bit number.
  if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

// ---- the block, read plainly -------------------------------------------------

std::int64_t transition_time(const timelib::tzif_block& block, std::size_t i) {
  return big_endian(block.transition_times + i * block.time_size, block.time_size);
}

const unsigned char* type_record(const timelib::tzif_block& block, std::size_t type) {
  return block.type_records + type * 6;
}

std::int64_t leap_time(const timelib::tzif_block& block, std::size_t i) {
  return big_endian(block.leap_records + i * (block.time_size + 4), block.time_size);
}

std::int64_t leap_correction(const timelib::tzif_block& block, std::size_t i) {
  return big_endian(block.leap_records + i * (block.time_size + 4) + block.time_size, 4);
}

void check_block_sound(const timelib::tzif_block& block) {
  require(block.type_count > 0, "a file taken has a type");
  for (std::size_t i = 0; i < block.transition_count; ++i) {
    require(i == 0 || transition_time(block, i - 1) < transition_time(block, i),
            "a file taken has its transitions in increasing order");
    require(block.transition_types[i] < block.type_count, "a file taken has no type index past its types");
  }
  for (std::size_t type = 0; type < block.type_count; ++type) {
    const std::int64_t offset = big_endian(type_record(block, type), 4);
    require(offset >= lowest_offset && offset <= highest_offset, "a file taken has its offsets in range");
  }
  for (std::size_t i = 0; i < block.leap_count; ++i) {
    require(i == 0 || leap_time(block, i - 1) < leap_time(block, i),
            "a file taken has its leap records in increasing order");
    const std::int64_t correction = leap_correction(block, i);
    require(correction >= -largest_correction && correction <= largest_correction,
            "a file taken has its leap corrections in range");
  }
}

// What the block says about one instant.
struct plain_reading {
  bool footer_rules;        // past the last transition, with a footer
  std::size_t type;         // else the type in force
  std::int64_t correction;  // the leap seconds elapsed
};

// Walks the transitions and leap records once, alongside `instants` in
// increasing order, which check_block_sound allows.
std::vector<plain_reading> read_plainly(const timelib::zone_file& zone, const std::vector<std::int64_t>& instants) {
  const timelib::tzif_block& block = zone.block;
  std::vector<plain_reading> readings;
  std::size_t passed = 0;
  std::size_t leaps = 0;
  std::int64_t correction = 0;
  for (const std::int64_t instant : instants) {
    while (passed < block.transition_count && transition_time(block, passed) <= instant) ++passed;
    for (; leaps < block.leap_count && leap_time(block, leaps) <= instant; ++leaps) {
      correction = leap_correction(block, leaps);
    }
    const bool past_last =
        passed == block.transition_count && (passed == 0 || transition_time(block, passed - 1) < instant);
    const std::size_t type = passed == 0 ? 0 : std::size_t{block.transition_types[passed - 1]};
    readings.push_back({zone.has_footer_zone && past_last, type, correction});
  }
  return readings;
}

// ---- the reader's answers ----------------------------------------------------

struct input_file {
  const unsigned char* data;
  std::size_t size;
};

bool inside(const input_file& file, const timelib::posix_tz::zone_name& name) {
  if (name.length == 0) return true;
  const auto begin = reinterpret_cast<std::uintptr_t>(file.data);
  const auto at = reinterpret_cast<std::uintptr_t>(name.data);
  return at >= begin && at - begin <= file.size && name.length <= file.size - (at - begin);
}

bool same_type(const timelib::zone_type& a, const timelib::zone_type& b) {
  return a.utc_offset_east == b.utc_offset_east && a.is_daylight == b.is_daylight && a.name.length == b.name.length &&
         std::memcmp(a.name.data, b.name.data, a.name.length) == 0;
}

void check_against_plain_reading(const timelib::zone_file& zone, const plain_reading& plain,
                                 const timelib::zone_type& type) {
  const std::int64_t before_correction = std::int64_t{type.utc_offset_east} + plain.correction;
  if (plain.footer_rules) {
    const timelib::posix_tz::posix_zone& footer = zone.footer_zone;
    require(before_correction == footer.standard_offset_east ||
                (footer.has_daylight_time && before_correction == footer.daylight_offset_east),
            "past the last transition the offset is one of the footer's");
    return;
  }
  const unsigned char* record = type_record(zone.block, plain.type);
  require(before_correction == big_endian(record, 4), "the offset is that of the type in force");
  require(type.is_daylight == (record[4] != 0), "the daylight flag is that of the type in force");
  require(type.name.length == 0 || type.name.data == zone.block.designations + record[5],
          "the name is the designation of the type in force");
}

// Nothing changes from the second after `instant` to the second before the
// next change.
void check_steady_until_next_change(const timelib::zone_file& zone, std::int64_t instant) {
  std::int64_t change = 0;
  if (!timelib::next_zone_change(zone, instant, change)) return;
  require(change > instant, "the next change lies after the instant");
  if (change - 1 <= instant + 1) return;
  require(same_type(timelib::zone_type_at(zone, instant + 1), timelib::zone_type_at(zone, change - 1)),
          "nothing changes between one change and the next");
}

// `plain` is null when the file was refused.
void check_instant(const input_file& file, const timelib::zone_file* zone, std::int64_t instant,
                   const plain_reading* plain) {
  constexpr std::int32_t untouched = std::numeric_limits<std::int32_t>::min();
  std::int32_t offset = untouched;
  const bool taken = timelib::zone_offset_at(file.data, file.size, instant, offset);
  require(taken == (zone != nullptr), "zone_offset_at and parse_zone_file take the same files");
  if (!taken) {
    require(offset == untouched, "a refused file leaves the offset untouched");
    return;
  }
  require(offset >= lowest_offset - largest_correction && offset <= highest_offset + largest_correction,
          "the offset lies within the format's range and a leap correction");

  const timelib::zone_type type = timelib::zone_type_at(*zone, instant);
  require(type.utc_offset_east == offset, "zone_type_at gives zone_offset_at's offset");
  require(inside(file, type.name), "the zone name points into the file");
  check_against_plain_reading(*zone, *plain, type);
  if (zone->block.leap_count == 0 && instant < max_instant) check_steady_until_next_change(*zone, instant);
}

// The instants asked about a file that was taken: around each transition and
// leap record near either end of its list.
void add_file_instants(const timelib::tzif_block& block, std::vector<std::int64_t>& instants) {
  const auto add_around = [&](std::int64_t at) {
    for (const std::int64_t step : {-1, 0, 1}) {
      std::int64_t instant = 0;
      if (!__builtin_add_overflow(at, step, &instant)) instants.push_back(instant);
    }
  };
  const auto probed = [](std::size_t i, std::size_t count) {
    return i < probed_from_each_end || i >= count - std::min(count, probed_from_each_end);
  };
  for (std::size_t i = 0; i < block.transition_count; ++i) {
    if (probed(i, block.transition_count)) add_around(transition_time(block, i));
  }
  for (std::size_t i = 0; i < block.leap_count; ++i) {
    if (probed(i, block.leap_count)) add_around(leap_time(block, i));
  }
}

// The walk from the last transition into the footer's rules: each change
// after the one before.
void walk_changes(const timelib::zone_file& zone) {
  const timelib::tzif_block& block = zone.block;
  std::int64_t instant = block.transition_count == 0 ? 0 : transition_time(block, block.transition_count - 1);
  for (int step = 0; step < walked_changes && instant < max_instant; ++step) {
    std::int64_t change = 0;
    if (!timelib::next_zone_change(zone, instant, change)) return;
    require(change > instant, "each change lies after the one before");
    if (block.leap_count == 0) check_steady_until_next_change(zone, change);
    instant = change;
  }
}

// ---- the same bytes as a file ------------------------------------------------

// A file in memory, made once; -1 when the system has none to give.
int memory_file() {
  static const int descriptor = memfd_create("tzif_fuzz", MFD_CLOEXEC);
  return descriptor;
}

void check_read_as_file(const input_file& file, const timelib::zone_file* zone) {
  const int descriptor = memory_file();
  if (descriptor < 0 || ftruncate(descriptor, 0) != 0) return;
  std::size_t written = 0;
  while (written < file.size) {
    const ssize_t got = pwrite(descriptor, file.data + written, file.size - written, static_cast<off_t>(written));
    if (got <= 0) return;
    written += static_cast<std::size_t>(got);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);

  constexpr std::int64_t instant = 1000000000;  // 2001-09-09 01:46:40 UT
  std::int32_t offset = 0;
  if (zone != nullptr && file.size <= timelib::zone_file_capacity) {
    offset = timelib::zone_type_at(*zone, instant).utc_offset_east;
  }
  const timelib::clock_reading expected = timelib::civil_reading(instant, offset);
  const timelib::clock_reading read = timelib::read_host_clock_at(path, instant);
  require(std::memcmp(&read, &expected, sizeof read) == 0,
          "read_host_clock_at reads the file as zone_offset_at reads its bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const input_file file{data, size};
  timelib::zone_file parsed{};
  const timelib::zone_file* zone = timelib::parse_zone_file(data, size, parsed) ? &parsed : nullptr;

  std::vector<std::int64_t> instants(std::begin(fixed_instants), std::end(fixed_instants));
  std::vector<plain_reading> plain;
  if (zone != nullptr) {
    check_block_sound(zone->block);
    add_file_instants(zone->block, instants);
    std::sort(instants.begin(), instants.end());
    plain = read_plainly(*zone, instants);
  }
  for (std::size_t i = 0; i < instants.size(); ++i) {
    check_instant(file, zone, instants[i], zone != nullptr ? &plain[i] : nullptr);
  }
  if (zone != nullptr) walk_changes(*zone);
  check_read_as_file(file, zone);
  return 0;
}
