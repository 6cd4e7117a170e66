// SPDX-License-Identifier: MIT
// How the library's own parts make and read zone values: the settings
// behind a zone are the reader's, so only the reader's callers build one.
#pragma once

#include "timelib/zone.h"

namespace timelib::detail {

struct zone_access {
  static zone make(const zone_settings& settings) noexcept { return zone(settings); }
  static const zone_settings& settings_of(const zone& value) noexcept { return value.settings_; }
};

}  // namespace timelib::detail
