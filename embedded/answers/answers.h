// SPDX-License-Identifier: MIT
// embedded/answers/answers.h: values of both grammars and what the host
// build's zone value answers for them. The host program make_answers.cpp
// writes the table (answers.c) at build time; check_answers.c holds the C
// interface to it, on the host and on the microcontroller alike.
#ifndef TIMELIB_ANSWERS_H
#define TIMELIB_ANSWERS_H

#include <stddef.h>
#include <stdint.h>

enum { answer_tz_grammar = 0, answer_posix_grammar = 1 };

struct answer_problem {
  uint32_t offset;
  uint32_t length;
  uint8_t code;
};

// A local time as the zone value gives it.
struct answer_reading {
  int64_t local;
  int64_t offset;
  int8_t state;
  char name[16];
};

// The local time as a date and time of day, by the library's calendar.
struct answer_civil {
  int64_t year;
  int8_t month;
  int8_t day;
  int8_t hour;
  int8_t minute;
  int8_t second;
  int8_t weekday;
  int16_t day_of_year;
};

struct answer_local {
  int64_t instant;
  struct answer_reading reading;
  struct answer_civil civil;
};

struct answer_sys {
  int64_t local;
  uint8_t kind;
  int64_t earliest;
  int64_t latest;
};

struct answer_transition {
  int64_t from;
  uint8_t next;   // 1: the next change after `from`; 0: the last at or before it
  uint8_t found;  // 0: none on that side, and the rest is 0
  int64_t at;
  struct answer_reading before;
  struct answer_reading after;
};

struct answer_zone {
  uint8_t grammar;
  const char* text;  // `length` bytes, which may hold zero bytes
  uint32_t length;
  uint32_t problem_count;
  const struct answer_problem* problems;
  const char* tz_text;  // null: none
  const char* tz_text_names_cut;
  const char* posix_text;
  uint32_t local_count;
  const struct answer_local* locals;
  uint32_t sys_count;
  const struct answer_sys* sys;
  uint32_t transition_count;
  const struct answer_transition* transitions;
};

extern const struct answer_zone answer_zones[];
extern const size_t answer_zone_count;

#endif
