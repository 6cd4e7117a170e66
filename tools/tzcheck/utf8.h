// SPDX-License-Identifier: MIT
// Which bytes of a text form UTF-8: a TZ value is bytes, and only some of
// them spell characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tzcheck {

// The length of the well-formed UTF-8 sequence that starts at `at`, 1 to 4,
// or 0 when the byte there starts none: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or a code point past
// U+10FFFF. `at` < bytes.size().
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// The code point of a sequence utf8_sequence_length() accepted.
std::uint32_t utf8_code_point(std::string_view bytes, std::size_t at, std::size_t length);

}  // namespace tzcheck
