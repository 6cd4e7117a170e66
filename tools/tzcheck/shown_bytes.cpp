// SPDX-License-Identifier: MIT
#include "tools/tzcheck/shown_bytes.h"

#include <algorithm>

namespace tzcheck {

namespace {

// Turns raw bytes into printable ASCII and places a caret line under them. Both public functions
// use the same escapes, so the carets stay in line with the shown text.
std::string shown_byte(char c) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  if (c == '"' || c == '\\') return std::string{'\\', c};
  if (byte >= 0x20 && byte < 0x7f) return std::string(1, c);
  return std::string{'\\', 'x', hex[byte >> 4], hex[byte & 0xf]};
}

}  // namespace

std::string shown_bytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) text += shown_byte(c);
  return text;
}

std::string caret_line(std::string_view bytes, std::size_t offset, std::size_t length) {
  const std::size_t start = std::min(offset, bytes.size());
  // Clamping the length to what remains also keeps the sum from overflowing.
  const std::size_t end = start + std::min(length, bytes.size() - start);
  // Columns count escaped characters: a tab before the offset takes four, "\x09".
  const std::size_t column = shown_bytes(bytes.substr(0, start)).size();
  const std::size_t width =
      length == 0 ? 1 : std::max<std::size_t>(1, shown_bytes(bytes.substr(start, end - start)).size());
  return std::string(column, ' ') + std::string(width, '^');
}

}  // namespace tzcheck
