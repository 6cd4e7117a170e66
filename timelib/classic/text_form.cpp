// SPDX-License-Identifier: MIT
// The text form of a broken-down time: 25 characters at fixed positions and
// a zero byte, built without any formatting machinery.
//
//   0   4   8  11 14 17  20   24
//   Mon Apr 14 09:05:07 1997\n

#include <cstdint>
#include <cstring>

#include "timelib/classic/internal.h"
#include "timelib/timelib.h"

namespace timelib {

char* asctime_buffer = nullptr;

namespace {

constexpr std::size_t asctime_size = 26;

// A weekday or a month outside the table has no name. Writing a placeholder
// of the same width keeps the text 25 characters long and never reads past
// the table's 19 entries.
constexpr char no_name[] = "??? ";

void put_name_entry(char* to, std::int32_t entry, std::int32_t first_entry, std::int32_t entry_count) {
  const bool in_table = entry >= 0 && entry < entry_count;
  const char* name = in_table ? asctime_names + 4 * (first_entry + entry) : no_name;
  std::memcpy(to, name, 4);
}

// The digit of any value: the character 48 + d, cut to eight bits, so a
// value outside 0 to 9 still takes exactly one position ("10" gives ':',
// "-1" gives '/').
constexpr char digit(std::int32_t d) {
  return static_cast<char>(static_cast<unsigned char>(48u + static_cast<std::uint32_t>(d)));
}

// "00" to "99", so that the common case is one copy.
constexpr struct digit_pairs {
  char text[200];
  constexpr digit_pairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
} pairs;

void two_digits(char* to, std::int32_t value) {
  if (value >= 0 && value <= 99) {
    std::memcpy(to, pairs.text + 2 * value, 2);
    return;
  }
  to[0] = digit(value / 10);
  to[1] = digit(value % 10);
}

}  // namespace

char* asctime(const tm* value) {
  if (value == nullptr) return nullptr;
  if (asctime_buffer == nullptr) {
    asctime_buffer = static_cast<char*>(heap_allocate(asctime_size));
    if (asctime_buffer == nullptr) return nullptr;
  }
  char* text = asctime_buffer;

  put_name_entry(text + 0, value->tm_wday, 0, 7);
  put_name_entry(text + 4, value->tm_mon, 7, 12);

  const std::int32_t day_tens = value->tm_mday / 10;
  text[8] = day_tens == 0 ? ' ' : digit(day_tens);
  text[9] = digit(value->tm_mday % 10);
  text[10] = ' ';
  two_digits(text + 11, value->tm_hour);
  text[13] = ':';
  two_digits(text + 14, value->tm_min);
  text[16] = ':';
  two_digits(text + 17, value->tm_sec);
  text[19] = ' ';

  // tm_year + 1900 in 32-bit two's complement: a tm_year near the top of
  // the range wraps to a negative year, which still takes four positions.
  const auto year = static_cast<std::int32_t>(static_cast<std::uint32_t>(value->tm_year) + 1900u);
  if (year >= 0 && year <= 9999) {
    two_digits(text + 20, year / 100);
    two_digits(text + 22, year % 100);
  } else {
    text[20] = digit(year / 1000);
    text[21] = digit(year % 1000 / 100);
    text[22] = digit(year % 100 / 10);
    text[23] = digit(year % 10);
  }
  text[24] = '\n';
  text[25] = '\0';
  return text;
}

}  // namespace timelib
