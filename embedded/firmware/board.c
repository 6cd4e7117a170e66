// SPDX-License-Identifier: MIT
// The test firmware's start and its board: the vector table, the reset
// handler that lays out memory and runs main(), and semihosting.

#include "board.h"

#include <stddef.h>
#include <stdint.h>

int main(void);

// ---- semihosting ----------------------------------------------------------------

enum {
  sys_write0 = 0x04,                  // write a zero-terminated text
  sys_exit = 0x18,                    // end the run, with a reason
  reason_application_exit = 0x20026,  // QEMU exits with status 0
  reason_run_time_error = 0x20023     // QEMU exits with status 1
};

// The call is a breakpoint the debugger (here QEMU) answers: the operation
// in r0, its argument in r1.
static void semihosting(uint32_t operation, uintptr_t argument) {
  register uint32_t r0 __asm__("r0") = operation;
  register uintptr_t r1 __asm__("r1") = argument;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
}

void board_say(const char* line) {
  semihosting(sys_write0, (uintptr_t)line);
  semihosting(sys_write0, (uintptr_t) "\n");
}

void board_exit(int passed) {
  semihosting(sys_exit, passed ? reason_application_exit : reason_run_time_error);
  for (;;) {
  }
}

void board_fail(const char* why) {
  board_say(why);
  board_exit(0);
}

// ---- start --------------------------------------------------------------------------

// From the linker script.
extern uint32_t __stack_top;
extern uint32_t __data_load;
extern uint32_t __data_start;
extern uint32_t __data_end;
extern uint32_t __bss_start;
extern uint32_t __bss_end;

void board_reset(void);
void board_reset(void) {
  const uint32_t* from = &__data_load;
  uint32_t* to;
  for (to = &__data_start; to < &__data_end;) *to++ = *from++;
  for (to = &__bss_start; to < &__bss_end;) *to++ = 0;
  board_exit(main() == 0);
}

static void fault(void) {
  board_fail("FAIL: the processor took a fault");
}

// The Cortex-M3's first words: the stack's top, then the handlers of reset
// and of the system exceptions. No interrupt is ever enabled.
struct vector_table {
  uint32_t* stack_top;
  void (*handlers[15])(void);
};

__attribute__((section(".vectors"), used)) static const struct vector_table vectors = {
    &__stack_top,
    {board_reset, fault, fault, fault, fault, fault, NULL, NULL, NULL, NULL, fault, fault, NULL, fault, fault},
};
