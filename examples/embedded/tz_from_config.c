// SPDX-License-Identifier: MIT
// For firmware: a device's time zone from its configuration text. The TZ
// line is read as a POSIX TZ string, every problem is shown with a caret
// under its bytes, and the local time is printed. A device would take the
// text from flash and the instant from its clock, and print where it logs;
// the C interface itself needs no heap, no files and no locale.
//
//   tz_from_config ['<configuration text>' [<seconds since 1970>]]
//
// Without arguments it reads a built-in configuration at the current time.

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "timelib/timelib_c.h"

static const char default_configuration[] =
    "# device settings\n"
    "wifi=on\n"
    "TZ=CET-1CEST,M3.5.0,M10.5.0/3\n"
    "log=warn\n";

// The value of the line "TZ=...", up to its line end; NULL without one.
static const char* find_tz(const char* configuration, size_t* length) {
  const char* line = configuration;
  while (line != NULL && *line != '\0') {
    const char* end = strchr(line, '\n');
    if (strncmp(line, "TZ=", 3) == 0) {
      *length = end != NULL ? (size_t)(end - line - 3) : strlen(line + 3);
      return line + 3;
    }
    line = end != NULL ? end + 1 : NULL;
  }
  return NULL;
}

// The value, then a caret under each byte the problem concerns (one caret
// between two bytes for a problem of no length), and what the code means.
static void show_problem(const char* value, size_t length, const timelib_problem* problem) {
  size_t i;
  printf("TZ=");
  for (i = 0; i < length; ++i) putchar(value[i] >= ' ' && value[i] <= '~' ? value[i] : '?');
  printf("\n   ");
  for (i = 0; i < problem->offset; ++i) putchar(' ');
  for (i = 0; i < (problem->length > 0 ? problem->length : 1); ++i) putchar('^');
  printf(" %s: %s\n", timelib_problem_name(problem->code), timelib_problem_summary(problem->code));
}

int main(int argc, char** argv) {
  const char* configuration = argc > 1 ? argv[1] : default_configuration;
  const int64_t now = argc > 2 ? (int64_t)strtoll(argv[2], NULL, 10) : (int64_t)time(NULL);
  timelib_zone zone;
  timelib_problem problems[4];
  size_t count = 0;
  size_t length = 0;
  size_t i;
  timelib_local_time local;
  timelib_civil_time civil;
  int64_t east;

  const char* value = find_tz(configuration, &length);
  if (value == NULL) {
    printf("no TZ line in the configuration: universal time\n");
    value = "UTC0";
    length = 4;
  }
  // Never fails: a string that breaks off gives its standard time as far as
  // it was read, and the problems say where.
  timelib_parse_posix(&zone, value, length, problems, 4, &count);
  for (i = 0; i < count && i < 4; ++i) show_problem(value, length, &problems[i]);
  if (count > 4) printf("... and %zu problems more\n", count - 4);

  timelib_to_local(&zone, now, &local);
  timelib_split_time(local.local, &civil);
  east = local.offset < 0 ? -local.offset : local.offset;
  printf("%04" PRId64 "-%02d-%02d %02d:%02d:%02d %s (UTC%c%02d:%02d%s)\n", civil.year, civil.month, civil.day,
         civil.hour, civil.minute, civil.second, local.name, local.offset < 0 ? '-' : '+', (int)(east / 3600),
         (int)(east / 60 % 60), local.state > timelib_standard_time ? ", daylight time" : "");
  return count == 0 ? 0 : 1;
}
