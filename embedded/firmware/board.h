// SPDX-License-Identifier: MIT
// embedded/firmware/board.h: what the test firmware has of its board, the
// MPS2 AN385 (a Cortex-M3) as QEMU emulates it. Its only peripheral is the
// debugger's channel to the host (semihosting): a line of text out, and the
// end of the run with its verdict, which becomes QEMU's exit status.
#ifndef TIMELIB_BOARD_H
#define TIMELIB_BOARD_H

// Writes `line` and a line end on the host's standard output.
void board_say(const char* line);

// Ends the run: QEMU exits with status 0 when `passed`, else 1.
void board_exit(int passed) __attribute__((noreturn));

// Says why, and ends the run as failed.
void board_fail(const char* why) __attribute__((noreturn));

#endif
