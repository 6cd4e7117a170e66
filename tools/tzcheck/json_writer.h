// One JSON text (RFC 8259) built up in a string, indented two spaces a
// level, for the --json output of every command.
//
// Strings are written from bytes, since a TZ value may hold any. Well-formed
// UTF-8 goes through as it is; the quote, the backslash and every control
// character (C0, DEL and C1) become escapes, as do U+2028 and U+2029. A byte
// that is not part of well-formed UTF-8 becomes \udc80 to \udcff, the code
// point 0xdc00 plus the byte, so the bytes survive: a reader that keeps
// unpaired surrogates gets each back (Python: s.encode("utf-8",
// "surrogateescape")), and one that doesn't shows U+FFFD in its place.
//
//   json_writer json;
//   json.begin_object();
//   json.string_field("name", "CE\xff");   // "name": "CE\udcff"
//   json.end_object();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tzcheck {

class json_writer {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();

  // In an object, each value comes after its key.
  void key(std::string_view name);
  void string(std::string_view bytes);
  void number(std::int64_t value);
  void boolean(bool value);
  void null();

  void string_field(std::string_view name, std::string_view bytes);
  void number_field(std::string_view name, std::int64_t value);
  void bool_field(std::string_view name, bool value);
  void null_field(std::string_view name);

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

// The JSON string literal of `bytes`, quotes included, escaped as above.
std::string json_string(std::string_view bytes);

}  // namespace tzcheck
