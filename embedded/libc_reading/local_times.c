// SPDX-License-Identifier: MIT
// What a C library's own zone code shows. Reads the lines of the file
// local_times.in, each `Z <TZ value>` to set TZ and call tzset(), or a
// number of seconds since 1970, and writes to local_times.out that
// instant's local time as localtime_r() gives it:
//   <seconds> <offset east in seconds> <is daylight 0/1> <name>
// The same source runs on the host (glibc, musl) and on the Cortex-M3 under
// QEMU (newlib, newlib-nano, picolibc), where the files are the host's,
// reached through semihosting from the directory QEMU runs in: files, as
// the libraries reach the host's console in different ways.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#if defined(LOCAL_TIMES_RDIMON)
void initialise_monitor_handles(void);
#endif

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar, to
// turn the broken-down local time back into an offset: not every library
// here has tm_gmtoff.
static long long days_from_civil(long long year, int month, int day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long year_of_era = year - era * 400;                                          // [0, 399]
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
  const long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// newlib-nano's printf has no %lld: numbers are written here.
static const char* decimal(long long number, char buffer[24]) {
  char* end = buffer + 23;
  *end = '\0';
  unsigned long long magnitude = number < 0 ? 0ULL - (unsigned long long)number : (unsigned long long)number;
  do {
    *--end = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) *--end = '-';
  return end;
}

static const char* zone_name(const struct tm* local) {
#if defined(__GLIBC__) || defined(LOCAL_TIMES_TM_ZONE)
  return local->tm_zone;
#else
  return tzname[local->tm_isdst > 0];
#endif
}

int main(void) {
#if defined(LOCAL_TIMES_RDIMON)
  initialise_monitor_handles();
#endif
  FILE* in = fopen("local_times.in", "r");
  FILE* out = fopen("local_times.out", "w");
  if (!in || !out) return 1;
  static char line[512];
  static char value[512];
  while (fgets(line, sizeof line, in)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == 'Z' && line[1] == ' ') {
      strcpy(value, line + 2);
      setenv("TZ", value, 1);
      tzset();
      continue;
    }
    const time_t instant = (time_t)strtoll(line, NULL, 10);
    struct tm local;
    if (!localtime_r(&instant, &local)) {
      fprintf(out, "%s none\n", line);
      continue;
    }
    const long long seconds = days_from_civil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400 +
                              local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    char buffer[24];
    fprintf(out, "%s %s %d %s\n", line, decimal(seconds - (long long)instant, buffer), local.tm_isdst > 0,
            zone_name(&local));
  }
  return fclose(out) == 0 ? 0 : 1;
}
