// SPDX-License-Identifier: MIT
// A heap that fails the run when anything asks it for memory: the library
// obtains none, and neither may the C library on its behalf. Every way into
// newlib's heap ends the run as failed, so a single call fails the test,
// however deep it is made.

#include <stddef.h>

#include "board.h"

void* malloc(size_t size) {
  (void)size;
  board_fail("FAIL: malloc() was called");
}
void* calloc(size_t count, size_t size) {
  (void)count;
  (void)size;
  board_fail("FAIL: calloc() was called");
}
void* realloc(void* block, size_t size) {
  (void)block;
  (void)size;
  board_fail("FAIL: realloc() was called");
}
void free(void* block) {
  (void)block;
  board_fail("FAIL: free() was called");
}
struct _reent;
void* _malloc_r(struct _reent* reent, size_t size) {
  (void)reent;
  (void)size;
  board_fail("FAIL: malloc() was called");
}
void* _sbrk(ptrdiff_t increment) {
  (void)increment;
  board_fail("FAIL: the heap was asked to grow");
}
