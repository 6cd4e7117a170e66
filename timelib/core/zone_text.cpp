// SPDX-License-Identifier: MIT
// The zone value written back as text, in either grammar: a zone of rules
// by the writers of rule_text.h, a zone file by its footer's rules.

#include <optional>
#include <string>

#include "timelib/core/rule_text.h"
#include "timelib/core/transition_table.h"
#include "timelib/zone.h"

namespace timelib {

std::optional<std::string> zone::tz_text(name_fit names) const {
  if (table_) return std::nullopt;
  detail::rule_text text;
  if (!detail::write_tz_text(rules_, names, text)) return std::nullopt;
  return std::string(text.view());
}

std::optional<std::string> zone::posix_text() const {
  if (table_ && !table_->has_footer) return std::nullopt;
  detail::rule_text text;
  if (!detail::write_posix_text(table_ ? table_->footer : rules_, text)) return std::nullopt;
  return std::string(text.view());
}

}  // namespace timelib
