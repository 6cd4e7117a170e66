// SPDX-License-Identifier: MIT
// The fuzzers' one way of failing: name the broken invariant and abort, so
// that libFuzzer (or the replay driver) keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace varnel_fuzz {

inline void require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace varnel_fuzz
