// SPDX-License-Identifier: MIT
// tzcheck's own character tests, as the library has its own: <cctype> is
// undefined for bytes above 127 in a plain char, and an operand may hold
// any byte. The library's are no part of what it installs, and tzcheck
// lives on that alone.
#pragma once

namespace tzcheck {

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_small_letter(char c) {
  return c >= 'a' && c <= 'z';
}

}  // namespace tzcheck
