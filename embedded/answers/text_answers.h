// SPDX-License-Identifier: MIT
// embedded/answers/text_answers.h: times as text, and dates joined to
// seconds, as the host build answers them. make_text_answers.cpp writes the
// rows into the same table as answers.h's; check_text_answers.c holds the C
// interface to them.
#ifndef TIMELIB_TEXT_ANSWERS_H
#define TIMELIB_TEXT_ANSWERS_H

#include <stddef.h>
#include <stdint.h>

// An instant of a POSIX zone written as a pattern says.
struct answer_format {
  const char* zone;  // a POSIX TZ string
  int64_t instant;
  uint32_t nanoseconds;
  int8_t digits;
  const char* pattern;
  const char* text;
};

// A text read: as RFC 3339 (pattern null, local 0), as a local time of the
// zone (pattern null, local 1) or as text of the pattern.
struct answer_parse {
  const char* zone;
  const char* pattern;
  uint8_t local;
  uint8_t which;  // a timelib_choose
  const char* text;
  uint8_t read;  // 0: refused, with the problem below
  int64_t instant;
  uint32_t nanoseconds;
  int64_t offset;
  uint8_t kind;
  uint32_t problem_offset;
  uint32_t problem_length;
  uint8_t problem_code;
};

// A date and time of day joined to seconds.
struct answer_join {
  int64_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  uint8_t status;
  int64_t seconds;
};

extern const struct answer_format answer_formats[];
extern const size_t answer_format_count;
extern const struct answer_parse answer_parses[];
extern const size_t answer_parse_count;
extern const struct answer_join answer_joins[];
extern const size_t answer_join_count;

#endif
