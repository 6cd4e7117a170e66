// SPDX-License-Identifier: MIT
// A strict reader of JSON texts (RFC 8259), written apart from tzcheck's
// writer so that it can judge it: one value, with white space around it; no
// raw control character in a string; every escape one the grammar allows,
// and no unpaired surrogate (strict readers refuse one); the whole text
// well-formed UTF-8. Bytes come back the way the writer encodes them: a
// string for UTF-8, an array of byte values for anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnel_fuzz {

// A recursive-descent recogniser over a borrowed view: one cursor moves forward through the text,
// and each grammar method either consumes its construct and returns true, or returns false with
// the cursor wherever it stopped. Nothing backtracks, so a single false ends the whole reading.
// Both entry points check the encoding of the entire text before they parse, which lets the string
// code copy high bytes without examining them. The cursor is never reset, so an object serves one
// call to one entry point, and the text must outlive it.
class json_reader {
 public:
  explicit json_reader(std::string_view text) : text_(text) {}

  // The whole text is one JSON value and well-formed UTF-8.
  bool whole_text() {
    if (!utf8_throughout()) return false;
    skip_space();
    if (!value()) return false;
    skip_space();
    return at_ == text_.size();
  }

  // The text is exactly one string literal, or one array of byte values
  // (0 to 255) that are not UTF-8 throughout; the bytes in `bytes`.
  bool whole_bytes(std::string& bytes) {
    // No white space is skipped around the literal here, unlike in whole_text(). The bytes are
    // appended, so the caller passes an empty string; after a false it may hold part of a result.
    if (!utf8_throughout()) return false;
    if (peek() == '"') return string(bytes) && at_ == text_.size();
    if (!byte_array(bytes) || at_ != text_.size()) return false;
    // An array is accepted only for bytes that a string could not carry: [255] passes, while [65]
    // and the empty [] are refused because their bytes are valid UTF-8.
    return !json_reader(bytes).utf8_throughout();
  }

 private:
  // The end of the text reads as '\0', which starts no JSON token, so callers can test the next
  // character without a bounds check of their own.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool accept(char c) {
    if (peek() != c || at_ >= text_.size()) return false;
    ++at_;
    return true;
  }
  void skip_space() {
    while (at_ < text_.size() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }
  bool literal(std::string_view word) {
    // Near the end substr() gives a shorter view, so a truncated word just compares unequal. A
    // cursor past the end would make it throw.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // -? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)?
  bool number() {
    accept('-');
    // A leading zero ends the integer part. For "01" the cursor stops at the 1 and number()
    // returns true; the text is refused by the caller, which finds neither a separator, a closing
    // bracket nor the end.
    if (accept('0')) {
    } else if (digit(peek()) && peek() != '0') {
      while (digit(peek())) ++at_;
    } else {
      return false;
    }
    if (accept('.')) {
      if (!digit(peek())) return false;
      while (digit(peek())) ++at_;
    }
    if (accept('e') || accept('E')) {
      if (!accept('+')) accept('-');
      if (!digit(peek())) return false;
      while (digit(peek())) ++at_;
    }
    return true;
  }

  bool hex4(std::uint32_t& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = peek();
      std::uint32_t nibble = 0;
      if (digit(c)) {
        nibble = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        nibble = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        nibble = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      unit = unit << 4 | nibble;
      ++at_;
    }
    return true;
  }

  static void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
      out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
      // For example 0xe9 gives 0xc0 | 3 and 0x80 | 0x29, the bytes c3 a9.
      out += static_cast<char>(0xc0 | code_point >> 6);
      out += static_cast<char>(0x80 | (code_point & 0x3f));
    } else if (code_point < 0x10000) {
      out += static_cast<char>(0xe0 | code_point >> 12);
      out += static_cast<char>(0x80 | (code_point >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (code_point & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | code_point >> 18);
      out += static_cast<char>(0x80 | (code_point >> 12 & 0x3f));
      out += static_cast<char>(0x80 | (code_point >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (code_point & 0x3f));
    }
  }

  bool escape(std::string& bytes) {
    const char c = peek();
    // If the text stops after the backslash this moves the cursor past the end; the '\0' from
    // peek() then reaches the default case, and its false ends the reading before literal() could
    // use that cursor.
    ++at_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        bytes += c;
        return true;
      case 'b':
        bytes += '\b';
        return true;
      case 'f':
        bytes += '\f';
        return true;
      case 'n':
        bytes += '\n';
        return true;
      case 'r':
        bytes += '\r';
        return true;
      case 't':
        bytes += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t unit = 0;
    if (!hex4(unit)) return false;
    if (unit >= 0xd800 && unit <= 0xdbff) {  // a pair's first half
      std::uint32_t low = 0;
      if (!literal("\\u") || !hex4(low) || low < 0xdc00 || low > 0xdfff) return false;
      append_utf8(bytes, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
      return true;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) return false;
    append_utf8(bytes, unit);
    return true;
  }

  bool string(std::string& bytes) {
    if (!accept('"')) return false;
    for (;;) {
      if (at_ >= text_.size()) return false;
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // Where char is signed, bytes from 0x80 up are negative and would be refused as control
      // characters without the cast.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (!escape(bytes)) return false;
      } else {
        bytes += c;
        ++at_;
      }
    }
  }

  // [n, n, ...] with each n an integer from 0 to 255 in its shortest form.
  bool byte_array(std::string& bytes) {
    if (!accept('[')) return false;
    skip_space();
    if (accept(']')) return true;
    for (;;) {
      skip_space();
      if (!digit(peek())) return false;
      unsigned value = 0;
      // Reading stops after four digits, which keeps the value from overflowing and is still
      // enough to refuse it: four digits either exceed 255 or begin with a zero, as in 0255.
      const std::size_t start = at_;
      while (digit(peek()) && at_ - start < 4) value = value * 10 + static_cast<unsigned>(text_[at_++] - '0');
      if (value > 255 || (text_[start] == '0' && at_ - start > 1)) return false;
      bytes += static_cast<char>(value);
      skip_space();
      if (accept(']')) return true;
      if (!accept(',')) return false;
    }
  }

  bool value() {
    // Bounds the recursion through object() and array(), so deeply nested input fails instead of
    // exhausting the stack. Sixty-four nested arrays pass if the innermost is empty, since an
    // empty one never calls value().
    if (++depth_ > 64) return false;
    bool read = false;
    std::string ignored;
    switch (peek()) {
      case '{':
        read = object();
        break;
      case '[':
        read = array();
        break;
      case '"':
        read = string(ignored);
        break;
      case 't':
        read = literal("true");
        break;
      case 'f':
        read = literal("false");
        break;
      case 'n':
        read = literal("null");
        break;
      default:
        // Anything else must be a number; a stray character or the end of the text fails there.
        read = number();
        break;
    }
    --depth_;
    return read;
  }

  bool object() {
    ++at_;
    skip_space();
    if (accept('}')) return true;
    for (;;) {
      std::string key;
      skip_space();
      // After a comma the loop comes back here, so a trailing comma fails for want of a key. Keys
      // are checked and dropped, so duplicates pass.
      if (!string(key)) return false;
      skip_space();
      if (!accept(':')) return false;
      skip_space();
      if (!value()) return false;
      skip_space();
      if (accept('}')) return true;
      if (!accept(',')) return false;
    }
  }

  bool array() {
    ++at_;
    skip_space();
    if (accept(']')) return true;
    for (;;) {
      skip_space();
      // In "[1,]" the bracket after the comma is read as a value and refused.
      if (!value()) return false;
      skip_space();
      if (accept(']')) return true;
      if (!accept(',')) return false;
    }
  }

  // Each sequence decoded and held to its shortest form and the range of
  // code points, surrogates excluded.
  bool utf8_throughout() const {
    for (std::size_t i = 0; i < text_.size();) {
      const auto lead = static_cast<unsigned char>(text_[i]);
      std::size_t length = 0;
      std::uint32_t code_point = 0;
      if (lead < 0x80) {
        length = 1;
        code_point = lead;
      } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code_point = lead & 0x1fu;
      } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code_point = lead & 0x0fu;
      } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code_point = lead & 0x07u;
      } else {
        return false;
      }
      if (i + length > text_.size()) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text_[i + k]);
        if ((next & 0xc0) != 0x80) return false;
        code_point = code_point << 6 | (next & 0x3fu);
      }
      // Indexed by sequence length: c0 80 decodes to 0, below the 0x80 that two bytes must reach,
      // so it is refused.
      constexpr std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (code_point < shortest[length] || code_point > 0x10ffff) return false;
      if (code_point >= 0xd800 && code_point <= 0xdfff) return false;
      i += length;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace varnel_fuzz
