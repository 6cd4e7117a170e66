// SPDX-License-Identifier: MIT
// The text asctime() must give for a record, built independently of the
// library: each field takes fixed positions whatever its value.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "timelib/timelib.h"

namespace varnel_fuzz {

// 25 characters and the zero byte.
using asctime_text = std::array<char, 26>;

// The digit of any value: the byte 48 + d cut to eight bits.
inline char digit_of(std::int64_t d) {
  return static_cast<char>(static_cast<unsigned char>((48 + d) & 0xFF));
}

inline void put_name(char* to, std::int32_t index, std::int32_t count, const char* const* names) {
  std::memcpy(to, index >= 0 && index < count ? names[index] : "??? ", 4);
}

inline asctime_text expected_asctime(const timelib::tm& value) {
  static const char* const weekdays[7] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
  static const char* const months[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                         "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  asctime_text text{};
  put_name(&text[0], value.tm_wday, 7, weekdays);
  put_name(&text[4], value.tm_mon, 12, months);

  // C++ division truncates toward zero, as the text form's does.
  const std::int64_t mday = value.tm_mday;
  text[8] = mday / 10 == 0 ? ' ' : digit_of(mday / 10);
  text[9] = digit_of(mday % 10);
  text[10] = ' ';
  const std::int64_t hour = value.tm_hour;
  const std::int64_t minute = value.tm_min;
  const std::int64_t second = value.tm_sec;
  text[11] = digit_of(hour / 10);
  text[12] = digit_of(hour % 10);
  text[13] = ':';
  text[14] = digit_of(minute / 10);
  text[15] = digit_of(minute % 10);
  text[16] = ':';
  text[17] = digit_of(second / 10);
  text[18] = digit_of(second % 10);
  text[19] = ' ';

  // tm_year + 1900 wraps like 32-bit two's complement.
  std::int64_t year = std::int64_t{value.tm_year} + 1900;
  if (year > INT32_MAX) year -= std::int64_t{1} << 32;
  text[20] = digit_of(year / 1000);
  text[21] = digit_of(year / 100 % 10);
  text[22] = digit_of(year / 10 % 10);
  text[23] = digit_of(year % 10);
  text[24] = '\n';
  text[25] = '\0';
  return text;
}

}  // namespace varnel_fuzz
