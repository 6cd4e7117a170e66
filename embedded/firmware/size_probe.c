// SPDX-License-Identifier: MIT
// The programs the size report compares. Each calls one part of the C
// interface, or newlib's own zone code, on inputs the compiler can't see,
// and nothing else; what it adds to the bare board's program is what that
// part costs. PROBE_PARTS, set by the build, says which parts.

// tzset() and localtime_r() are POSIX's, not C99's.
#define _POSIX_C_SOURCE 200112L

#include <stddef.h>
#include <stdint.h>

#include "board.h"
#include "timelib/timelib_c.h"

#define PROBE_PARSE_TZ 1
#define PROBE_PARSE_POSIX 2
#define PROBE_CONVERSIONS 4
#define PROBE_PROBLEM_TEXTS 8
#define PROBE_TRANSITIONS 16
#define PROBE_ZONE_TEXT 32
#define PROBE_NEWLIB 64
#define PROBE_CIVIL_TIME 128
#define PROBE_FORMAT 256
#define PROBE_PARSE_TEXT 512
#define PROBE_JOIN 1024

#if PROBE_PARTS & PROBE_NEWLIB
#include <time.h>
#endif

// Every program, the bare one too, reads its inputs from these and writes
// its result to the last, so they cost all alike. The zone object, which
// the caller owns, is one of them.
static timelib_zone probe_zone;
timelib_zone* volatile probe_zone_pointer = &probe_zone;
const char* volatile probe_text = "CET-1CEST,M3.5.0,M10.5.0/3";
volatile size_t probe_length = 26;
volatile int64_t probe_instant = 1000000000;
const char* volatile probe_pattern = TIMELIB_RFC3339_FORMAT;
volatile size_t probe_pattern_length = 20;
volatile int64_t probe_result;

int main(void) {
  timelib_zone* const zone = probe_zone_pointer;
  const int64_t instant = probe_instant;
  int64_t result = instant + (int64_t)probe_length + probe_text[0] + (int64_t)(uintptr_t)zone;
#if PROBE_PARTS & (PROBE_PARSE_TZ | PROBE_PARSE_POSIX)
  timelib_problem problems[4];
  size_t count = 0;
#endif
#if PROBE_PARTS & PROBE_PARSE_TZ
  result += timelib_parse_tz(zone, probe_text, probe_length, problems, 4, &count);
#endif
#if PROBE_PARTS & PROBE_PARSE_POSIX
  result += timelib_parse_posix(zone, probe_text, probe_length, problems, 4, &count);
#endif
#if PROBE_PARTS & PROBE_CONVERSIONS
  {
    timelib_local_time local;
    timelib_instant earliest;
    result += timelib_to_local(zone, instant, &local) + local.offset;
    result += timelib_to_sys(zone, instant, timelib_earliest, &earliest) + earliest.instant;
  }
#endif
#if PROBE_PARTS & PROBE_PROBLEM_TEXTS
  result += timelib_problem_name(problems[0].code)[0] + timelib_problem_summary(problems[0].code)[0];
#endif
#if PROBE_PARTS & PROBE_TRANSITIONS
  {
    timelib_transition transition;
    result += timelib_next_transition(zone, instant, &transition) + transition.at;
    result += timelib_previous_transition(zone, instant, &transition) + transition.at;
  }
#endif
#if PROBE_PARTS & PROBE_ZONE_TEXT
  {
    char text[TIMELIB_TEXT_CAPACITY];
    size_t length = 0;
    result += timelib_zone_text(zone, (int)(instant & 3), text, sizeof text, &length) + text[0];
  }
#endif
#if PROBE_PARTS & PROBE_CIVIL_TIME
  {
    timelib_civil_time civil;
    result += timelib_split_time(instant, &civil) + civil.year + civil.month;
  }
#endif
#if PROBE_PARTS & PROBE_FORMAT
  {
    char text[64];
    size_t length = 0;
    result +=
        timelib_format(zone, instant, 0, 3, probe_pattern, probe_pattern_length, text, sizeof text, &length) + text[0];
  }
#endif
#if PROBE_PARTS & PROBE_PARSE_TEXT
  {
    timelib_time_reading reading;
    timelib_problem problem;
    result += timelib_parse_rfc3339(probe_text, probe_length, &reading, &problem) + reading.instant;
    result += timelib_parse_local_time(zone, probe_text, probe_length, timelib_earliest, &reading, &problem) +
              reading.instant;
    result += timelib_parse_time(zone, probe_pattern, probe_pattern_length, probe_text, probe_length, timelib_earliest,
                                 &reading, &problem) +
              reading.instant + (int64_t)problem.offset;
  }
#endif
#if PROBE_PARTS & PROBE_JOIN
  {
    timelib_civil_time civil = {0, 1, 1, 0, 0, 0, 0, 0};
    civil.year = instant;
    result += timelib_join_time(&civil, &result);
  }
#endif
#if PROBE_PARTS & PROBE_NEWLIB
  {
    const time_t now = (time_t)instant;
    struct tm local;
    tzset();
    localtime_r(&now, &local);
    result += local.tm_hour + mktime(&local);
  }
#endif
#if PROBE_PARTS & (PROBE_PARSE_TZ | PROBE_PARSE_POSIX)
  result += (int64_t)count;
#endif
  probe_result = result;
  return 0;
}
