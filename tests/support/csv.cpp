// SPDX-License-Identifier: MIT
#include "tests/support/csv.h"

#include <cstddef>

namespace varnel_test {

std::vector<std::string> csv_fields(const std::string& line) {
  // Starts with one empty field, so an empty line gives one field, not none.
  std::vector<std::string> fields{""};
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Tested before the lone quote, which would end the quoting: "a""b",c gives a"b and c.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r' || quoted) {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace varnel_test
