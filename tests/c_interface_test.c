// SPDX-License-Identifier: MIT
// The C interface from C99, on the host: what each function promises beyond
// the answers (refusals, a zone object no parse function filled, copies,
// short buffers and arrays, the words for the codes), then every answer of
// the table the host build wrote, which the firmware holds it to as well.

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "check_answers.h"
#include "timelib/timelib_c.h"

static int failures = 0;

#define EXPECT(condition)                                             \
  do {                                                                \
    if (!(condition)) {                                               \
      printf("%s:%d: expected %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

static const char berlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";
static const char german[] = "CET-1CDT,3,-1,0,7200,10,-1,0,10800,3600";

// Every pointer a call needs, refused when null, with nothing written.
static void refuses_null_pointers(void) {
  timelib_zone zone;
  timelib_problem problems[2];
  size_t count = 7;
  timelib_local_time local;
  timelib_instant instant;
  timelib_transition transition;
  char text[TIMELIB_TEXT_CAPACITY] = "untouched";
  size_t length = 7;

  EXPECT(timelib_parse_tz(NULL, german, strlen(german), problems, 2, &count) == timelib_invalid_argument);
  EXPECT(timelib_parse_tz(&zone, NULL, 0, problems, 2, &count) == timelib_invalid_argument);
  EXPECT(timelib_parse_tz(&zone, german, strlen(german), NULL, 2, &count) == timelib_invalid_argument);
  EXPECT(timelib_parse_tz(&zone, german, strlen(german), problems, 2, NULL) == timelib_invalid_argument);
  EXPECT(timelib_parse_posix(NULL, berlin, strlen(berlin), problems, 2, &count) == timelib_invalid_argument);
  EXPECT(timelib_parse_posix(&zone, NULL, 0, problems, 2, &count) == timelib_invalid_argument);
  EXPECT(timelib_parse_posix(&zone, berlin, strlen(berlin), NULL, 1, &count) == timelib_invalid_argument);
  EXPECT(timelib_parse_posix(&zone, berlin, strlen(berlin), problems, 2, NULL) == timelib_invalid_argument);
  EXPECT(count == 7);

  EXPECT(timelib_parse_posix(&zone, berlin, strlen(berlin), NULL, 0, &count) == timelib_ok && count == 0);
  EXPECT(timelib_to_local(NULL, 0, &local) == timelib_invalid_argument);
  EXPECT(timelib_to_local(&zone, 0, NULL) == timelib_invalid_argument);
  EXPECT(timelib_to_sys(NULL, 0, timelib_earliest, &instant) == timelib_invalid_argument);
  EXPECT(timelib_to_sys(&zone, 0, timelib_latest, NULL) == timelib_invalid_argument);
  EXPECT(timelib_next_transition(NULL, 0, &transition) == timelib_invalid_argument);
  EXPECT(timelib_next_transition(&zone, 0, NULL) == timelib_invalid_argument);
  EXPECT(timelib_previous_transition(NULL, 0, &transition) == timelib_invalid_argument);
  EXPECT(timelib_previous_transition(&zone, 0, NULL) == timelib_invalid_argument);
  EXPECT(timelib_zone_text(NULL, timelib_posix_text, text, sizeof text, &length) == timelib_invalid_argument);
  EXPECT(timelib_zone_text(&zone, timelib_posix_text, NULL, sizeof text, &length) == timelib_invalid_argument);
  EXPECT(timelib_zone_text(&zone, timelib_posix_text, text, sizeof text, NULL) == timelib_invalid_argument);
  EXPECT(strcmp(text, "untouched") == 0 && length == 7);
}

// Choices that are none of their enumeration's values.
static void refuses_unknown_choices(void) {
  timelib_zone zone;
  size_t count;
  timelib_instant instant;
  char text[TIMELIB_TEXT_CAPACITY] = "untouched";
  size_t length = 7;
  const int unknown_choices[] = {-1, 2, INT_MIN, INT_MAX};
  const int unknown_forms[] = {-1, 3, INT_MIN, INT_MAX};
  size_t i;
  EXPECT(timelib_parse_posix(&zone, berlin, strlen(berlin), NULL, 0, &count) == timelib_ok);
  for (i = 0; i < 4; ++i) {
    EXPECT(timelib_to_sys(&zone, 0, unknown_choices[i], &instant) == timelib_invalid_argument);
    EXPECT(timelib_zone_text(&zone, unknown_forms[i], text, sizeof text, &length) == timelib_invalid_argument);
  }
  EXPECT(strcmp(text, "untouched") == 0 && length == 7);
}

// A zone object that no parse function filled, as a zero-filled static one
// is, is refused by every function that reads one.
static void refuses_an_unfilled_zone(void) {
  static timelib_zone never_parsed;
  timelib_local_time local;
  timelib_instant instant;
  timelib_transition transition;
  char text[TIMELIB_TEXT_CAPACITY];
  size_t length;
  EXPECT(timelib_to_local(&never_parsed, 0, &local) == timelib_not_a_zone);
  EXPECT(timelib_to_sys(&never_parsed, 0, timelib_earliest, &instant) == timelib_not_a_zone);
  EXPECT(timelib_next_transition(&never_parsed, 0, &transition) == timelib_not_a_zone);
  EXPECT(timelib_previous_transition(&never_parsed, 0, &transition) == timelib_not_a_zone);
  EXPECT(timelib_zone_text(&never_parsed, timelib_tz_text, text, sizeof text, &length) == timelib_not_a_zone);
}

// The zone is a value: a copy converts as the original, after the original
// is parsed anew.
static void zone_copies_are_values(void) {
  timelib_zone original;
  timelib_zone copy;
  size_t count;
  timelib_local_time local;
  EXPECT(timelib_parse_posix(&original, berlin, strlen(berlin), NULL, 0, &count) == timelib_ok);
  memcpy(&copy, &original, sizeof copy);
  EXPECT(timelib_parse_posix(&original, "JST-9", 5, NULL, 0, &count) == timelib_ok);
  EXPECT(timelib_to_local(&copy, 1000000000, &local) == timelib_ok);
  EXPECT(local.offset == 7200 && local.state == timelib_daylight_time && strcmp(local.name, "CEST") == 0);
  EXPECT(local.local == 1000007200);
  EXPECT(timelib_to_local(&original, 1000000000, &local) == timelib_ok);
  EXPECT(local.offset == 32400 && local.state == timelib_no_daylight_time && strcmp(local.name, "JST") == 0);
}

// The problems are kept in the order of their bytes, as many as fit, and
// counted all: here the offset's whole span comes after its minutes in the
// reader's reports, and before them in the array.
static void problems_in_byte_order_as_many_as_fit(void) {
  static const char value[] = "ABC1:99:-5";
  timelib_zone zone;
  timelib_problem problems[4];
  size_t count = 0;
  size_t i;
  EXPECT(timelib_parse_tz(&zone, value, strlen(value), problems, 4, &count) == timelib_ok);
  EXPECT(count == 3);
  EXPECT(problems[0].offset == 3 && problems[0].code == timelib_problem_signs_differ);
  EXPECT(problems[1].offset == 3 && problems[1].code == timelib_problem_seconds_rounded);
  EXPECT(problems[2].offset == 5 && problems[2].length == 2 && problems[2].code == timelib_problem_minutes_past_59);
  for (i = 1; i < count; ++i) EXPECT(problems[i - 1].offset <= problems[i].offset);

  memset(problems, 0, sizeof problems);
  EXPECT(timelib_parse_tz(&zone, value, strlen(value), problems, 1, &count) == timelib_ok);
  EXPECT(count == 3 && problems[0].code == timelib_problem_signs_differ && problems[1].offset == 0);
}

// A POSIX string given to this grammar says so after the problems at its
// first byte.
static void posix_string_in_this_grammar(void) {
  timelib_zone zone;
  timelib_problem problems[8];
  size_t count = 0;
  EXPECT(timelib_parse_tz(&zone, berlin, strlen(berlin), problems, 8, &count) == timelib_ok);
  EXPECT(count >= 2 && problems[0].offset == 0 && problems[0].length == strlen(berlin));
  EXPECT(problems[0].code == timelib_problem_posix_syntax_in_value);
}

// A text that doesn't fit is not cut: the length it needs, and an empty buffer.
static void text_buffers_too_small(void) {
  timelib_zone zone;
  size_t count;
  char text[TIMELIB_TEXT_CAPACITY];
  size_t length = 0;
  EXPECT(timelib_parse_tz(&zone, german, strlen(german), NULL, 0, &count) == timelib_ok && count == 0);
  EXPECT(timelib_zone_text(&zone, timelib_tz_text, text, sizeof text, &length) == timelib_ok);
  EXPECT(strcmp(text, german) == 0 && length == strlen(german));
  EXPECT(timelib_zone_text(&zone, timelib_posix_text, text, sizeof text, &length) == timelib_ok);
  EXPECT(strcmp(text, "CET-1CDT,M3.5.0,M10.5.0/3") == 0);
  EXPECT(timelib_zone_text(&zone, timelib_tz_text, text, strlen(german), &length) == timelib_text_too_long);
  EXPECT(length == strlen(german) && text[0] == '\0');
  EXPECT(timelib_zone_text(&zone, timelib_tz_text, NULL, 0, &length) == timelib_text_too_long);
  EXPECT(length == strlen(german));
  EXPECT(timelib_parse_posix(&zone, "<+0330>-3:30", 12, NULL, 0, &count) == timelib_ok && count == 0);
  EXPECT(timelib_zone_text(&zone, timelib_tz_text, text, sizeof text, &length) == timelib_no_text && text[0] == '\0');
}

// Every code has its name and summary; a number that is no code has empty ones.
static void words_for_the_codes(void) {
  int code;
  EXPECT(strcmp(timelib_problem_name(timelib_problem_signs_differ), "signs-differ") == 0);
  EXPECT(strcmp(timelib_problem_summary(timelib_problem_text_after_zero_byte), "a zero byte ends the value") == 0);
  for (code = 0; code < timelib_problem_code_count; ++code) {
    EXPECT(timelib_problem_name(code)[0] != '\0' && timelib_problem_summary(code)[0] != '\0');
  }
  EXPECT(timelib_problem_name(timelib_problem_code_count)[0] == '\0');
  EXPECT(timelib_problem_name(-1)[0] == '\0' && timelib_problem_summary(INT_MIN)[0] == '\0');
  EXPECT(timelib_problem_summary(INT_MAX)[0] == '\0');
}

// The calendar against the C library's own: every day from 1600 to 2400 at
// a time of day that moves on, and the ends of the 64-bit range.
static void splits_time_as_the_c_library_does(void) {
  int64_t seconds;
  timelib_civil_time civil;
  const int64_t first = -11676096000;  // 1600-01-01
  const int64_t last = 13569465600;    // 2400-01-01
  int64_t step = 0;
  for (seconds = first; seconds < last; seconds += 86400 + 7 * (++step % 3)) {
    const time_t t = (time_t)seconds;
    const struct tm* expected = gmtime(&t);
    EXPECT(timelib_split_time(seconds, &civil) == timelib_ok);
    if (expected == NULL) continue;
    if (civil.year != (int64_t)expected->tm_year + 1900 || civil.month != expected->tm_mon + 1 ||
        civil.day != expected->tm_mday || civil.hour != expected->tm_hour || civil.minute != expected->tm_min ||
        civil.second != expected->tm_sec || civil.weekday != expected->tm_wday ||
        civil.day_of_year != expected->tm_yday) {
      printf("split of %lld differs from gmtime's\n", (long long)seconds);
      ++failures;
      return;
    }
  }
  EXPECT(timelib_split_time(INT64_MAX, &civil) == timelib_ok && civil.year == 292277026596 && civil.month == 12 &&
         civil.day == 4 && civil.hour == 15 && civil.minute == 30 && civil.second == 7);
  EXPECT(timelib_split_time(INT64_MIN, &civil) == timelib_ok && civil.year == -292277022657 && civil.month == 1 &&
         civil.day == 27 && civil.hour == 8 && civil.minute == 29 && civil.second == 52);
  EXPECT(timelib_split_time(0, NULL) == timelib_invalid_argument);
}

static void say(const char* line) {
  printf("%s\n", line);
}

int main(void) {
  unsigned long compared = 0;
  unsigned long differences;
  refuses_null_pointers();
  refuses_unknown_choices();
  refuses_an_unfilled_zone();
  zone_copies_are_values();
  problems_in_byte_order_as_many_as_fit();
  posix_string_in_this_grammar();
  text_buffers_too_small();
  words_for_the_codes();
  splits_time_as_the_c_library_does();
  differences = check_answers(say, &compared);
  printf("%d other checks failed\n", failures);
  return failures == 0 && differences == 0 && compared > 0 ? 0 : 1;
}
