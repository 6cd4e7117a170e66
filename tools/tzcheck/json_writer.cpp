// SPDX-License-Identifier: MIT
#include "tools/tzcheck/json_writer.h"

#include <cstddef>
#include <cstdint>

#include "tools/tzcheck/utf8.h"

namespace tzcheck {

namespace {

// Builds indented JSON text by appending to one string as calls come in. levels_ holds the open
// brackets and whether each is still empty, which decides commas and line breaks; after_key_ tells
// the next value to stay on its key's line. Callers must pair each begin with its end and follow
// each key with one value, as nothing here checks that. Strings and keys alike go through
// json_bytes().
constexpr char hex_digits[] = "0123456789abcdef";

void append_u_escape(std::string& out, std::uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex_digits[unit >> shift & 0xf];
}

// Escaped although RFC 8259 would let them through: DEL and the C1
// controls, which a terminal may act on, and the two separators that some
// JavaScript readers take for line ends.
bool escaped_anyway(std::uint32_t code_point) {
  return code_point == 0x7f || (code_point >= 0x80 && code_point <= 0x9f) || code_point == 0x2028 ||
         code_point == 0x2029;
}

void append_ascii(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7f) {
    append_u_escape(out, byte);
  } else {
    out += c;
  }
}

// A length of 0 marks bytes that form no sequence; stopping there also keeps the loop from
// standing still.
bool well_formed_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string byte_array(std::string_view bytes) {
  std::string out = "[";
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (at != 0) out += ", ";
    // Through unsigned char, so that 0xff is written as 255 and not as -1 where char is signed.
    out += std::to_string(static_cast<unsigned char>(bytes[at]));
  }
  return out + ']';
}

}  // namespace

std::string json_bytes(std::string_view bytes) {
  // Must come first: the loop below relies on each sequence length being nonzero to move on.
  if (!well_formed_utf8(bytes)) return byte_array(bytes);
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    if (length == 1) {
      append_ascii(out, bytes[at]);
    } else if (const std::uint32_t code_point = utf8_code_point(bytes, at, length); escaped_anyway(code_point)) {
      append_u_escape(out, code_point);
    } else {
      out.append(bytes.substr(at, length));
    }
    at += length;
  }
  return out + '"';
}

void json_writer::new_line() {
  text_ += '\n';
  text_.append(2 * levels_.size(), ' ');
}

// Puts a value in its place: after a key, on the same line, since key() has already dealt with the
// comma; in an array, on a new line, with a comma unless it is the first; outermost, with nothing
// before it.
void json_writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  level& current = levels_.back();
  if (!current.empty) text_ += ',';
  current.empty = false;
  new_line();
}

void json_writer::open(char bracket, bool object) {
  // Before the new level is pushed, so that the comma and the indentation are those of the
  // enclosing level.
  before_value();
  text_ += bracket;
  levels_.push_back({object, true});
}

// Needs an open level. It is popped before the line break, so the bracket lines up with the line
// that opened it; an empty object or array stays together as {} or [].
void json_writer::close(char bracket) {
  const bool was_empty = levels_.back().empty;
  levels_.pop_back();
  if (!was_empty) new_line();
  text_ += bracket;
  if (levels_.empty()) text_ += '\n';
}

void json_writer::begin_object() {
  open('{', true);
}
void json_writer::end_object() {
  close('}');
}
void json_writer::begin_array() {
  open('[', false);
}
void json_writer::end_array() {
  close(']');
}

// Needs an open object, and does the comma and line break that before_value() then skips for the
// value.
void json_writer::key(field name) {
  level& current = levels_.back();
  if (!current.empty) text_ += ',';
  current.empty = false;
  new_line();
  text_ += json_bytes(name_of(name));
  text_ += ": ";
  after_key_ = true;
}

void json_writer::string(std::string_view bytes) {
  before_value();
  text_ += json_bytes(bytes);
}

void json_writer::number(std::int64_t value) {
  before_value();
  text_ += std::to_string(value);
}

void json_writer::boolean(bool value) {
  before_value();
  text_ += value ? "true" : "false";
}

void json_writer::null() {
  before_value();
  text_ += "null";
}

void json_writer::string_field(field name, std::string_view bytes) {
  key(name);
  string(bytes);
}
void json_writer::number_field(field name, std::int64_t value) {
  key(name);
  number(value);
}
void json_writer::bool_field(field name, bool value) {
  key(name);
  boolean(value);
}
void json_writer::null_field(field name) {
  key(name);
  null();
}
// An empty string is still a string and is written as "", not null.
void json_writer::string_or_null_field(field name, const std::optional<std::string>& bytes) {
  key(name);
  if (bytes) {
    string(*bytes);
  } else {
    null();
  }
}

}  // namespace tzcheck
