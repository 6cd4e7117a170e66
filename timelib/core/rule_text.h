// SPDX-License-Identifier: MIT
// Zones of rules written back as text, in either grammar, into a buffer of
// fixed size: the zone value's tz_text() and posix_text() and the C
// interface write with these. Each text is read back by its own parser and
// compared with the zone before it is given out, so a text is only ever one
// that says exactly this zone. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "timelib/zone_rules.h"

namespace timelib::detail {

// A text of bounded length, built by appending. Every zone's text fits: the
// longest, a value of this library's grammar with every number at its
// 32-bit extreme, has 128 bytes. Past the capacity the text is marked as
// overflowed, and the writers below then give none.
class rule_text {
 public:
  static constexpr std::size_t capacity = 159;

  void append(std::string_view bytes) noexcept;
  void append(char byte) noexcept;
  void append_number(std::int64_t value) noexcept;

  std::string_view view() const noexcept { return {text_, size_}; }
  bool overflowed() const noexcept { return overflowed_; }

 private:
  char text_[capacity] = {};
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// The zone as a value of this library's grammar. False where the grammar
// can't say it (a name it can't hold, unless `names` is cut; a rule it has
// no words for); `text` then holds nothing of use.
bool write_tz_text(const rule_zone& zone, name_fit names, rule_text& text) noexcept;

// The zone as a POSIX TZ string, false where that can't say it.
bool write_posix_text(const rule_zone& zone, rule_text& text) noexcept;

}  // namespace timelib::detail
