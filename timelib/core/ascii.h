// SPDX-License-Identifier: MIT
// Our own character tests: <cctype> is undefined for bytes above 127 in a
// plain char, and a TZ value or a zone's name may hold any byte.
#pragma once

#include <string_view>

namespace timelib::detail {

constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What isspace() takes in the "C" locale.
constexpr bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A capital letter as its small one; any other byte as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// What a name in "<" ">" may hold: letters, digits and signs.
constexpr bool is_quoted_name_byte(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-';
}

// True for the empty name too: a caller that needs a name says so first.
constexpr bool all_letters(std::string_view name) {
  for (const char c : name) {
    if (!is_ascii_letter(c)) return false;
  }
  return true;
}

// Whether the name can be written in "<" ">"; true for the empty name too.
constexpr bool quotable(std::string_view name) {
  for (const char c : name) {
    if (!is_quoted_name_byte(c)) return false;
  }
  return true;
}

}  // namespace timelib::detail
