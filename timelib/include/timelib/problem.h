// SPDX-License-Identifier: MIT
// timelib/problem.h: what a reader says of a place in its input it could
// not read as meant, and the codes such problems carry, as a C++ enum, with
// their stable names and short meanings. The list itself is
// timelib/problem_codes.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "timelib/problem_codes.h"

namespace timelib {

enum class problem_code : std::uint8_t {
#define TIMELIB_PROBLEM_ENUMERATOR(identifier, name, summary, where) identifier,
  TIMELIB_PROBLEM_CODES(TIMELIB_PROBLEM_ENUMERATOR)
#undef TIMELIB_PROBLEM_ENUMERATOR
};

namespace detail {

struct problem_code_text {
  std::string_view name;
  std::string_view summary;
};
inline constexpr problem_code_text problem_code_texts[] = {
#define TIMELIB_PROBLEM_TEXTS(identifier, name, summary, where) {name, summary},
    TIMELIB_PROBLEM_CODES(TIMELIB_PROBLEM_TEXTS)
#undef TIMELIB_PROBLEM_TEXTS
};

// The list's last column: what a problem's offset counts in.
inline constexpr bool in_file = true;
inline constexpr bool in_text = false;
inline constexpr bool problem_code_in_file[] = {
#define TIMELIB_PROBLEM_IN_FILE(identifier, name, summary, where) where,
    TIMELIB_PROBLEM_CODES(TIMELIB_PROBLEM_IN_FILE)
#undef TIMELIB_PROBLEM_IN_FILE
};

}  // namespace detail

inline constexpr std::size_t problem_code_count =
    sizeof detail::problem_code_texts / sizeof detail::problem_code_texts[0];

// The code's stable name, as scripts and the tool's JSON know it: "signs-differ".
constexpr std::string_view problem_code_name(problem_code code) noexcept {
  const auto index = static_cast<std::size_t>(code);
  return index < problem_code_count ? detail::problem_code_texts[index].name : std::string_view{};
}

// What the code means, in a few words, without the particulars of a value.
constexpr std::string_view problem_code_summary(problem_code code) noexcept {
  const auto index = static_cast<std::size_t>(code);
  return index < problem_code_count ? detail::problem_code_texts[index].summary : std::string_view{};
}

// Whether the code names a flaw of a zone file's bytes, whose offset counts
// in the file, rather than of the value or name that was read.
constexpr bool is_zone_file_flaw(problem_code code) noexcept {
  const auto index = static_cast<std::size_t>(code);
  return index < problem_code_count && detail::problem_code_in_file[index];
}

// A place where an input was not read as its writer likely meant: the bytes
// it concerns, a stable code for programs, and one line for people that
// says what was found, what was expected, and what is used instead.
struct problem {
  std::size_t offset;  // of the first byte concerned, from the start of the input
  std::size_t length;  // bytes concerned; 0 points between two bytes (or at the end)
  problem_code code;
  std::string message;
  bool operator==(const problem&) const = default;
};

}  // namespace timelib
