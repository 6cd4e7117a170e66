// SPDX-License-Identifier: MIT
#include "timelib/c/stored_zone.h"

#include <cstring>
#include <new>

namespace timelib::c_interface {

namespace {

// Not a value that zero-filled or freshly erased memory holds.
constexpr std::uint32_t filled_mark = 0x7a6f6e65;  // "zone"

}  // namespace

void store(timelib_zone& zone, const detail::rule_zone& rules) noexcept {
  ::new (static_cast<void*>(zone.opaque.bytes)) stored_zone{rules, filled_mark};
}

const detail::rule_zone* stored_rules(const timelib_zone& zone) noexcept {
  // The mark is read as bytes, which any object holds, before the record is
  // taken for one.
  std::uint32_t mark = 0;
  std::memcpy(&mark, zone.opaque.bytes + offsetof(stored_zone, mark), sizeof mark);
  if (mark != filled_mark) return nullptr;
  return &std::launder(reinterpret_cast<const stored_zone*>(zone.opaque.bytes))->rules;
}

}  // namespace timelib::c_interface
