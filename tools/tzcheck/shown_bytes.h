// SPDX-License-Identifier: MIT
// How the bytes of a TZ value appear in text output: printable ASCII as it
// is, a quote or backslash after a backslash, and any other byte as \xHH, so
// that a value full of control characters or broken UTF-8 can't upset the
// terminal and every byte can be pointed at.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tzcheck {

std::string shown_bytes(std::string_view bytes);

// Spaces, then carets under the bytes [offset, offset + length) as
// shown_bytes() shows them; with length 0, one caret where a byte would
// start at `offset` (between two bytes, or past the end).
std::string caret_line(std::string_view bytes, std::size_t offset, std::size_t length);

}  // namespace tzcheck
