// SPDX-License-Identifier: MIT
// What a timelib_zone holds: the rule engine's record, and a mark that a
// parse function put it there. The C interface's functions reach the
// record only through stored_rules(), which refuses an object without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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
static_assert(sizeof(stored_zone) <= TIMELIB_ZONE_SIZE, "the engine's record no longer fits a timelib_zone");
static_assert(alignof(stored_zone) <= alignof(timelib_zone), "a timelib_zone is aligned too loosely for the record");
static_assert(std::is_trivially_copyable_v<stored_zone> && std::is_trivially_destructible_v<stored_zone>);

void store(timelib_zone& zone, const detail::rule_zone& rules) noexcept;

// The record of a zone a parse function filled; null for any other object.
const detail::rule_zone* stored_rules(const timelib_zone& zone) noexcept;

}  // namespace timelib::c_interface
