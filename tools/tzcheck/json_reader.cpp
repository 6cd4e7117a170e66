// SPDX-License-Identifier: MIT
// A recursive reader, one function per production of the grammar, each
// taking the cursor and leaving it after what it read.

#include "tools/tzcheck/json_reader.h"

#include <utility>

#include "tools/tzcheck/ascii.h"

namespace tzcheck {

namespace {

// Parses JSON text into a tree that owns its strings, or gives an offset and a reason when it
// can't. read_json() makes a reader for one text; the productions share the cursor at_ and the
// first error, and a failed one returns false straight up to read(). The cursor never passes the
// end of the text, which the substr() calls and the length subtraction in read_hex4() rely on.
// member() and bytes_of() then pick values out of the finished tree.
constexpr int deepest = 64;

// Good for one read() only, since neither the cursor nor the error is reset, and the text must
// outlive it because only a view is kept.
class reader {
 public:
  explicit reader(std::string_view text) : text_(text) {}

  // The tree goes into the result only when the whole text has been consumed; after a failure the
  // half-filled value is dropped and the cursor, left where reading stopped, becomes the error
  // offset.
  json_reading read() {
    json_reading result;
    json_value value;
    skip_space();
    if (read_value(value, 0)) {
      skip_space();
      if (at_ == text_.size()) {
        result.value = std::move(value);
        return result;
      }
      fail("text after the value");
    }
    result.error_offset = at_;
    result.error = error_;
    return result;
  }

 private:
  // Returns false so that callers can write `return fail(...)`. The first reason wins, and each
  // path that returns false from a production must pass through here once, or the error would stay
  // empty.
  bool fail(const char* why) {
    if (error_.empty()) error_ = why;
    return false;
  }

  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // On a mismatch the cursor stays at the word's first letter. What follows the word is left to
  // the caller: "truex" fails as text after the value.
  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return fail("an unknown word");
    at_ += word.size();
    return true;
  }

  // value = object | array | string | number | true | false | null
  bool read_value(json_value& value, int depth) {
    // The outermost value has depth 0, so 64 nested arrays are read if the innermost is empty,
    // while a number inside that one would be at depth 64 and is refused.
    if (depth >= deepest) return fail("nested more than 64 deep");
    if (at_ >= text_.size()) return fail("the text ends where a value was expected");
    switch (text_[at_]) {
      case '{':
        value.type = json_value::kind::object;
        return read_object(value, depth);
      case '[':
        value.type = json_value::kind::array;
        return read_array(value, depth);
      case '"':
        value.type = json_value::kind::string;
        return read_string(value.text);
      case 't':
        value.type = json_value::kind::boolean;
        value.truth = true;
        return take_word("true");
      case 'f':
        value.type = json_value::kind::boolean;
        return take_word("false");
      case 'n':
        value.type = json_value::kind::null;
        return take_word("null");
      default:
        // Whatever starts no other kind lands here too; read_number() finds no digit and reports
        // that a value was expected.
        value.type = json_value::kind::number;
        return read_number(value.number);
    }
  }

  // object = "{" [ string ":" value *( "," string ":" value ) ] "}"
  bool read_object(json_value& value, int depth) {
    ++at_;
    skip_space();
    if (take('}')) return true;
    for (;;) {
      skip_space();
      std::string name;
      // Checked on each round, so a comma just before the closing brace is refused.
      if (at_ >= text_.size() || text_[at_] != '"') return fail("a member's name was expected");
      if (!read_string(name)) return false;
      skip_space();
      if (!take(':')) return fail("\":\" was expected");
      skip_space();
      json_value member;
      if (!read_value(member, depth + 1)) return false;
      // Repeated names are all kept, in order; member() finds the first.
      value.members.push_back({std::move(name), std::move(member)});
      skip_space();
      if (take('}')) return true;
      if (!take(',')) return fail("\",\" or \"}\" was expected");
    }
  }

  // array = "[" [ value *( "," value ) ] "]"
  bool read_array(json_value& value, int depth) {
    ++at_;
    skip_space();
    if (take(']')) return true;
    for (;;) {
      skip_space();
      json_value item;
      // After a comma a "]" is no value, so "[1,]" fails here.
      if (!read_value(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      skip_space();
      if (take(']')) return true;
      if (!take(',')) return fail("\",\" or \"]\" was expected");
    }
  }

  // number = [ "-" ] digits: the integers tzcheck writes, within 64 bits.
  bool read_number(std::int64_t& number) {
    const bool negative = take('-');
    const std::size_t first = at_;
    std::uint64_t magnitude = 0;  // [0, 2^63]
    while (at_ < text_.size() && is_digit(text_[at_])) {
      const auto digit = static_cast<std::uint64_t>(text_[at_] - '0');
      // The first test keeps the multiplication from wrapping: with magnitude at most
      // 922337203685477580, ten times it plus 9 still fits in 64 unsigned bits. The second then
      // holds the result to 2^63, the magnitude of INT64_MIN.
      if (magnitude > (std::uint64_t{1} << 63) / 10 || magnitude * 10 + digit > (std::uint64_t{1} << 63)) {
        return fail("a number beyond 64 bits");
      }
      magnitude = magnitude * 10 + digit;
      ++at_;
    }
    if (at_ == first) return fail("a value was expected");
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) {
      return fail("a number that is not an integer");
    }
    // Only a negative number may have the magnitude 2^63; 9223372036854775808 without a sign is
    // refused.
    if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) return fail("a number beyond 64 bits");
    // The magnitude's negation in unsigned arithmetic, then once to signed.
    number = negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
    return true;
  }

  // Reads four hex digits of either case into one UTF-16 unit. On a bad digit the cursor has
  // already moved past it, so a caller that wants to go on must put it back.
  std::optional<std::uint32_t> read_hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const std::uint32_t digit = is_digit(c)            ? static_cast<std::uint32_t>(c - '0')
                                  : c >= 'a' && c <= 'f' ? static_cast<std::uint32_t>(c - 'a' + 10)
                                  : c >= 'A' && c <= 'F' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                                         : 16;
      if (digit == 16) return std::nullopt;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  // Expects a code point up to 0x10FFFF that is no surrogate, which read_string() sees to. The
  // lead byte holds the top bits and each further byte six more: U+20AC becomes E2 82 AC.
  static void append_utf8(std::string& out, std::uint32_t code_point) {
    const auto byte = [&](std::uint32_t bits) { out += static_cast<char>(static_cast<unsigned char>(bits)); };
    if (code_point < 0x80) {
      byte(code_point);
    } else if (code_point < 0x800) {
      byte(0xC0 | code_point >> 6);
      byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
      byte(0xE0 | code_point >> 12);
      byte(0x80 | (code_point >> 6 & 0x3F));
      byte(0x80 | (code_point & 0x3F));
    } else {
      byte(0xF0 | code_point >> 18);
      byte(0x80 | (code_point >> 12 & 0x3F));
      byte(0x80 | (code_point >> 6 & 0x3F));
      byte(0x80 | (code_point & 0x3F));
    }
  }

  // string = '"' *( unescaped byte | "\" escape ) '"'
  bool read_string(std::string& out) {
    // Callers have already seen the opening quote, so it is skipped unchecked.
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) return fail("a string without its closing quote");
      const char c = text_[at_++];
      if (c == '"') return true;
      // The cast matters where char is signed: without it, bytes from 0x80 up would be negative
      // and be refused as control bytes.
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control byte inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return fail("a string without its closing quote");
      const char escape = text_[at_++];
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          const std::optional<std::uint32_t> unit = read_hex4();
          if (!unit) return fail("\\u without four hex digits");
          std::uint32_t code_point = *unit;
          // A high surrogate counts only together with a low one written as an escape right after
          // it.
          if (code_point >= 0xD800 && code_point < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            const std::size_t mark = at_;
            at_ += 2;
            const std::optional<std::uint32_t> low = read_hex4();
            if (low && *low >= 0xDC00 && *low < 0xE000) {
              code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
            } else {
              at_ = mark;
            }
          }
          if (code_point >= 0xD800 && code_point < 0xE000) code_point = 0xFFFD;
          append_utf8(out, code_point);
          break;
        }
        default:
          return fail("an unknown escape");
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

// The pointer leads into this value's own members, so it lasts only as long as they are left
// unchanged.
const json_value* json_value::member(std::string_view name) const {
  if (type != kind::object) return nullptr;
  for (const json_member& entry : members) {
    if (entry.name == name) return &entry.value;
  }
  return nullptr;
}

json_reading read_json(std::string_view text) {
  return reader(text).read();
}

// Undoes json_bytes(): [67, 69, 255] gives the bytes "CE\xff". One item that is not a number from
// 0 to 255 rejects the whole array; an empty array gives empty bytes.
std::optional<std::string> bytes_of(const json_value& value) {
  if (value.type == json_value::kind::string) return value.text;
  if (value.type != json_value::kind::array) return std::nullopt;
  std::string bytes;
  for (const json_value& item : value.items) {
    if (item.type != json_value::kind::number || item.number < 0 || item.number > 255) return std::nullopt;
    bytes += static_cast<char>(static_cast<unsigned char>(item.number));
  }
  return bytes;
}

}  // namespace tzcheck
