// SPDX-License-Identifier: MIT
// Reads JSON (RFC 8259) into a plain tree: what tzcheck needs to hold
// `from --all` to a table it wrote before. Strings come back as their
// bytes, \u escapes as UTF-8 (a lone surrogate as U+FFFD); numbers as the
// integers tzcheck writes, anything else refused. Nesting deeper than 64
// levels is refused rather than followed, so no input runs the stack out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tzcheck {

struct json_member;

struct json_value {
  enum class kind : std::uint8_t { null, boolean, number, string, array, object };
  kind type = kind::null;
  bool truth = false;
  std::int64_t number = 0;
  std::string text;
  std::vector<json_value> items;     // an array's
  std::vector<json_member> members;  // an object's, in order

  // The member named `name` of an object; none for another kind or name.
  const json_value* member(std::string_view name) const;
};

struct json_member {
  std::string name;
  json_value value;
};

struct json_reading {
  std::optional<json_value> value;  // none when the text is not JSON tzcheck reads
  std::size_t error_offset = 0;     // where it stops being that
  std::string error;                // why, in words
};

json_reading read_json(std::string_view text);

// Bytes as json_bytes() writes them: a string, or for bytes that are not
// UTF-8 throughout, an array of their values; none for anything else.
std::optional<std::string> bytes_of(const json_value& value);

}  // namespace tzcheck
