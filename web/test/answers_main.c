// SPDX-License-Identifier: MIT
// The module's library held to the host build's answers (embedded/answers),
// as a WASI program: each difference and the count on standard output, and
// the exit status 1 when any answer differs.

#include <stdio.h>

#include "check_answers.h"

static void say(const char* line) {
  puts(line);
}

int main(void) {
  unsigned long compared = 0;
  const unsigned long differences = check_answers(say, &compared);
  return differences == 0 && compared > 0 ? 0 : 1;
}
