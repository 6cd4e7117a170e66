// SPDX-License-Identifier: MIT
// Decodes a fuzz input front to back. Reading past the end yields zeros, so
// every input, however short, decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>

namespace varnel_fuzz {

struct byte_reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t used;
};

inline bool exhausted(const byte_reader& reader) {
  return reader.used >= reader.size;
}

inline std::uint8_t take_byte(byte_reader& reader) {
  if (exhausted(reader)) return 0;
  return reader.data[reader.used++];
}

// Little-endian, so a mutated low byte changes the value a little.
inline std::uint32_t take_u32(byte_reader& reader) {
  std::uint32_t value = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) value |= std::uint32_t{take_byte(reader)} << shift;
  return value;
}

inline std::uint16_t take_u16(byte_reader& reader) {
  const std::uint32_t low = take_byte(reader);
  const std::uint32_t high = take_byte(reader);
  return static_cast<std::uint16_t>(low | high << 8);
}

// Any of the 2^32 values, read as two's complement (modular since C++20).
inline std::int32_t take_i32(byte_reader& reader) {
  return static_cast<std::int32_t>(take_u32(reader));
}

}  // namespace varnel_fuzz
