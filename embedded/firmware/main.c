// SPDX-License-Identifier: MIT
// The test firmware: the C interface, built for the Cortex-M3, held to every
// answer the host build gave (the table make_answers wrote at build time).
// The run fails when an answer differs, when anything asks for memory, or
// on a fault; QEMU's exit status says which way it went.

#include "board.h"
#include "check_answers.h"

int main(void) {
  unsigned long compared = 0;
  const unsigned long differences = check_answers(board_say, &compared);
  return differences == 0 && compared > 0 ? 0 : 1;
}
