// SPDX-License-Identifier: MIT
#include "timelib/core/posix_hint.h"

#include "timelib/core/posix_reader.h"
#include "timelib/core/rule_zone.h"

namespace timelib::detail {

bool reads_as_other_posix_zone(std::string_view value, const rule_zone& ours, rule_zone& as_posix) noexcept {
  posix_rules rules{};
  if (!read_posix(value, rules, nullptr)) return false;
  as_posix = make_rule_zone(rules);
  return !converts_alike(ours, as_posix, true);  // else both grammars mean the same
}

}  // namespace timelib::detail
