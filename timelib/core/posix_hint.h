// SPDX-License-Identifier: MIT
// A value of this library's grammar that was very likely meant as a POSIX TZ
// string: one that doesn't read whole in this grammar, but does as a POSIX
// TZ string that means another zone. parse_zone() and the C interface both
// report it, with the same test.
#pragma once

#include <string_view>

#include "timelib/problem.h"
#include "timelib/zone_rules.h"

namespace timelib::detail {

// Only flaws of the grammar suggest another one, not bytes after a zero byte.
constexpr bool suggests_another_grammar(problem_code code) noexcept {
  return code != problem_code::text_after_zero_byte;
}

// True when `value`, the bytes before its first zero byte, reads whole as a POSIX TZ string
// whose zone converts otherwise than `ours`, names included; `as_posix` is
// then that zone.
bool reads_as_other_posix_zone(std::string_view value, const rule_zone& ours, rule_zone& as_posix) noexcept;

}  // namespace timelib::detail
