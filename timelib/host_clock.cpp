// The machine's wall clock: the real-time clock, the TZif file behind
// /etc/localtime with the POSIX TZ string in its footer, and civil-from-days
// arithmetic.

#include "timelib/host_clock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace timelib {
namespace {

// ---- calendar arithmetic ---------------------------------------------------

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t seconds_per_hour = 3600;
// 400 Gregorian years: the calendar, weekdays included, repeats after this.
constexpr std::int64_t days_per_era = 146097;
constexpr std::int64_t seconds_per_era = days_per_era * seconds_per_day;
// From 0000-03-01, where the eras below start, to 1970-01-01.
constexpr std::int64_t days_before_epoch = 719468;

// Rounds toward minus infinity; `divisor` is positive.
constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// In [0, divisor); `divisor` is positive. Never forms quotient * divisor,
// which could leave 64 bits for a value near the minimum.
constexpr std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t remainder = value % divisor;
  return remainder < 0 ? remainder + divisor : remainder;
}

constexpr std::int64_t clamp(std::int64_t value, std::int64_t low, std::int64_t high) {
  return value < low ? low : value > high ? high : value;
}

constexpr bool is_leap_year(std::int64_t year) {
  return floor_mod(year, 4) == 0 && (floor_mod(year, 100) != 0 || floor_mod(year, 400) == 0);
}

constexpr std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
  constexpr std::int64_t common_year[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : common_year[month - 1];
}

// Years counted from March put the leap day at the end of the year, so a
// month's first day is a fixed linear function of the month.
constexpr std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t march_year = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(march_year, 400);
  const std::int64_t year_of_era = march_year - era * 400;
  const std::int64_t month_from_march = month <= 2 ? month + 9 : month - 3;
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * days_per_era + day_of_era - days_before_epoch;
}

struct civil_date {
  std::int64_t year;
  std::int64_t month;
  std::int64_t day;
};

constexpr civil_date civil_from_days(std::int64_t days) {
  const std::int64_t shifted = days + days_before_epoch;
  const std::int64_t era = floor_div(shifted, days_per_era);
  const std::int64_t day_of_era = shifted - era * days_per_era;
  // The corrections undo the leap days before `day_of_era`; the era's very
  // last day is the leap day of its 400th year.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  return {era * 400 + year_of_era + (month <= 2 ? 1 : 0), month, day};
}

// 1970-01-01 was a Thursday.
constexpr std::int64_t weekday_from_days(std::int64_t days) {
  return floor_mod(days + 4, 7);
}

constexpr std::int64_t first_reading_second =
    days_from_civil(std::numeric_limits<std::int32_t>::min(), 1, 1) * seconds_per_day;
constexpr std::int64_t last_reading_second =
    days_from_civil(std::numeric_limits<std::int32_t>::max(), 12, 31) * seconds_per_day + seconds_per_day - 1;

// ---- ASCII classes -----------------------------------------------------------

constexpr bool is_ascii_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alpha(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_quoted_name_char(unsigned char c) {
  return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-';
}

// ---- POSIX TZ strings (the TZif footer) --------------------------------------

// The three ways a rule names the day of a change.
enum class rule_day_form {
  julian_no_leap,  // Jn: n in [1, 365], February 29 never counted
  zero_based,      // n: n in [0, 365], February 29 counted
  month_week_day,  // Mm.w.d: weekday d of week w (5 = last) of month m
};

struct rule_date {
  rule_day_form form;
  std::int32_t month;
  std::int32_t week;
  std::int32_t day;
  std::int32_t time_of_day;  // seconds, in the local time in force before the change
};

struct posix_zone {
  std::int32_t standard_offset_east;
  bool has_daylight_time;
  std::int32_t daylight_offset_east;
  rule_date daylight_start;
  rule_date daylight_end;
};

constexpr std::int32_t default_change_time = 2 * 3600;

// POSIX leaves the rule of "EST5EDT" alone to the implementation; the
// customary choice is the US rule from 2007, M3.2.0,M11.1.0.
constexpr rule_date default_daylight_start = {rule_day_form::month_week_day, 3, 2, 0, default_change_time};
constexpr rule_date default_daylight_end = {rule_day_form::month_week_day, 11, 1, 0, default_change_time};

// Offsets reach 24:59:59 by POSIX, rule times 167:59:59 by the version 3
// extension of TZif.
constexpr std::int32_t max_offset_hours = 24;
constexpr std::int32_t max_rule_time_hours = 167;

struct text_cursor {
  const unsigned char* at;
  const unsigned char* end;
};

bool at_end(const text_cursor& text) {
  return text.at == text.end;
}

// A zero byte never matches the grammar, so it stands for "nothing left".
unsigned char peek(const text_cursor& text) {
  return at_end(text) ? 0 : *text.at;
}

bool accept(text_cursor& text, unsigned char wanted) {
  if (at_end(text) || *text.at != wanted) return false;
  ++text.at;
  return true;
}

// One or more digits whose value lies in [low, high].
bool read_number(text_cursor& text, std::int32_t low, std::int32_t high, std::int32_t& value) {
  if (!is_ascii_digit(peek(text))) return false;
  std::int32_t result = 0;
  while (is_ascii_digit(peek(text))) {
    result = result * 10 + (*text.at - '0');
    if (result > high) return false;  // also keeps the next step inside 32 bits
    ++text.at;
  }
  value = result;
  return result >= low;
}

// [+|-]hh[:mm[:ss]] in seconds.
bool read_clock_time(text_cursor& text, std::int32_t max_hours, std::int32_t& seconds) {
  const bool negative = peek(text) == '-';
  if (negative || peek(text) == '+') ++text.at;
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t extra_seconds = 0;
  if (!read_number(text, 0, max_hours, hours)) return false;
  if (accept(text, ':')) {
    if (!read_number(text, 0, 59, minutes)) return false;
    if (accept(text, ':') && !read_number(text, 0, 59, extra_seconds)) return false;
  }
  const std::int32_t magnitude = hours * 3600 + minutes * 60 + extra_seconds;
  seconds = negative ? -magnitude : magnitude;
  return true;
}

// Either three or more letters, or "<...>" around three or more letters,
// digits and signs. Only the offsets matter here, so the name is skipped.
bool skip_zone_name(text_cursor& text) {
  std::size_t length = 0;
  if (accept(text, '<')) {
    for (; is_quoted_name_char(peek(text)); ++text.at) ++length;
    return length >= 3 && accept(text, '>');
  }
  for (; is_ascii_alpha(peek(text)); ++text.at) ++length;
  return length >= 3;
}

// Offsets in TZ strings count west of UT.
bool read_offset_east(text_cursor& text, std::int32_t& offset_east) {
  std::int32_t offset_west = 0;
  if (!read_clock_time(text, max_offset_hours, offset_west)) return false;
  offset_east = -offset_west;
  return true;
}

bool read_rule_day(text_cursor& text, rule_date& date) {
  date.month = 0;
  date.week = 0;
  if (accept(text, 'J')) {
    date.form = rule_day_form::julian_no_leap;
    return read_number(text, 1, 365, date.day);
  }
  if (accept(text, 'M')) {
    date.form = rule_day_form::month_week_day;
    return read_number(text, 1, 12, date.month) && accept(text, '.') && read_number(text, 1, 5, date.week) &&
           accept(text, '.') && read_number(text, 0, 6, date.day);
  }
  date.form = rule_day_form::zero_based;
  return read_number(text, 0, 365, date.day);
}

// date[/time]
bool read_rule_date(text_cursor& text, rule_date& date) {
  if (!read_rule_day(text, date)) return false;
  date.time_of_day = default_change_time;
  return !accept(text, '/') || read_clock_time(text, max_rule_time_hours, date.time_of_day);
}

// std offset [dst [offset] [,start[/time],end[/time]]]
bool parse_posix_zone(text_cursor text, posix_zone& zone) {
  if (!skip_zone_name(text) || !read_offset_east(text, zone.standard_offset_east)) return false;
  zone.has_daylight_time = !at_end(text);
  if (!zone.has_daylight_time) return true;

  if (!skip_zone_name(text)) return false;
  zone.daylight_offset_east = zone.standard_offset_east + 3600;
  if (!at_end(text) && peek(text) != ',' && !read_offset_east(text, zone.daylight_offset_east)) {
    return false;
  }
  if (at_end(text)) {
    zone.daylight_start = default_daylight_start;
    zone.daylight_end = default_daylight_end;
    return true;
  }
  return accept(text, ',') && read_rule_date(text, zone.daylight_start) && accept(text, ',') &&
         read_rule_date(text, zone.daylight_end) && at_end(text);
}

// Days since 1970-01-01 of weekday `date.day` in week `date.week` of the month.
std::int64_t weekday_in_month(const rule_date& date, std::int64_t year) {
  const std::int64_t first_of_month = days_from_civil(year, date.month, 1);
  const std::int64_t first_match = first_of_month + floor_mod(date.day - weekday_from_days(first_of_month), 7);
  const std::int64_t match = first_match + 7 * (date.week - 1);
  // Week 5 means the last such weekday, which may be the fourth.
  return match < first_of_month + days_in_month(year, date.month) ? match : match - 7;
}

// Days since 1970-01-01 of the day `date` names in `year`.
std::int64_t rule_day_in_year(const rule_date& date, std::int64_t year) {
  const std::int64_t new_year = days_from_civil(year, 1, 1);
  switch (date.form) {
    case rule_day_form::julian_no_leap: {
      const bool after_leap_day = is_leap_year(year) && date.day >= 60;
      return new_year + date.day - 1 + (after_leap_day ? 1 : 0);
    }
    case rule_day_form::zero_based:
      return new_year + date.day;
    case rule_day_form::month_week_day:
      break;
  }
  return weekday_in_month(date, year);
}

// The UT instant of a change; its time of day counts in the offset in force
// before it.
std::int64_t change_instant(const rule_date& date, std::int64_t year, std::int32_t offset_before) {
  return rule_day_in_year(date, year) * seconds_per_day + date.time_of_day - offset_before;
}

// Daylight time is in force when the latest change at or before `instant` is
// a start. Rule times of up to a week either way move a year's changes by at
// most a week past its ends, so the years around `instant` hold that change.
// At equal instants the later year's change wins, which keeps a zone whose
// daylight time starts just as last year's ends (e.g. "0/0,J365/25") in
// daylight time.
bool daylight_time_at(const posix_zone& zone, std::int64_t instant) {
  const std::int64_t year = civil_from_days(floor_div(instant, seconds_per_day)).year;
  bool in_daylight_time = false;
  std::int64_t latest_change = std::numeric_limits<std::int64_t>::min();
  for (std::int64_t candidate = year - 2; candidate <= year + 1; ++candidate) {
    const std::int64_t end = change_instant(zone.daylight_end, candidate, zone.daylight_offset_east);
    const std::int64_t start = change_instant(zone.daylight_start, candidate, zone.standard_offset_east);
    if (end <= instant && end >= latest_change) {
      latest_change = end;
      in_daylight_time = false;
    }
    if (start <= instant && start >= latest_change) {
      latest_change = start;
      in_daylight_time = true;
    }
  }
  return in_daylight_time;
}

// The rules repeat with the calendar, every 400 years. Moving the instant by
// whole eras to just after 1970 changes no answer and keeps every sum in the
// rule arithmetic far from the limits of 64 bits.
std::int64_t same_moment_in_first_era(std::int64_t instant) {
  return floor_mod(instant, seconds_per_era);
}

// `instant` counts without leap seconds.
std::int32_t posix_zone_offset_at(const posix_zone& zone, std::int64_t instant) {
  if (!zone.has_daylight_time) return zone.standard_offset_east;
  return daylight_time_at(zone, instant) ? zone.daylight_offset_east : zone.standard_offset_east;
}

// ---- TZif files --------------------------------------------------------------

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
  unsigned char version;  // 0 for version 1, else '2', '3' or '4'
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
  header.version = bytes[4];
  if (header.version != 0 && (header.version < '2' || header.version > '4')) return false;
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

// A data block whose length has been checked against the file.
struct tzif_block {
  std::size_t time_size;
  std::size_t transition_count;
  std::size_t type_count;
  std::size_t leap_count;
  const unsigned char* transition_times;
  const unsigned char* transition_types;
  const unsigned char* type_records;
  const unsigned char* leap_records;
};

tzif_block locate_block(const unsigned char* start, const tzif_header& header, std::size_t time_size) {
  tzif_block block{};
  block.time_size = time_size;
  block.transition_count = header.transition_count;
  block.type_count = header.type_count;
  block.leap_count = header.leap_count;
  block.transition_times = start;
  block.transition_types = block.transition_times + block.transition_count * time_size;
  block.type_records = block.transition_types + block.transition_count;
  block.leap_records = block.type_records + block.type_count * type_record_size + header.designation_size;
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

struct tzif_zone {
  tzif_block block;
  bool has_footer_zone;  // false for version 1 and for an empty footer
  posix_zone footer_zone;
};

// "\n" TZ-string "\n" right after the 64-bit block. Bytes after it are
// ignored, as later versions may add more.
bool read_footer(const byte_span& file, std::size_t offset, tzif_zone& zone) {
  if (!has_room(file, offset, 1) || file.data[offset] != '\n') return false;
  const unsigned char* begin = file.data + offset + 1;
  const unsigned char* file_end = file.data + file.size;
  const unsigned char* end = begin;
  while (end != file_end && *end != '\n') ++end;
  if (end == file_end) return false;
  zone.has_footer_zone = end != begin;
  return !zone.has_footer_zone || parse_posix_zone({begin, end}, zone.footer_zone);
}

// Places the block that starts at `offset` after checking it fits the file.
bool read_block(const byte_span& file, std::size_t offset, const tzif_header& header, std::size_t time_size,
                tzif_zone& zone) {
  if (!counts_consistent(header) || !has_room(file, offset, data_block_length(header, time_size))) {
    return false;
  }
  zone.block = locate_block(file.data + offset, header, time_size);
  return block_usable(zone.block);
}

bool parse_tzif(const byte_span& file, tzif_zone& zone) {
  tzif_header first{};
  if (!read_header(file, 0, first)) return false;
  zone.has_footer_zone = false;
  if (first.version == 0) return read_block(file, header_size, first, 4, zone);

  // Only skipped: a version 2+ writer may leave the 32-bit block nearly empty.
  const std::uint64_t skipped = data_block_length(first, 4);
  if (!has_room(file, header_size, skipped)) return false;
  const std::size_t second_header_at = header_size + static_cast<std::size_t>(skipped);
  tzif_header second{};
  if (!read_header(file, second_header_at, second) || second.version == 0) return false;
  const std::size_t block_at = second_header_at + header_size;
  return read_block(file, block_at, second, 8, zone) &&
         read_footer(file, block_at + static_cast<std::size_t>(data_block_length(second, 8)), zone);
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

// Before the first transition time type 0 applies; after the last one, the
// footer's rules when there are any, else the last transition's type.
std::int32_t tzif_offset_at(const tzif_zone& zone, std::int64_t instant) {
  const tzif_block& block = zone.block;
  const std::int32_t correction = leap_correction_at(block, instant);
  const std::size_t passed = transitions_passed(block, instant);
  const bool after_last =
      passed == block.transition_count && (passed == 0 || transition_time(block, passed - 1) < instant);
  std::int32_t offset = 0;
  if (after_last && zone.has_footer_zone) {
    offset = posix_zone_offset_at(zone.footer_zone, same_moment_in_first_era(instant) - correction);
  } else {
    offset = type_offset(block, passed == 0 ? 0 : block.transition_types[passed - 1]);
  }
  return offset - correction;
}

// ---- the zone file -----------------------------------------------------------

int open_for_reading(const char* path) {
  int descriptor = -1;
  do {
    descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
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

bool read_zone_file(const char* path, unsigned char* buffer, std::size_t room, std::size_t& size) {
  const int descriptor = open_for_reading(path);
  if (descriptor < 0) return false;
  const bool read_whole = read_to_end(descriptor, buffer, room, size);
  // Not retried on EINTR: Linux has released the descriptor by then, and a
  // second close could hit one another thread just opened.
  ::close(descriptor);
  return read_whole;
}

constexpr const char* host_zone_path = "/etc/localtime";

}  // namespace

bool zone_offset_at(const unsigned char* data, std::size_t size, std::int64_t instant, std::int32_t& utc_offset_east) {
  if (data == nullptr) return false;
  tzif_zone zone{};
  if (!parse_tzif({data, size}, zone)) return false;
  utc_offset_east = tzif_offset_at(zone, instant);
  return true;
}

clock_reading civil_reading(std::int64_t instant, std::int32_t utc_offset_east) {
  // An offset moves the instant by less than 2^31 s, so clamping with that
  // margin first keeps the sum inside 64 bits and changes no in-range result.
  constexpr std::int64_t margin = std::int64_t{1} << 31;
  const std::int64_t near_range = clamp(instant, first_reading_second - margin, last_reading_second + margin);
  const std::int64_t local = clamp(near_range + utc_offset_east, first_reading_second, last_reading_second);

  const std::int64_t days = floor_div(local, seconds_per_day);
  const std::int64_t second_of_day = local - days * seconds_per_day;
  const civil_date date = civil_from_days(days);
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
  if (read_zone_file(zone_path, file, sizeof file, size)) {
    zone_offset_at(file, size, instant, offset_east);
  }
  return civil_reading(instant, offset_east);
}

bool read_host_clock(clock_reading& reading) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  reading = read_host_clock_at(host_zone_path, static_cast<std::int64_t>(now.tv_sec));
  return true;
}

}  // namespace timelib
