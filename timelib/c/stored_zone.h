// SPDX-License-Identifier: MIT
// What a timelib_zone holds: the rule engine's record, worked out once when
// a parse function read the zone, and a mark that a parse function put it
// there. The functions of the C interface use the record where it lies,
// without building or copying it, so a conversion costs what the engine's
// does.
//
// The caller may hand over an object of any bytes, so the record is tested
// before it is used, each field against what the code that reads it needs
// to stay defined (the ranges at the fields of detail::rule_zone): a flag's
// byte is 0 or 1, a name's size within its bytes, offsets and the shift
// within the ranges whose sums can't overflow, a rule's numbers within the
// tables they index. The tables of an ordinary rule are read with arithmetic
// that is defined for any values, so they need no test: forged ones give
// answers that may be wrong, but are answers. An object of random bytes
// that happens to carry the mark is all but surely refused; one that passes
// is a zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "timelib/core/rule_zone.h"
#include "timelib/timelib_c.h"
#include "timelib/zone_rules.h"

namespace timelib::c_interface {

struct stored_zone {
  detail::rule_zone rules;
  std::uint32_t mark;
};

// The caller's object holds the record by value, so copying the object
// copies the zone; the size left over lets the engine's record grow
// without changing the size programs compile in.
#ifdef TIMELIB_COMPACT_ZONE
static_assert(TIMELIB_ZONE_SIZE == 128, "programs are compiled with this size");
#else
static_assert(TIMELIB_ZONE_SIZE == 512, "programs are compiled with this size");
#endif
static_assert(sizeof(stored_zone) <= TIMELIB_ZONE_SIZE, "the engine's record no longer fits a timelib_zone");
static_assert(alignof(stored_zone) <= alignof(timelib_zone), "a timelib_zone is aligned too loosely for the record");
static_assert(std::is_trivially_copyable_v<stored_zone> && std::is_trivially_destructible_v<stored_zone>);
static_assert(std::is_standard_layout_v<detail::rule_zone>, "the flags are found by their offsets");

// Not a value that zero-filled or freshly erased memory holds.
inline constexpr std::uint32_t filled_mark = 0x7a6f6e65;  // "zone"
inline constexpr std::size_t mark_offset = offsetof(stored_zone, mark);

void store(timelib_zone& zone, const detail::rule_zone& rules) noexcept;

// The record of a zone that holds the mark and fields in the ranges the
// conversions need (to_local, to_sys and the transitions); null for any
// other object. Tested on every call, so it tests only what they read.
const detail::rule_zone* stored_rules(const timelib_zone& zone) noexcept;

// Whether the rules as read, which the text writers read whole and the
// conversions hardly at all, are also in their reader's ranges, as those of
// every zone a parse function stored are. A record that no parse function
// stored may pass stored_rules() without: it has no text.
bool rules_as_read_usable(const timelib_zone& zone) noexcept;

}  // namespace timelib::c_interface
