// SPDX-License-Identifier: MIT
#include "c_literals.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

// Turns raw bytes and 64-bit integers into C source text, each call returning a new string and
// sharing no state.
std::string c_string(std::string_view bytes) {
  std::string literal = "\"";
  for (const char c : bytes) {
    // Unsigned, so byte 0xff counts as 255 and becomes \377 instead of a negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
      literal += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\"";
}

std::string c_int64(std::int64_t value) {
  if (value == std::numeric_limits<std::int64_t>::min()) return "(-INT64_C(9223372036854775807) - 1)";
  char text[48];
  std::snprintf(text, sizeof text, "INT64_C(%" PRId64 ")", value);
  return text;
}
