// SPDX-License-Identifier: MIT
// The C interface's conversions for instruction counts under callgrind:
// 65,536 pairs of timelib_to_local and timelib_to_sys at random instants of
// 1900 to 2100 in one zone, the zone's text and grammar ("p" POSIX, "t"
// this library's) from the command line. With a third argument it converts;
// without, it only reads the zone. docs/performance.md has the commands.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "timelib/timelib_c.h"

static uint64_t random_state = 88172645463325252u;
static uint64_t next_random(void) {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return random_state;
}

static int64_t convert(const timelib_zone* zone, int calls) {
  const int64_t first = -2208988800;  // 1900-01-01
  const uint64_t span = 6311433600u;  // to 2100-01-01
  int64_t sum = 0;
  int i;
  for (i = 0; i < calls; ++i) {
    const int64_t instant = first + (int64_t)(next_random() % span);
    timelib_local_time local;
    timelib_instant back;
    timelib_to_local(zone, instant, &local);
    timelib_to_sys(zone, local.local, timelib_earliest, &back);
    sum += local.offset + back.instant;
  }
  return sum;
}

int main(int argc, char** argv) {
  timelib_zone zone;
  size_t found = 0;
  if (argc < 3) {
    fputs("usage: c_interface_calls <zone> p|t [convert]\n", stderr);
    return 2;
  }
  if (argv[2][0] == 'p') {
    timelib_parse_posix(&zone, argv[1], strlen(argv[1]), NULL, 0, &found);
  } else {
    timelib_parse_tz(&zone, argv[1], strlen(argv[1]), NULL, 0, &found);
  }
  printf("%lld\n", (long long)convert(&zone, argc > 3 ? 65536 : 0));
  return 0;
}
