// SPDX-License-Identifier: MIT
// Zone files in the TZif format, read into the view of their sound part.

#include "timelib/core/tzif_reader.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "timelib/civil.h"
#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"

namespace timelib::detail {

namespace {

std::uint32_t big_endian_32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint64_t big_endian_64(const unsigned char* bytes) {
  return static_cast<std::uint64_t>(big_endian_32(bytes)) << 32 | big_endian_32(bytes + 4);
}

// Two's complement readings; the conversions are modular since C++20.
std::int32_t signed_32(const unsigned char* bytes) {
  return static_cast<std::int32_t>(big_endian_32(bytes));
}

std::int64_t signed_time(const unsigned char* bytes, std::size_t time_size) {
  return time_size == 8 ? static_cast<std::int64_t>(big_endian_64(bytes)) : signed_32(bytes);
}

constexpr std::size_t header_size = 44;
constexpr std::size_t type_record_size = 6;

// The format's recommended range of offsets, -24:59:59 to +25:59:59.
constexpr std::int32_t min_type_offset = -89999;
constexpr std::int32_t max_type_offset = 93599;
// Real corrections are a few dozen seconds; the bound keeps offset arithmetic small.
constexpr std::int32_t max_leap_correction = 86400;

struct byte_span {
  const unsigned char* data;
  std::size_t size;

  bool has_room(std::size_t offset, std::uint64_t length) const { return offset <= size && length <= size - offset; }
};

struct tzif_header {
  unsigned char version;  // 0 for version 1; any other byte has the 64-bit data of version 2 on
  std::uint32_t ut_indicator_count;
  std::uint32_t standard_indicator_count;
  std::uint32_t leap_count;
  std::uint32_t transition_count;
  std::uint32_t type_count;
  std::uint32_t designation_size;
};

enum class header_reading : std::uint8_t { read, too_short, not_tzif };

header_reading read_header(const byte_span& file, std::size_t offset, tzif_header& header) {
  if (!file.has_room(offset, 4)) return header_reading::too_short;
  const unsigned char* bytes = file.data + offset;
  if (bytes[0] != 'T' || bytes[1] != 'Z' || bytes[2] != 'i' || bytes[3] != 'f') return header_reading::not_tzif;
  if (!file.has_room(offset, header_size)) return header_reading::too_short;
  header.version = bytes[4];
  header.ut_indicator_count = big_endian_32(bytes + 20);
  header.standard_indicator_count = big_endian_32(bytes + 24);
  header.leap_count = big_endian_32(bytes + 28);
  header.transition_count = big_endian_32(bytes + 32);
  header.type_count = big_endian_32(bytes + 36);
  header.designation_size = big_endian_32(bytes + 40);
  return header_reading::read;
}

// Six counts below 2^32 times at most 12 bytes each stay far inside 64 bits.
std::uint64_t data_block_length(const tzif_header& header, std::uint64_t time_size) {
  return header.transition_count * (time_size + 1) + header.type_count * std::uint64_t{type_record_size} +
         header.designation_size + header.leap_count * (time_size + 4) + header.standard_indicator_count +
         header.ut_indicator_count;
}

// The rules between the counts of a block: at least one type and one byte
// of names, type indexes that fit a byte, and indicators for every type or
// none.
bool counts_consistent(const tzif_header& header) {
  const auto zero_or_types = [&](std::uint32_t count) { return count == 0 || count == header.type_count; };
  return header.type_count != 0 && header.type_count <= 256 && header.designation_size != 0 &&
         zero_or_types(header.ut_indicator_count) && zero_or_types(header.standard_indicator_count);
}

tzif_view locate_block(const byte_span& file, std::size_t offset, const tzif_header& header, std::size_t time_size) {
  tzif_view view{};
  view.time_size = time_size;
  view.transition_count = header.transition_count;
  view.type_count = header.type_count;
  view.leap_count = header.leap_count;
  view.designation_size = header.designation_size;
  view.transition_times = file.data + offset;
  view.transition_types = view.transition_times + view.transition_count * time_size;
  view.type_records = view.transition_types + view.transition_count;
  view.type_records_at = static_cast<std::size_t>(view.type_records - file.data);
  view.designations = view.type_records + view.type_count * type_record_size;
  view.leap_records = view.designations + view.designation_size;
  return view;
}

std::size_t at_in_file(const byte_span& file, const unsigned char* pointer) {
  return static_cast<std::size_t>(pointer - file.data);
}

bool type_offset_usable(const tzif_view& view, std::size_t type) {
  const std::int32_t offset = signed_32(view.type_records + type * type_record_size);
  return offset >= min_type_offset && offset <= max_type_offset;
}

// Keeps what is sound of a located block, reporting the rest. False when
// its first type is unusable, as that type holds before any transition.
bool keep_sound_part(const byte_span& file, tzif_view& view, const reporter& problems) {
  for (std::size_t type = 0; type < view.type_count; ++type) {
    const unsigned char* record = view.type_records + type * type_record_size;
    if (!type_offset_usable(view, type)) {
      problems.report(problem_code::tzif_offset_out_of_range, at_in_file(file, record), 4, signed_32(record),
                      static_cast<std::int64_t>(type));
    }
    const std::size_t name_at = record[5];
    std::size_t name_end = name_at;
    while (name_end < view.designation_size && view.designations[name_end] != 0) ++name_end;
    const bool terminated = name_end < view.designation_size;
    if (terminated && name_end - name_at > abbreviation::capacity) {
      problems.report(problem_code::tzif_name_too_long, at_in_file(file, view.designations + name_at),
                      name_end - name_at, static_cast<std::int64_t>(name_end - name_at),
                      static_cast<std::int64_t>(type));
    }
    if (!terminated) {
      problems.report(problem_code::tzif_designation_unusable, at_in_file(file, record + 5), 1,
                      static_cast<std::int64_t>(name_at), static_cast<std::int64_t>(type));
    }
  }
  if (!type_offset_usable(view, 0)) return false;

  for (std::size_t i = 0; i < view.transition_count; ++i) {
    const std::size_t type = view.transition_types[i];
    const bool ordered = i == 0 || tzif_transition_time(view, i) > tzif_transition_time(view, i - 1);
    if (!ordered || type >= view.type_count || !type_offset_usable(view, type)) {
      const unsigned char* at = ordered ? view.transition_types + i : view.transition_times + i * view.time_size;
      problems.report(problem_code::tzif_transition_unusable, at_in_file(file, at), ordered ? 1 : view.time_size,
                      static_cast<std::int64_t>(i), ordered ? static_cast<std::int64_t>(type) : -1);
      view.transition_count = i;
      break;
    }
  }
  const std::size_t leap_size = view.time_size + 4;
  for (std::size_t i = 0; i < view.leap_count; ++i) {
    const std::int32_t correction = tzif_leap_correction(view, i);
    const bool ordered = i == 0 || tzif_leap_time(view, i) > tzif_leap_time(view, i - 1);
    if (!ordered || correction < -max_leap_correction || correction > max_leap_correction) {
      problems.report(problem_code::tzif_leap_record_unusable, at_in_file(file, view.leap_records + i * leap_size),
                      leap_size, static_cast<std::int64_t>(i), correction);
      view.leap_count = i;
      break;
    }
  }
  return true;
}

// Locates the block at `offset` and keeps its sound part. False, reported,
// when its counts break the format or it doesn't fit the file.
bool read_block(const byte_span& file, std::size_t header_at, const tzif_header& header, std::size_t time_size,
                tzif_view& view, const reporter& problems) {
  const std::size_t offset = header_at + header_size;
  if (!counts_consistent(header)) {
    problems.report(problem_code::tzif_counts_inconsistent, header_at + 20, 24);
    return false;
  }
  if (!file.has_room(offset, data_block_length(header, time_size))) {
    problems.report(problem_code::tzif_truncated, file.size, 0, static_cast<std::int64_t>(file.size),
                    static_cast<std::int64_t>(offset + data_block_length(header, time_size)));
    return false;
  }
  view = locate_block(file, offset, header, time_size);
  return keep_sound_part(file, view, problems);
}

// A sink that moves the footer's problems to their place in the file.
struct shifted_sink {
  const reporter* problems;
  std::size_t offset;
};

void report_shifted(void* context, const problem_report& report) {
  const auto& shifted = *static_cast<const shifted_sink*>(context);
  shifted.problems->report(report.code, report.offset + shifted.offset, report.length, report.value, report.other,
                           report.part);
}

// "\n" TZ-string "\n" right after the 64-bit block. Bytes after it are
// ignored, as later versions may add more. A footer that is missing or cut
// short, or that doesn't read whole, leaves the zone without one: the
// transitions are sound on their own, and past the last one its type stays
// in force. An empty footer is the format's way to say there are no rules.
void read_footer(const byte_span& file, std::size_t offset, tzif_view& view, const reporter& problems) {
  view.has_footer = false;
  if (!file.has_room(offset, 1) || file.data[offset] != '\n') {
    problems.report(problem_code::tzif_footer_unreadable, offset < file.size ? offset : file.size,
                    offset < file.size ? 1 : 0);
    return;
  }
  const std::size_t begin = offset + 1;
  std::size_t end = begin;
  while (end < file.size && file.data[end] != '\n') ++end;
  if (end == file.size) {
    problems.report(problem_code::tzif_footer_unreadable, begin, end - begin);
    return;
  }
  if (end == begin) return;
  const std::string_view text(reinterpret_cast<const char*>(file.data + begin), end - begin);
  shifted_sink shifted{&problems, begin};
  const problem_sink footer_sink{report_shifted, &shifted};
  const bool whole = read_posix(text, view.footer, problems.active() ? &footer_sink : nullptr);
  if (!whole) problems.report(problem_code::tzif_footer_unreadable, begin, end - begin);
  view.has_footer = whole;
}

bool read_file(const byte_span& file, tzif_view& view, const reporter& problems) {
  tzif_header first{};
  switch (read_header(file, 0, first)) {
    case header_reading::read:
      break;
    case header_reading::not_tzif:
      problems.report(problem_code::tzif_not_a_zone_file, 0, file.size < 4 ? file.size : 4);
      return false;
    case header_reading::too_short:
      if (file.size < 4) {
        problems.report(problem_code::tzif_not_a_zone_file, 0, file.size);
      } else {
        problems.report(problem_code::tzif_truncated, file.size, 0, static_cast<std::int64_t>(file.size),
                        static_cast<std::int64_t>(header_size));
      }
      return false;
  }
  view.has_footer = false;
  if (first.version == 0) return read_block(file, 0, first, 4, view, problems);
  if (first.version > '4') problems.report(problem_code::tzif_unknown_version, 4, 1, first.version);

  // The 32-bit block is only skipped: a version 2+ writer may leave it
  // nearly empty, and the 64-bit data is the file's own.
  if (!counts_consistent(first)) {
    problems.report(problem_code::tzif_counts_inconsistent, 20, 24);
    return false;
  }
  const std::uint64_t skipped = data_block_length(first, 4);
  if (!file.has_room(header_size, skipped)) {
    problems.report(problem_code::tzif_truncated, file.size, 0, static_cast<std::int64_t>(file.size),
                    static_cast<std::int64_t>(header_size + skipped));
    return false;
  }
  const std::size_t second_header_at = header_size + static_cast<std::size_t>(skipped);
  tzif_header second{};
  switch (read_header(file, second_header_at, second)) {
    case header_reading::read:
      break;
    case header_reading::not_tzif:
      problems.report(problem_code::tzif_counts_inconsistent, second_header_at,
                      file.size - second_header_at < 4 ? file.size - second_header_at : 4);
      return false;
    case header_reading::too_short:
      problems.report(problem_code::tzif_truncated, file.size, 0, static_cast<std::int64_t>(file.size),
                      static_cast<std::int64_t>(second_header_at + header_size));
      return false;
  }
  // A first header of version 2 or later promises 64-bit data, which a
  // second header of version 1 contradicts.
  if (second.version == 0) {
    problems.report(problem_code::tzif_counts_inconsistent, second_header_at + 4, 1);
    return false;
  }
  if (!read_block(file, second_header_at, second, 8, view, problems)) return false;
  read_footer(file, second_header_at + header_size + static_cast<std::size_t>(data_block_length(second, 8)), view,
              problems);
  return true;
}

}  // namespace

bool read_tzif(const unsigned char* data, std::size_t size, tzif_view& view, const problem_sink* sink) noexcept {
  view = {};
  if (data == nullptr) size = 0;
  const reporter problems(sink);
  return read_file({data, size}, view, problems);
}

tzif_type tzif_type_record(const tzif_view& view, std::size_t type) noexcept {
  const unsigned char* record = view.type_records + type * type_record_size;
  tzif_type result{signed_32(record), record[4] != 0, record[5], 0};
  if (result.name_at >= view.designation_size) {
    result.name_at = 0;
    return result;
  }
  while (result.name_at + result.name_length < view.designation_size &&
         view.designations[result.name_at + result.name_length] != 0) {
    ++result.name_length;
  }
  return result;
}

std::int64_t tzif_transition_time(const tzif_view& view, std::size_t index) noexcept {
  return signed_time(view.transition_times + index * view.time_size, view.time_size);
}

std::size_t tzif_transition_type(const tzif_view& view, std::size_t index) noexcept {
  return view.transition_types[index];
}

std::int64_t tzif_leap_time(const tzif_view& view, std::size_t index) noexcept {
  return signed_time(view.leap_records + index * (view.time_size + 4), view.time_size);
}

std::int32_t tzif_leap_correction(const tzif_view& view, std::size_t index) noexcept {
  return signed_32(view.leap_records + index * (view.time_size + 4) + view.time_size);
}

namespace {

// How many of the first `count` records lie at or before `instant`, their
// times, `time_of(view, i)`, increasing: a binary search over the file's
// bytes as they are.
std::size_t count_at_or_before(const tzif_view& view, std::size_t count, std::int64_t instant,
                               std::int64_t (*time_of)(const tzif_view&, std::size_t) noexcept) noexcept {
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (time_of(view, middle) <= instant) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

std::int32_t tzif_correction_at(const tzif_view& view, std::int64_t instant) noexcept {
  const std::size_t passed = count_at_or_before(view, view.leap_count, instant, tzif_leap_time);
  return passed == 0 ? 0 : tzif_leap_correction(view, passed - 1);
}

std::int32_t tzif_offset_at(const tzif_view& view, std::int64_t instant) noexcept {
  const std::size_t low = count_at_or_before(view, view.transition_count, instant, tzif_transition_time);
  const std::int32_t correction = tzif_correction_at(view, instant);
  const bool past_last = low == view.transition_count && (low == 0 || tzif_transition_time(view, low - 1) < instant);
  if (past_last && view.has_footer) {
    const rule_zone footer = make_rule_zone(view.footer);
    const std::int64_t moment = civil::same_moment_in_first_era(instant) - correction;
    return static_cast<std::int32_t>(rule_to_local(footer, moment).offset) - correction;
  }
  return tzif_type_record(view, low == 0 ? 0 : tzif_transition_type(view, low - 1)).offset - correction;
}

}  // namespace timelib::detail
