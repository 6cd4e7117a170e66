// SPDX-License-Identifier: MIT
// How the library's readers tell what they found: a report per problem,
// handed to a sink the caller supplies. The readers obtain no memory: the
// sink decides what to make of a report (put it into words, keep its code
// in a caller's array, or nothing at all).
#pragma once

#include <cstddef>
#include <cstdint>

#include "timelib/problem.h"

namespace timelib::detail {

struct problem_report {
  problem_code code;
  std::size_t offset;  // of the first byte concerned
  std::size_t length;  // bytes concerned; 0 points between two bytes
  std::int64_t value;  // what was read, where the code has a number to tell
  std::int64_t other;  // a second number, as the code says
  std::uint8_t part;   // which part of the grammar, as the reader numbers them
};

struct problem_sink {
  void (*report)(void* context, const problem_report& problem);
  void* context;
};

// A sink that may be absent: readers call it unconditionally.
class reporter {
 public:
  explicit reporter(const problem_sink* sink) : sink_(sink) {}
  bool active() const { return sink_ != nullptr; }
  void report(problem_code code, std::size_t offset, std::size_t length, std::int64_t value = 0, std::int64_t other = 0,
              std::uint8_t part = 0) const {
    if (sink_ != nullptr) sink_->report(sink_->context, {code, offset, length, value, other, part});
  }

 private:
  const problem_sink* sink_;
};

}  // namespace timelib::detail
