// SPDX-License-Identifier: MIT
// How the library's own parts make and read zone values: what a zone holds
// is its readers' to fill, so only they build one.
#pragma once

#include <chrono>
#include <utility>

#include "timelib/core/transition_table.h"
#include "timelib/zone.h"

namespace timelib::detail {

struct zone_access {
  static zone make(const rule_zone& rules) noexcept {
    zone value;
    value.rules_ = rules;
    return value;
  }
  static zone make(shared_table table) noexcept {
    zone value;
    value.table_ = std::move(table);
    if (value.table_ && value.table_->path == table_path::fixed) {
      const period& only = value.table_->fixed;
      value.one_period_only_ = true;
      value.one_period_ = {{}, only.state, std::chrono::seconds{only.offset}, only.name};
    }
    return value;
  }
  static const rule_zone& rules_of(const zone& value) noexcept { return value.rules_; }
  static const transition_table* table_of(const zone& value) noexcept { return value.table_.get(); }
};

}  // namespace timelib::detail
