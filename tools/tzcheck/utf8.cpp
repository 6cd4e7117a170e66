// SPDX-License-Identifier: MIT
#include "tools/tzcheck/utf8.h"

namespace tzcheck {

namespace {

// Recognises one UTF-8 sequence from its bytes, then turns it into a code point. Both public
// functions read through byte_at(), which gives 0 past the end; 0 fails the ranges asked of a
// following byte, so a sequence cut short needs no length check of its own. utf8_code_point()
// checks nothing, so it must be given a length above 0 that utf8_sequence_length() returned for
// the same position.
constexpr bool in(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

unsigned char byte_at(std::string_view bytes, std::size_t at) {
  return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0;
}

}  // namespace

// The table of well-formed sequences: the second byte's range depends on
// the first, which is how overlong forms, surrogates and code points past
// U+10FFFF are kept out.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
  const unsigned char first = byte_at(bytes, at);
  const unsigned char second = byte_at(bytes, at + 1);
  const auto continuation = [&](std::size_t i) { return in(byte_at(bytes, at + i), 0x80, 0xbf); };
  if (first < 0x80) return 1;
  if (in(first, 0xc2, 0xdf)) return continuation(1) ? 2 : 0;
  if (in(first, 0xe0, 0xef)) {
    const bool second_ok = first == 0xe0   ? in(second, 0xa0, 0xbf)
                           : first == 0xed ? in(second, 0x80, 0x9f)
                                           : in(second, 0x80, 0xbf);
    return second_ok && continuation(2) ? 3 : 0;
  }
  if (in(first, 0xf0, 0xf4)) {
    const bool second_ok = first == 0xf0   ? in(second, 0x90, 0xbf)
                           : first == 0xf4 ? in(second, 0x80, 0x8f)
                                           : in(second, 0x80, 0xbf);
    return second_ok && continuation(2) && continuation(3) ? 4 : 0;
  }
  // What is left here, 0x80 to 0xc1 and 0xf5 to 0xff, starts no sequence.
  return 0;
}

std::uint32_t utf8_code_point(std::string_view bytes, std::size_t at, std::size_t length) {
  // Indexed by length. For E2 82 AC, length 3 keeps 2 of the first byte, and six bits from each
  // later byte make 0x82, then 0x20ac.
  static constexpr unsigned char first_byte_mask[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  std::uint32_t code_point = byte_at(bytes, at) & first_byte_mask[length];
  for (std::size_t i = 1; i < length; ++i) code_point = code_point << 6 | (byte_at(bytes, at + i) & 0x3fu);
  return code_point;
}

}  // namespace tzcheck
