// SPDX-License-Identifier: MIT
// quoted_excerpt(): the bounded quote of a stretch of a value that
// problems' messages use.

#include <string>
#include <string_view>

#include "timelib/describe.h"

namespace timelib {

std::string quoted_excerpt(std::string_view bytes) {
  if (bytes.size() <= quoted_excerpt_bytes) return '"' + shown_bytes(bytes) + '"';
  return '"' + shown_bytes(bytes.substr(0, quoted_excerpt_bytes)) + "\"...";
}

}  // namespace timelib
