// SPDX-License-Identifier: MIT
// One JSON text (RFC 8259) built up in a string, indented two spaces a
// level, for the --json output of every command.
//
// Strings are written from bytes, since a TZ value may hold any. Bytes that
// are well-formed UTF-8 become a JSON string: the quote, the backslash and
// every control character (C0, DEL and C1) become escapes, as do U+2028 and
// U+2029, and everything else goes through as it is. Bytes that are not
// well-formed UTF-8 have no faithful string: they become an array of their
// values, 0 to 255 (the system journal's JSON export does the same). Every
// reader takes that as it is and gets the bytes back, where an escape of
// each stray byte would be an unpaired surrogate that strict readers refuse
// and others replace.
//
// Keys are the stable field names of tools/tzcheck/vocabulary.h and no
// others, so the output can't use a name the documentation doesn't list.
//
//   json_writer json;
//   json.begin_object();
//   json.string_field(field::name, "CET");      // "name": "CET"
//   json.string_field(field::name, "CE\xff");   // "name": [67, 69, 255]
//   json.end_object();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tzcheck/vocabulary.h"

namespace tzcheck {

class json_writer {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  // In an object, each value comes after its key.
  void key(field name);
  void string(std::string_view bytes);
  void number(std::int64_t value);
  void boolean(bool value);
  void null();

  void string_field(field name, std::string_view bytes);
  void number_field(field name, std::int64_t value);
  void bool_field(field name, bool value);
  void null_field(field name);
  // The string when there is one, else null.
  void string_or_null_field(field name, const std::optional<std::string>& bytes);

  // The text so far; once the outermost value is closed it ends with a line
  // feed.
  const std::string& text() const { return text_; }

 private:
  struct level {
    bool object;
    bool empty;
  };
  void before_value();
  void open(char bracket, bool object);
  void close(char bracket);
  void new_line();

  std::vector<level> levels_;
  bool after_key_ = false;
  std::string text_;
};

// The JSON value of `bytes` as above: a string literal, quotes included,
// or an array of the byte values.
std::string json_bytes(std::string_view bytes);

}  // namespace tzcheck
