// SPDX-License-Identifier: MIT
// The heap behind the library's two result buffers.

#include <cstdlib>

#include "timelib/classic/internal.h"

namespace timelib {

namespace {

void* allocate_from_malloc(std::size_t size) {
  return std::malloc(size);
}

}  // namespace

heap_request heap_allocate = allocate_from_malloc;

}  // namespace timelib
